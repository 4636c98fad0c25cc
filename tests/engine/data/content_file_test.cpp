// The readers of content open only plain files that lie inside the content
// folder, of a size their kind allows, and name the file when they refuse.
#include "engine/audio/audio_clip.h"
#include "engine/data/content_file.h"
#include "engine/data/field_codec.h"
#include "engine/ui/image.h"
#include "engine/core/world.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;
using engine::ContentKind;

// The parent folders are made first because an ofstream does not create them and would fail
// silently. Binary mode keeps the file's length equal to the string's, which the size cases below
// depend on.
void writeFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// What readContentFile throws, or "" when it reads.
std::string refusal(const fs::path& root, const std::string& path, ContentKind kind) {
    try {
        engine::readContentFile(root, path, kind);
        return "";
    } catch (const engine::DataError& e) {
        // Only a DataError becomes text here. An exception of another type passes through and
        // fails the test that called.
        return e.what();
    }
}

TEST(ContentFile, OnlyPlainFilesInsideTheFolderWithinTheirSize) {
    test::TempDir outside;
    writeFile(outside.path() / "enemy.json", R"({"object": {"name": "Stray"}})");
    test::TempDir dir;
    // One level below the temporary folder, which leaves room beside it for content-old, contents
    // and linked-content.
    const fs::path root = dir.path() / "content";
    writeFile(root / "templates" / "wreck.json", R"({"object": {"name": "Wreck"}})");
    // A relative target is resolved from the link's own folder, so this one ends at
    // templates/wreck.json, inside the root, and must read: being a link is no reason to refuse.
    fs::create_symlink("wreck.json", root / "templates" / "alias.json");
    fs::create_symlink("/etc/passwd", root / "templates" / "passwd.json");
    fs::create_symlink(outside.path() / "enemy.json", root / "templates" / "enemy.json");
    // Here the folder is the link. The last part of away/enemy.json is a plain file, so looking at
    // that part alone would not show that the path leaves the root.
    fs::create_symlink(outside.path(), root / "away");
    // This device never reaches an end, so reading it to the end would not return. The expected
    // message speaks of where the link leads, not of the kind of file.
    fs::create_symlink("/dev/zero", root / "scenes.json");
    // Opening a pipe for reading normally blocks until a writer opens it, and no writer comes
    // here.
    ASSERT_EQ(::mkfifo((root / "templates" / "pipe.json").c_str(), 0600), 0);
    fs::create_directories(root / "templates" / "folder.json");
    // One byte over the limit, and below it a file of exactly the limit, which must read: the
    // limit is inclusive. Blanks are no JSON document, yet fits.json is accepted, so the reader
    // does not parse.
    writeFile(root / "assets" / "big.json", std::string(engine::contentSizeLimit(ContentKind::Asset) + 1, ' '));
    writeFile(root / "assets" / "fits.json", std::string(engine::contentSizeLimit(ContentKind::Asset), ' '));
    fs::create_symlink(root, dir.path() / "linked-content");
    // Siblings whose names start with the folder's own: inside by a string
    // prefix, outside by whole path components.
    writeFile(dir.path() / "content-old" / "x.json", R"({"object": {"name": "Old"}})");
    writeFile(dir.path() / "contents" / "x.json", R"({"object": {"name": "Other"}})");
    fs::create_symlink(dir.path() / "content-old" / "x.json", root / "templates" / "old.json");
    // Counted from root/templates, the two steps up reach the temporary folder, so this ends at
    // contents/x.json beside the root. The link above does the same with an absolute target.
    fs::create_symlink("../../contents/x.json", root / "templates" / "sibling.json");

    struct Case {
        const char* path;
        ContentKind kind;
        const char* refused;  // part of the message; "" when the file reads
    };
    const Case cases[] = {
        {"templates/wreck.json", ContentKind::Template, ""},
        {"templates/alias.json", ContentKind::Template, ""},
        {"assets/fits.json", ContentKind::Asset, ""},
        {"templates/passwd.json", ContentKind::Template, "leads outside the content folder (to '/etc/passwd')"},
        {"templates/enemy.json", ContentKind::Template, "leads outside the content folder"},
        {"away/enemy.json", ContentKind::Template, "leads outside the content folder"},
        {"templates/old.json", ContentKind::Template, "leads outside the content folder"},
        {"templates/sibling.json", ContentKind::Template, "leads outside the content folder"},
        {"scenes.json", ContentKind::Scene, "leads outside the content folder (to '/dev/zero')"},
        {"templates/pipe.json", ContentKind::Template, "is not a regular file"},
        {"templates/folder.json", ContentKind::Template, "is not a regular file"},
        {"assets/big.json", ContentKind::Asset, "bytes, more than"},
        {"templates/missing.json", ContentKind::Template, "does not exist"},
        {"../content/templates/wreck.json", ContentKind::Template, "'..'"},
        {"/etc/passwd", ContentKind::Template, "relative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto started = std::chrono::steady_clock::now();
        const std::string message = refusal(root, c.path, c.kind);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "never waits on a pipe";
        // The empty string needs its own branch: find("") matches at position 0 of whatever
        // message there is, so a file wrongly refused would pass the check below.
        if (*c.refused == '\0') {
            EXPECT_EQ(message, "");
            // The check returns as text what the reader throws, and the two must agree to the
            // letter, here and in the refused cases.
            EXPECT_EQ(engine::checkContentFile(root, c.path, c.kind), "");
        } else {
            EXPECT_NE(message.find(c.refused), std::string::npos) << message;
            // With a start position of 0, rfind can match only at the very beginning, so this is a
            // "starts with" test.
            EXPECT_EQ(message.rfind(c.path, 0), 0u) << "names the file first: " << message;
            EXPECT_EQ(engine::checkContentFile(root, c.path, c.kind), message);
        }
    }
    // The root has to be resolved as well as the file. Otherwise wreck.json, resolved to a path
    // under content, would seem to lie outside linked-content.
    EXPECT_EQ(refusal(dir.path() / "linked-content", "templates/wreck.json", ContentKind::Template), "")
        << "the content folder itself may be reached through a link";
}

// Each reader of the game goes through the same door.
TEST(ContentFile, EveryReaderRefusesALinkOutOfTheFolder) {
    test::TempDir dir;
    const fs::path root = dir.path();
    writeFile(root / "build_order.json", R"({"scenes": ["Zero", "Main"]})");
    fs::create_directories(root / "scenes");
    fs::create_symlink("/dev/zero", root / "scenes" / "Zero.json");
    // The scene file itself is plain and valid in form. Only the sprite its Image names leads
    // outside, so the load has to fail through the component's own reader.
    writeFile(root / "scenes" / "Main.json",
              R"({"objects": [{"name": "A", "components": [{"type": "Image", "sprite": "sprites/x.png"}]}]})");
    fs::create_directories(root / "sprites");
    fs::create_symlink("/etc/passwd", root / "sprites" / "x.png");
    fs::create_directories(root / "audio");
    fs::create_symlink("/etc/passwd", root / "audio" / "x.wav");
    fs::create_directories(root / "templates");
    ASSERT_EQ(::mkfifo((root / "templates" / "pipe.json").c_str(), 0600), 0);

    test::Harness h({}, root);
    std::string error;
    EXPECT_FALSE(h.world().loadSceneNow("Zero", &error));
    EXPECT_NE(error.find("scenes/Zero.json: leads outside"), std::string::npos) << error;
    EXPECT_FALSE(h.world().loadSceneNow("Main", &error));
    EXPECT_NE(error.find("sprites/x.png: leads outside"), std::string::npos) << error;
    // No error string is passed here, so the refusal is looked for in the captured log.
    EXPECT_FALSE(h.world().loadTemplate("templates/pipe.json"));
    EXPECT_TRUE(h.captured().containsSubstring(engine::LogLevel::Error, "templates/pipe.json: is not a regular file"));
    // The same error string serves several calls. Neighbouring checks expect different file names,
    // so text left by the call before cannot satisfy the next one.
    EXPECT_EQ(engine::loadClip(root, "audio/x.wav", &error), nullptr);
    EXPECT_NE(error.find("audio/x.wav: leads outside"), std::string::npos) << error;
    EXPECT_EQ(engine::loadSprite(root, "sprites/x.png", &error), nullptr);
    EXPECT_NE(error.find("sprites/x.png: leads outside"), std::string::npos) << error;
}

}  // namespace
