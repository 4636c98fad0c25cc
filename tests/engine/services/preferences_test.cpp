/*
 * Exercises PreferenceStore against real files: values round-trip through prefs.json, damaged
 * files are moved aside with their good entries kept, and failed saves leave the old file in
 * place. A fixture gives each test its own folder and a log that can be read back; the usual path
 * is to set values, save, then open a second store on the same folder to see what reached the
 * disk. Two parameterised suites run one body over kinds of damage and kinds of failing save. The
 * last tests go through the harness, where the frame loop hands changes to a writer thread.
 */
#include "engine/services/preferences.h"
#include "engine/core/world.h"
#include "harness.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cfloat>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::CaptureSink;
using engine::kMaxPreferenceStringBytes;
using engine::Log;
using engine::LogLevel;
using engine::PreferenceStore;

// A missing or unreadable file gives an empty string, so a test for absence needs fs::exists.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode and an explicit size keep NULs and odd bytes as given. The folder must already
// exist.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Names only, without descending into subfolders. Comparing the whole set shows that nothing
// unexpected was left behind.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Runs `body` as a user that file permissions apply to. The suite runs as
// root in CI, where a mode-000 file or a read-only folder stops nothing: the
// body then runs in a child process that drops to "nobody" first (`owned` is
// handed to that user beforehand). Returns false when the machine does not
// allow it (the caller skips).
bool runUnprivileged(const fs::path& owned, const std::function<void()>& body) {
    // Permissions already apply to an ordinary user, so the body runs in this process.
    if (::geteuid() != 0) {
        body();
        return true;
    }
    constexpr uid_t nobody = 65534;
    // Done while still root and before the fork. lchown changes a link itself and not what it
    // points to.
    for (const auto& entry : fs::recursive_directory_iterator(owned)) {
        (void)::lchown(entry.path().c_str(), nobody, nobody);
    }
    (void)::lchown(owned.c_str(), nobody, nobody);
    // Text still buffered would be copied into the child and printed twice.
    std::fflush(nullptr);
    // The child works on a copy of the memory: what the body does to the test's variables is lost
    // to the parent. Checks on them belong inside the body; only files and the exit status come
    // back.
    const pid_t child = ::fork();
    if (child == 0) {
        // Groups and group id go first, because after setuid the process no longer has the right
        // to change them. Exit code 77 tells the parent that the drop was not allowed.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
            ::_exit(77);
        }
        body();
        // _exit flushes no streams and runs no destructors or TearDown, so the child's messages
        // are flushed by hand and the shared folder is left for the parent to remove.
        std::fflush(nullptr);
        ::_exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    // Returns true although nothing ran: the failure is already recorded, and false would have the
    // caller skip the test instead.
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "could not start the unprivileged child";
        return true;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
        return false;
    }
    // A signal or any other exit code fails here, so failed checks in the child count against the
    // parent's test.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the unprivileged child failed (its messages are above), status " << status;
    return true;
}

// A fresh folder per test, so no test sees another's file.
class PrefsFixture : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        // Parameterised suites and tests have a '/' in their names, which would otherwise split
        // the folder's name into several levels.
        for (char& c : name) {
            if (c == '/') {
                c = '-';
            }
        }
        // The process id keeps two runs of the suite at the same time out of each other's folder.
        root = fs::temp_directory_path() / ("nightjar-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        // Only named here, not created: opening a store creates it, and tests that need files in
        // it beforehand make it themselves.
        folder = root / "prefs";
        log.addSink(capture);
    }

    void TearDown() override {
        std::error_code ec;
        // A test may end with the folder read-only, and then its files could not be deleted.
        // Errors are ignored because the folder may not exist.
        fs::permissions(folder, fs::perms::owner_all, ec);
        fs::remove_all(root, ec);
    }

    // Matches the full path, so a report that gives only the file's name does not count.
    bool errorNaming(const fs::path& file) const { return capture->containsSubstring(LogLevel::Error, file.string()); }

    // The parent of `folder`, so a test can also see files written beside the preferences folder.
    fs::path root;
    fs::path folder;
    // Shared with the log, which gets it in SetUp. Tests clear it between phases to tell new
    // messages from old.
    std::shared_ptr<CaptureSink> capture = std::make_shared<CaptureSink>();
    Log log;
};

using PreferencesTest = PrefsFixture;

TEST_F(PreferencesTest, ValuesOfAllThreeTypesSurviveReopen) {
    const std::vector<std::pair<std::string, int>> ints = {
        {"PolicyAgreed", 1}, {"zero", 0}, {"min", INT_MIN}, {"max", INT_MAX}, {"", -7}};
    // The smallest denormal, the largest float, negative zero and fractions such as 0.1 each need
    // exact text to come back with the same bits.
    const std::vector<std::pair<std::string, float>> floats = {
        {"one", 1.0f},          {"tenth", 0.1f},           {"tiny", std::numeric_limits<float>::denorm_min()},
        {"huge", FLT_MAX},      {"negative", -123.456f},   {"negzero", -0.0f},
        {"third", 1.0f / 3.0f}, {"big-whole", 16777216.0f}};
    // Keys are only JSON keys: ones that look like paths must stay keys.
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"sounds_settings_key", "True"},
        {"empty", ""},
        {"../escape", "quote \" backslash \\ newline \n tab \t"},
        {"a/b\\c", "Größe ✓ 火"},
        {"ключ", std::string("nul\0inside", 10)}};

    {
        // Closed before the file is read again, so the second store can know only what is on disk.
        PreferenceStore store(folder, log);
        EXPECT_EQ(store.file(), folder / "prefs.json");
        for (const auto& [key, value] : ints) {
            store.setInt(key, value);
        }
        for (const auto& [key, value] : floats) {
            store.setFloat(key, value);
        }
        for (const auto& [key, value] : strings) {
            store.setString(key, value);
        }
        ASSERT_TRUE(store.save());
        EXPECT_FALSE(store.dirty());
    }

    PreferenceStore reopened(folder, log);
    for (const auto& [key, value] : ints) {
        // 42 is not among the values set, so a lost key shows as the default and cannot pass by
        // chance.
        EXPECT_EQ(reopened.getInt(key, 42), value) << key;
    }
    for (const auto& [key, value] : floats) {
        // Bits are compared because -0.0f == 0.0f is true and would hide a lost sign.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(reopened.getFloat(key, 42.0f)), std::bit_cast<std::uint32_t>(value))
            << key;
    }
    for (const auto& [key, value] : strings) {
        EXPECT_EQ(reopened.getString(key, "default"), value) << key;
    }
    EXPECT_FALSE(reopened.dirty());
    EXPECT_TRUE(capture->entries().empty());
    // The whole set is compared, in the folder and in its parent, so a key like "../escape" did
    // not become a file either.
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"prefs.json"}) << "no temporary file is left behind";
    EXPECT_EQ(namesIn(root), std::set<std::string>{"prefs"});
}

TEST_F(PreferencesTest, WholeFloatsAreWrittenAsFloats) {
    {
        PreferenceStore store(folder, log);
        store.setFloat("f", 1.0f);
        store.setInt("i", 1);
        ASSERT_TRUE(store.save());
    }
    const auto document = nlohmann::json::parse(readBytes(folder / "prefs.json"));
    // Written as plain `1`, the value would come back as an int, and getFloat would then return
    // its default.
    EXPECT_TRUE(document.at("f").is_number_float()) << document.dump();
    EXPECT_TRUE(document.at("i").is_number_integer()) << document.dump();

    PreferenceStore reopened(folder, log);
    EXPECT_EQ(reopened.getFloat("f", -1.0f), 1.0f);
    // Numbers are not converted in either direction: the wrong getter gives the default even for 1
    // and 1.0.
    EXPECT_EQ(reopened.getInt("f", -1), -1);
    EXPECT_EQ(reopened.getInt("i", -1), 1);
    EXPECT_EQ(reopened.getFloat("i", -1.0f), -1.0f);
}

TEST_F(PreferencesTest, ReadsGiveTheDefaultForAbsentKeysAndOtherTypes) {
    PreferenceStore store(folder, log);
    store.setInt("int", 5);
    store.setFloat("float", 2.5f);
    store.setString("string", "7");

    // With no default given, a missing key reads as zero or an empty string.
    EXPECT_EQ(store.getInt("absent"), 0);
    EXPECT_EQ(store.getFloat("absent"), 0.0f);
    EXPECT_EQ(store.getString("absent"), "");
    EXPECT_EQ(store.getInt("absent", 9), 9);
    EXPECT_FALSE(store.hasKey("absent"));

    EXPECT_EQ(store.getFloat("int", -1.0f), -1.0f);
    EXPECT_EQ(store.getString("int", "d"), "d");
    EXPECT_EQ(store.getInt("float", -1), -1);
    EXPECT_EQ(store.getString("float", "d"), "d");
    // "7" stays a string; text is not parsed as a number.
    EXPECT_EQ(store.getInt("string", -1), -1);
    EXPECT_EQ(store.getFloat("string", -1.0f), -1.0f);
    EXPECT_TRUE(store.hasKey("int"));
    EXPECT_TRUE(store.hasKey("string"));

    // Setting another type replaces the entry.
    store.setString("int", "now a string");
    EXPECT_EQ(store.getInt("int", -1), -1);
    EXPECT_EQ(store.getString("int"), "now a string");
}

TEST_F(PreferencesTest, DirtyTracksUnsavedChanges) {
    PreferenceStore store(folder, log);
    EXPECT_TRUE(fs::is_directory(folder)) << "the folder is created on open";
    EXPECT_FALSE(store.dirty());
    // Saving with no change succeeds without creating a file.
    EXPECT_TRUE(store.save());
    EXPECT_FALSE(fs::exists(store.file())) << "nothing to write, nothing written";

    // Removing what is not there is no change, so the store stays clean.
    store.deleteKey("absent");
    store.deleteAll();
    EXPECT_FALSE(store.dirty());

    store.setInt("a", 1);
    store.setInt("b", 2);
    EXPECT_TRUE(store.dirty());
    ASSERT_TRUE(store.save());
    EXPECT_FALSE(store.dirty());

    // The value is the same as the saved one, and the store is dirty all the same: a set is not
    // compared with what was there.
    store.setInt("a", 1);
    EXPECT_TRUE(store.dirty()) << "every set marks the store dirty";
    ASSERT_TRUE(store.save());

    store.deleteKey("a");
    EXPECT_TRUE(store.dirty());
    ASSERT_TRUE(store.save());
    {
        PreferenceStore reopened(folder, log);
        EXPECT_FALSE(reopened.hasKey("a"));
        EXPECT_EQ(reopened.getInt("b"), 2);
    }

    // Only "b" is left to delete here, and emptying the store is a change that must reach the file
    // like any other.
    store.deleteAll();
    EXPECT_TRUE(store.dirty());
    EXPECT_FALSE(store.hasKey("b"));
    ASSERT_TRUE(store.save());
    PreferenceStore reopened(folder, log);
    EXPECT_FALSE(reopened.hasKey("b"));
    EXPECT_TRUE(capture->entries().empty());
}

TEST_F(PreferencesTest, RefusesValuesTheFileCannotHold) {
    PreferenceStore store(folder, log);
    store.setInt("kept", 3);
    ASSERT_TRUE(store.save());

    // JSON has no way to write NaN or infinity, and neither string that follows is valid UTF-8:
    // \xff never occurs in it, and \xc3 must be followed by another byte.
    store.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    store.setFloat("inf", std::numeric_limits<float>::infinity());
    store.setString("bad-value", "\xff\xfe");
    store.setInt("bad-key-\xc3", 1);

    // One error for each of the four refused calls, each naming the preferences file.
    EXPECT_EQ(capture->entries().size(), 4u);
    for (const auto& entry : capture->entries()) {
        EXPECT_EQ(entry.level, LogLevel::Error);
        EXPECT_NE(entry.message.find(store.file().string()), std::string::npos) << entry.message;
    }
    EXPECT_TRUE(capture->containsSubstring("\"nan\""));
    EXPECT_FALSE(store.hasKey("nan"));
    EXPECT_FALSE(store.hasKey("inf"));
    EXPECT_FALSE(store.hasKey("bad-value"));
    // A refused set leaves no trace, so there is nothing new to save.
    EXPECT_FALSE(store.dirty());

    capture->clear();
    PreferenceStore reopened(folder, log);
    EXPECT_EQ(reopened.getInt("kept"), 3);
    EXPECT_TRUE(capture->entries().empty());
}

TEST_F(PreferencesTest, BigStoreIsWrittenExactly) {
    constexpr int count = 3000;
    // A fixed seed gives the same values on every run, so a failure can be repeated. The
    // arithmetic is unsigned and wraps at 32 bits by definition.
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<std::string> strings;
    for (int i = 0; i < count; ++i) {
        ints.push_back(static_cast<int>(next()));
        float f;
        do {
            // Almost any bit pattern may come up, denormals included. NaN and infinity are drawn
            // again because the store refuses them.
            f = std::bit_cast<float>(next());
        } while (!std::isfinite(f));
        floats.push_back(f);
        std::string s;
        // Lengths run from 0 to 39, and the two-byte character appended below keeps each string
        // from being pure ASCII.
        const std::uint32_t length = next() % 40;
        for (std::uint32_t c = 0; c < length; ++c) {
            s += static_cast<char>(next() % 0x7f);  // any ASCII byte, control characters included
        }
        s += "é";
        strings.push_back(s);
    }
    {
        PreferenceStore store(folder, log);
        for (int i = 0; i < count; ++i) {
            const auto n = std::to_string(i);
            store.setInt("int." + n, ints[i]);
            store.setFloat("float." + n, floats[i]);
            store.setString("string." + n, strings[i]);
        }
        ASSERT_TRUE(store.save());
    }
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"prefs.json"});
    // Three keys for each index make 9000 entries.
    EXPECT_EQ(nlohmann::json::parse(readBytes(folder / "prefs.json")).size(), 3u * count);

    PreferenceStore reopened(folder, log);
    for (int i = 0; i < count; ++i) {
        const auto n = std::to_string(i);
        // ASSERT stops at the first mismatch, where EXPECT could print thousands.
        ASSERT_EQ(reopened.getInt("int." + n), ints[i]) << n;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(reopened.getFloat("float." + n)),
                  std::bit_cast<std::uint32_t>(floats[i]))
            << n << " " << floats[i];
        ASSERT_EQ(reopened.getString("string." + n), strings[i]) << n;
    }
    EXPECT_TRUE(capture->entries().empty());
}

TEST_F(PreferencesTest, CorruptCopiesAreNeverOverwritten) {
    fs::create_directories(folder);
    // Numbers 1 and 2 are taken, so the broken file must go to 3, and the one written later to 4.
    writeBytes(folder / "prefs.json.corrupt-1", "first");
    writeBytes(folder / "prefs.json.corrupt-2", "second");
    writeBytes(folder / "prefs.json", "{broken");
    {
        PreferenceStore store(folder, log);
        store.setInt("a", 1);
        // The save puts a good prefs.json where the broken one was; it is overwritten below to
        // damage the file a second time.
        ASSERT_TRUE(store.save());
    }
    writeBytes(folder / "prefs.json", "[again]");
    // Opening is enough to move the file aside; this store is never saved.
    PreferenceStore store(folder, log);

    EXPECT_EQ(readBytes(folder / "prefs.json.corrupt-1"), "first");
    EXPECT_EQ(readBytes(folder / "prefs.json.corrupt-2"), "second");
    EXPECT_EQ(readBytes(folder / "prefs.json.corrupt-3"), "{broken");
    EXPECT_EQ(readBytes(folder / "prefs.json.corrupt-4"), "[again]");
    EXPECT_TRUE(capture->containsSubstring(LogLevel::Error, (folder / "prefs.json.corrupt-4").string()))
        << "the report says where the file went";
}

TEST_F(PreferencesTest, UnreadableFileIsReportedAndNeverReplaced) {
    // A directory where the file should be: unreadable, and rename cannot
    // replace it, so saving must fail cleanly.
    fs::create_directories(folder / "prefs.json" / "inside");
    // The store cannot tell what the file holds, so it keeps to memory from here on and does not
    // risk replacing it.
    PreferenceStore store(folder, log);
    EXPECT_TRUE(errorNaming(store.file()));
    EXPECT_FALSE(store.hasKey("a"));

    EXPECT_TRUE(store.memoryOnly());

    capture->clear();
    store.setInt("a", 4);
    // Both ways of saving must be refused, and quietly, because the error at opening already said
    // so.
    store.saveInBackground();
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(capture->entries().empty()) << "said once, at the start";
    // The change is kept and readable, and dirty() still tells that it is not on disk.
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(store.getInt("a"), 4);
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"prefs.json"});
    EXPECT_TRUE(fs::is_directory(folder / "prefs.json" / "inside"));
}

TEST_F(PreferencesTest, FileWithoutReadPermissionIsNeverReplaced) {
    fs::create_directories(folder);
    const std::string saved = "{\"_removeAds\": 1, \"PolicyAgreed\": 1}";
    writeBytes(folder / "prefs.json", saved);
    // Taken away after writing and before the store opens, so the data is there but cannot be
    // read.
    fs::permissions(folder / "prefs.json", fs::perms::none);

    // The checks on `capture` are inside the body because it may run in a child process, whose
    // messages never reach this copy.
    const bool ran = runUnprivileged(root, [&] {
        {
            PreferenceStore store(folder, log);
            EXPECT_TRUE(store.memoryOnly());
            EXPECT_FALSE(store.hasKey("_removeAds"));
            store.setInt("PolicyAgreed", 1);
            // Different from the 1 on disk: if a save went through, the comparison at the end
            // would show it.
            store.setInt("_removeAds", 0);
            store.saveInBackground();
            EXPECT_FALSE(store.save());
        }
        EXPECT_EQ(capture->entries().size(), 1u) << "said once";
        EXPECT_TRUE(errorNaming(folder / "prefs.json"));
        EXPECT_TRUE(capture->containsSubstring(LogLevel::Error, "in memory"));
    });
    if (!ran) {
        GTEST_SKIP() << "cannot run as an unprivileged user here";
    }
    // Read permission is given back so that the test itself can compare the bytes.
    fs::permissions(folder / "prefs.json", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readBytes(folder / "prefs.json"), saved) << "the player's settings are still there";
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"prefs.json"});
}

TEST_F(PreferencesTest, TemporaryFilesOfAnInterruptedSaveAreRemovedAtStart) {
    fs::create_directories(folder);
    writeBytes(folder / "prefs.json", "{\"a\": 1}");
    // A half-written file with the six-character ending of the store's own temporary names. It
    // must be deleted, not read: "a" stays 1.
    writeBytes(folder / "prefs.json.tmp-Ab12Cd", "{\"a\": 2, \"half");
    // Its ending has four characters, so it does not match and must survive, as must the corrupt
    // copy.
    writeBytes(folder / "prefs.json.tmp-keep", "not one of ours: the name is too short");
    writeBytes(folder / "prefs.json.corrupt-1", "kept");
    PreferenceStore store(folder, log);
    EXPECT_EQ(store.getInt("a"), 1);
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"prefs.json", "prefs.json.tmp-keep", "prefs.json.corrupt-1"}));
    EXPECT_TRUE(capture->entries().empty());
}

TEST_F(PreferencesTest, FolderThatCannotBeCreatedIsReported) {
    // A plain file in the middle of the path makes creating the folder fail for every user, root
    // included.
    writeBytes(root / "plain-file", "x");
    PreferenceStore store(root / "plain-file" / "prefs", log);
    EXPECT_TRUE(errorNaming(store.file()));
    store.setInt("a", 1);
    EXPECT_FALSE(store.save());
    // Without a folder the values still work in memory for as long as the store lives.
    EXPECT_EQ(store.getInt("a"), 1);
    EXPECT_EQ(readBytes(root / "plain-file"), "x");
}

struct CorruptCase {
    // Becomes part of the test's name, so it uses only letters, digits and underscores.
    const char* name;
    // The exact content written to prefs.json, which may hold NULs or invalid UTF-8.
    std::string bytes;
    const char* problem;                   // part of the report that says what is wrong
    std::map<std::string, int> kept = {};  // the entries that read correctly
};

class PreferencesCorruptFile : public PrefsFixture, public testing::WithParamInterface<CorruptCase> {};

// Opens a store on the damaged bytes, checks the report, the copy set aside and the entries kept,
// then saves and opens again to show that the new file reads without complaint.
TEST_P(PreferencesCorruptFile, IsReportedMovedAsideAndReplacedOnSave) {
    const auto& param = GetParam();
    fs::create_directories(folder);
    writeBytes(folder / "prefs.json", param.bytes);

    PreferenceStore store(folder, log);

    // The first message is printed on failure only if there is one, since indexing an empty list
    // would crash the test.
    EXPECT_TRUE(errorNaming(store.file())) << (capture->entries().empty() ? "" : capture->entries()[0].message);
    EXPECT_TRUE(capture->containsSubstring(LogLevel::Error, param.problem))
        << (capture->entries().empty() ? "" : capture->entries()[0].message);
    EXPECT_EQ(readBytes(folder / "prefs.json.corrupt-1"), param.bytes) << "the original is kept byte for byte";
    // The damaged file is moved, not copied, so its old name is free until the next save.
    EXPECT_FALSE(fs::exists(folder / "prefs.json"));
    // The cases use no other keys at the top level, so each of these must either be kept with its
    // value or be absent.
    for (const char* key : {"a", "b", "c"}) {
        const auto kept = param.kept.find(key);
        EXPECT_EQ(store.hasKey(key), kept != param.kept.end()) << key;
        if (kept != param.kept.end()) {
            EXPECT_EQ(store.getInt(key), kept->second) << key;
        }
    }
    // Entries kept exist only in memory once the file has moved, so they count as unsaved. With
    // none kept the store starts clean and empty.
    EXPECT_EQ(store.dirty(), !param.kept.empty()) << "entries kept are written back";

    // One new entry makes a save necessary even in the cases that kept nothing.
    store.setInt("fresh", 8);
    ASSERT_TRUE(store.save());
    capture->clear();
    PreferenceStore reopened(folder, log);
    EXPECT_EQ(reopened.getInt("fresh"), 8);
    for (const auto& [key, value] : param.kept) {
        EXPECT_EQ(reopened.getInt(key), value) << key;
    }
    EXPECT_TRUE(capture->entries().empty());
    EXPECT_EQ(readBytes(folder / "prefs.json.corrupt-1"), param.bytes);
}

// 2147483648 is one above the largest int and -2147483649 one below the smallest; 1e39 passes the
// largest float, about 3.4e38. Of two equal keys the first value wins, so "b" stays 1. Text after
// the closing brace is not read as entries: "trailing_garbage" keeps "a" and not the second
// object's "b".
INSTANTIATE_TEST_SUITE_P(
    Preferences, PreferencesCorruptFile,
    testing::Values(CorruptCase{"truncated", R"({"a": 1, "b": )", "not valid JSON", {{"a", 1}}},
                    CorruptCase{"zeros", std::string(256, '\0'), "not valid JSON"},
                    CorruptCase{"empty", "", "not valid JSON"},
                    CorruptCase{"trailing_garbage", R"({"a": 1} {"b": 2})", "not valid JSON", {{"a", 1}}},
                    CorruptCase{"invalid_utf8", "{\"a\": \"\xff\"}", "entry \"a\" is not valid UTF-8"},
                    CorruptCase{"array", "[1, 2, 3]", "top level"}, CorruptCase{"bare_number", "5", "top level"},
                    CorruptCase{"boolean_value", R"({"a": 1, "b": true})", "\"b\"", {{"a", 1}}},
                    // The game's own entries survive a stranger's bad one.
                    CorruptCase{"one_bad_among_good", R"({"a": 1, "b": [2], "c": 3})", "\"b\"", {{"a", 1}, {"c", 3}}},
                    CorruptCase{"bad_entries_reported_each", R"({"b": null, "a": 4, "c": false})", "\"c\"", {{"a", 4}}},
                    CorruptCase{"null_value", R"({"b": null})", "\"b\""},
                    CorruptCase{"nested_object", R"({"b": {"c": 1, "d": [1, {"e": 2}]}, "a": 5})", "\"b\"", {{"a", 5}}},
                    CorruptCase{"array_value", R"({"b": [1]})", "\"b\""},
                    CorruptCase{"int_above_int32", R"({"b": 2147483648})", "\"b\""},
                    CorruptCase{"int_below_int32", R"({"b": -2147483649})", "\"b\""},
                    CorruptCase{"int_beyond_64_bits", R"({"b": 123456789012345678901234567890})", "\"b\""},
                    CorruptCase{"float_beyond_float", R"({"b": 1e39})", "\"b\""},
                    CorruptCase{"duplicate_key", R"({"b": 1, "b": 2})", "\"b\"", {{"b", 1}}}),
    [](const testing::TestParamInfo<CorruptCase>& info) { return std::string(info.param.name); });

// Every malformed kind of entry, before, between and after good ones: the
// bad entry is skipped and named, every good entry is kept, and the file is
// kept aside byte for byte.
TEST_F(PreferencesTest, AMalformedEntryCostsOnlyItself) {
    // One byte over the bound: 65537 bytes where 65536 are allowed.
    const std::string huge(kMaxPreferenceStringBytes + 1, 'x');
    // Each `entry` is raw file text, key and value together, spliced unchanged between good
    // entries. `named` is the piece of the report that tells this kind of damage from the others.
    const struct {
        const char* what;
        std::string entry;  // as it stands in the file
        const char* named;  // part of the report
    } kinds[] = {
        {"NaN", R"("x": NaN)", "(NaN)"},
        {"Infinity", R"("x": Infinity)", "(Infinity)"},
        {"minus Infinity", R"("x": -Infinity)", "not a JSON number"},
        {"a float past double range", R"("x": 1e400)", "outside the float range"},
        {"an int past 32 bits", R"("x": 2147483648)", "outside the int range"},
        {"a number with a leading zero", R"("x": 012)", "not a JSON number"},
        {"a bare word", R"("x": nope)", "(nope)"},
        {"invalid UTF-8 in a string",
         "\"x\": \"a\xc3"
         "(b\"",
         "not valid UTF-8"},
        {"invalid UTF-8 in a key", "\"x\xff\": 1", "not valid UTF-8"},
        {"an encoded surrogate", "\"x\": \"\xed\xa0\x80\"", "not valid UTF-8"},
        {"a lone first surrogate", R"("x": "\ud800")", "lone surrogate"},
        {"a lone second surrogate", R"("x": "\udc00z")", "lone surrogate"},
        {"an unknown escape", R"("x": "\q")", "unknown escape"},
        {"a raw control character", "\"x\": \"a\tb\"", "raw control character"},
        {"no colon", R"("x" 1)", "no ':'"},
        {"no key", R"(7: 1)", "does not start with a key"},
        {"a string past the entry bound", "\"x\": \"" + huge + "\"", "longer than the 65536 bytes"},
        {"a key past the key bound", "\"" + std::string(2000, 'k') + "\": 1", "longer than the 1024 bytes"},
        {"a broken nested value", R"("x": [1, {"y": NaN}, "]"])", "holds an array"},
    };
    // A map iterates in key order, so the good entries are always written as a, b, c.
    const std::map<std::string, int> good = {{"a", 1}, {"b", 2}, {"c", 3}};
    for (const auto& kind : kinds) {
        for (int at = 0; at < 3; ++at) {
            std::string text = "{";
            int i = 0;
            for (const auto& [key, value] : good) {
                // `at` is the number of good entries before the bad one: at 1 the file reads a, x,
                // b, c. `i` has been raised by the time the next line tests it, so the first two
                // good entries get a comma and the last does not.
                if (i++ == at) text += kind.entry + ", ";
                text += "\"" + key + "\": " + std::to_string(value) + (i < 3 ? ", " : "");
            }
            text += "}";
            // Cut to 200 characters, because one kind holds more than 65536.
            SCOPED_TRACE(std::string(kind.what) + " at " + std::to_string(at) + ": " + text.substr(0, 200));
            // Clears the copy from the round before, so this round's file is always set aside as
            // number 1.
            fs::remove_all(folder);
            fs::create_directories(folder);
            writeBytes(folder / "prefs.json", text);
            capture->clear();
            {
                PreferenceStore store(folder, log);
                for (const auto& [key, value] : good) EXPECT_EQ(store.getInt(key, -1), value) << key;
                EXPECT_FALSE(store.hasKey("x"));
                EXPECT_TRUE(errorNaming(store.file()));
                EXPECT_TRUE(capture->containsSubstring(LogLevel::Error, kind.named))
                    << (capture->entries().empty() ? "" : capture->entries()[0].message);
                EXPECT_TRUE(capture->containsSubstring(LogLevel::Error, "kept the 3 entries"));
            }
            EXPECT_EQ(readBytes(folder / "prefs.json.corrupt-1"), text) << "the original is kept aside";
            capture->clear();
            // No save() is called: the entries kept must be in a new prefs.json by the time the
            // first store's block has ended.
            PreferenceStore reopened(folder, log);
            for (const auto& [key, value] : good) EXPECT_EQ(reopened.getInt(key, -1), value) << key << " written back";
            EXPECT_TRUE(capture->entries().empty());
        }
    }
}

// The damaged files of the reports: each keeps every entry a player or the
// game put there.
TEST_F(PreferencesTest, DamagedFilesKeepEveryGoodEntry) {
    // 2 MiB, over both the bound for one string and the bound for the whole store, so the reader
    // must skip it and still find the entry behind it.
    const std::string big(2 * 1024 * 1024, 'y');
    // Grows to 40 strings of 60000 bytes, about 2.4 million in all. Each is within the 65536
    // allowed for one string, so only the store's total can turn the later ones away.
    std::string full = "{\"a\": 1";
    // Past the store's bound: the first entries that fit are kept, the others skipped.
    for (int i = 0; i < 40; ++i) full += ", \"s" + std::to_string(i) + "\": \"" + std::string(60000, 'z') + "\"";
    full += "}";
    // In the NUL case the object takes 19 characters, offsets 0 to 18, so the NUL that follows is
    // at byte 19, as the message says.
    const struct {
        const char* what;
        std::string text;
        std::map<std::string, int> ints;
        const char* named;
    } cases[] = {
        {"consent after a NaN",
         R"({"x": NaN, "PolicyAgreed": 1, "_removeAds": 1})",
         {{"PolicyAgreed", 1}, {"_removeAds", 1}},
         "NaN"},
        {"a NUL and garbage after the object",
         std::string("{\"PolicyAgreed\": 1}") + '\0' + "garbage",
         {{"PolicyAgreed", 1}},
         "a NUL byte and what follows it at byte 19, after the object's closing brace"},
        {"a huge entry between good ones",
         "{\"a\": 1, \"big\": \"" + big + "\", \"b\": 2}",
         {{"a", 1}, {"b", 2}},
         "entry \"big\" holds a string longer than"},
        {"a file past the store's bound", full, {{"a", 1}}, "does not fit: the store holds at most 1048576 bytes"},
        {"out-of-range values",
         R"({"a": 1, "i": -2147483649, "f": -1e39, "b": 2})",
         {{"a", 1}, {"b", 2}},
         "outside the float range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        writeBytes(folder / "prefs.json", c.text);
        capture->clear();
        PreferenceStore store(folder, log);
        for (const auto& [key, value] : c.ints) EXPECT_EQ(store.getInt(key, -1), value) << key;
        // The report is searched for the reason, not only for an error, as a wrong diagnosis would
        // otherwise pass.
        EXPECT_TRUE(capture->containsSubstring(LogLevel::Error, c.named))
            << (capture->entries().empty() ? "" : capture->entries()[0].message.substr(0, 600));
        EXPECT_EQ(readBytes(folder / "prefs.json.corrupt-1"), c.text) << "the original is kept aside";
        // Must succeed in every case, whether or not the entries kept were already written back.
        EXPECT_TRUE(store.save());
    }
}

// A change past the store's bounds is refused, as the file's reader would
// refuse it next time; the store stays as it was.
TEST_F(PreferencesTest, RefusesEntriesPastTheBounds) {
    PreferenceStore store(folder, log);
    // One byte over the limit for a string; the key on the next line, at 2000 bytes, is over the
    // 1024 allowed for a key.
    store.setString("long", std::string(kMaxPreferenceStringBytes + 1, 'x'));
    store.setInt(std::string(2000, 'k'), 1);
    // Twenty strings would need 1200000 bytes, over the store's 1048576. Sixteen take 960000, so
    // "s15" fits and "s19" does not; the checks leave a margin for keys and punctuation.
    for (int i = 0; i < 20; ++i) store.setString(std::string("s").append(std::to_string(i)), std::string(60000, 'z'));
    EXPECT_FALSE(store.hasKey("long"));
    EXPECT_TRUE(store.hasKey("s15"));
    EXPECT_FALSE(store.hasKey("s19")) << "the store is full";
    EXPECT_TRUE(capture->containsSubstring(LogLevel::Error, "would hold more than its 1048576 bytes"));
    store.setString("s0", "short");  // a change that makes room is taken
    store.setString("s19", std::string(60000, 'z'));
    // Shrinking "s0" freed almost 60000 bytes, enough for the string that was refused before.
    EXPECT_TRUE(store.hasKey("s19"));
    ASSERT_TRUE(store.save());
    capture->clear();
    PreferenceStore reopened(folder, log);
    EXPECT_EQ(reopened.getString("s0"), "short");
    EXPECT_TRUE(reopened.hasKey("s19"));
    EXPECT_TRUE(capture->entries().empty()) << capture->entries()[0].message.substr(0, 300);
}

// Ways a save can fail. sabotage() returns false when it did not take;
// restore() undoes it. Permissions do not stop root: `asUser` cases run as an
// unprivileged user.
struct SaveFailure {
    // Used as the end of the test's name, so letters, digits and underscores only.
    const char* name;
    bool asUser;
    // Both get the folder's parent as well, since one case has to move the folder itself.
    std::function<bool(const fs::path& root, const fs::path& folder)> sabotage;
    std::function<void(const fs::path& root, const fs::path& folder)> restore;
    // Where the file written before the sabotage is while it is in force.
    std::function<fs::path(const fs::path& root, const fs::path& folder)> oldFile;
};

class PreferencesSaveFailure : public PrefsFixture, public testing::WithParamInterface<SaveFailure> {};

TEST_P(PreferencesSaveFailure, KeepsValuesAndTheOldFile) {
    const auto& param = GetParam();
    // Held in a lambda so that the same steps can run here or in an unprivileged child. An ASSERT
    // inside returns from the lambda only.
    const auto body = [&] {
        PreferenceStore store(folder, log);
        store.setInt("a", 1);
        ASSERT_TRUE(store.save());
        const std::string oldBytes = readBytes(store.file());

        store.setInt("a", 2);
        // 64 KiB is far over the 4096 bytes the disk_full case allows, so that write has to fail;
        // it is also the longest string the store takes.
        store.setString("padding", std::string(64 * 1024, 'p'));
        ASSERT_TRUE(param.sabotage(root, folder)) << "the folder is still writable";
        const bool saved = store.save();
        // Saved twice while broken, to show that a second failure adds no second report.
        const bool savedAgain = store.save();
        const auto oldFile = param.oldFile(root, folder);
        // The results are collected first and judged only after restore(), so a failing check
        // cannot leave the folder or the file size limit in its broken state.
        const std::string bytesDuring = readBytes(oldFile);
        const auto namesDuring = namesIn(oldFile.parent_path());
        param.restore(root, folder);

        EXPECT_FALSE(saved);
        EXPECT_FALSE(savedAgain);
        EXPECT_TRUE(errorNaming(store.file()));
        EXPECT_EQ(capture->entries().size(), 1u) << "a run of failures is reported once";
        EXPECT_TRUE(store.dirty());
        // The failed saves must not lose or roll back the value in memory, which is what the later
        // save writes.
        EXPECT_EQ(store.getInt("a"), 2);
        EXPECT_EQ(bytesDuring, oldBytes) << "the old file is untouched";
        EXPECT_EQ(namesDuring, std::set<std::string>{"prefs.json"}) << "no temporary file is left behind";

        capture->clear();
        ASSERT_TRUE(store.save()) << "a later save works";
        EXPECT_FALSE(store.dirty());
        ASSERT_EQ(capture->entries().size(), 1u) << "and says so once";
        // The recovery is one Info line with "again" in it, logged only because a failure was
        // reported before.
        EXPECT_EQ(capture->entries()[0].level, LogLevel::Info);
        EXPECT_NE(capture->entries()[0].message.find("again"), std::string::npos) << capture->entries()[0].message;
        capture->clear();
        PreferenceStore reopened(folder, log);
        EXPECT_EQ(reopened.getInt("a"), 2);
        EXPECT_EQ(reopened.getString("padding").size(), 64u * 1024u);
        EXPECT_TRUE(capture->entries().empty());
    };
    if (!param.asUser) {
        body();
    } else {
        // Made before the ownership is handed over, so the unprivileged user owns the folder and
        // may change its permissions.
        fs::create_directories(folder);
        if (!runUnprivileged(root, body)) {
            GTEST_SKIP() << "cannot run as an unprivileged user here";
        }
    }
}

// Tries to create a file, because permission bits alone do not tell whether writing is really
// stopped. The probe is deleted again, or it would show up among the names compared later.
bool writesBlocked(const fs::path& folder) {
    const auto probe = folder / "probe";
    const int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY, 0600);
    if (fd < 0) {
        return true;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return false;
}

// For the cases where the folder keeps its place; the parent is taken only to fit the signature of
// `oldFile`.
fs::path fileInFolder(const fs::path&, const fs::path& folder) { return folder / "prefs.json"; }

INSTANTIATE_TEST_SUITE_P(
    Preferences, PreferencesSaveFailure,
    testing::Values(SaveFailure{
                        "read_only_folder", true,
                        [](const fs::path&, const fs::path& folder) {
                            // The owner can still list and enter the folder, so the old file stays
                            // readable, but nothing can be created, renamed or deleted in it.
                            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
                            return writesBlocked(folder);
                        },
                        [](const fs::path&, const fs::path& folder) { fs::permissions(folder, fs::perms::owner_all); },
                        fileInFolder},
                    SaveFailure{"folder_replaced_by_a_file", false,
                                [](const fs::path& root, const fs::path& folder) {
                                    // Moves the folder with its good file aside and puts a plain
                                    // file in its place, so the store's path no longer leads to a
                                    // folder.
                                    fs::rename(folder, root / "away");
                                    writeBytes(folder, "not a folder");
                                    return true;
                                },
                                [](const fs::path& root, const fs::path& folder) {
                                    // The plain file goes first: a directory cannot be renamed
                                    // onto a file.
                                    fs::remove(folder);
                                    fs::rename(root / "away", folder);
                                },
                                [](const fs::path& root, const fs::path&) { return root / "away" / "prefs.json"; }},
                    // Stands in for a full disk: writes past the limit fail with EFBIG,
                    // as they would with ENOSPC.
                    SaveFailure{"disk_full", false,
                                [](const fs::path&, const fs::path&) {
                                    // Going past the limit also raises SIGXFSZ, which ends the
                                    // process by default. Ignored, the write returns an error that
                                    // the store can handle.
                                    std::signal(SIGXFSZ, SIG_IGN);
                                    rlimit limit{};
                                    getrlimit(RLIMIT_FSIZE, &limit);
                                    // Only the soft limit is lowered. The hard limit stays, so the
                                    // process can raise it again without special rights.
                                    limit.rlim_cur = 4096;
                                    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
                                },
                                [](const fs::path&, const fs::path&) {
                                    rlimit limit{};
                                    getrlimit(RLIMIT_FSIZE, &limit);
                                    limit.rlim_cur = limit.rlim_max;
                                    setrlimit(RLIMIT_FSIZE, &limit);
                                    // Put back after the limit is raised, so no write can meet the
                                    // signal's default action while the limit still applies.
                                    std::signal(SIGXFSZ, SIG_DFL);
                                },
                                fileInFolder}),
    [](const testing::TestParamInfo<SaveFailure>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Through the frame, as the game saves: the store is handed a copy at the end
// of each frame and writes it on its own thread.
TEST(PreferenceSaving, FailuresFromTheFrameAreReportedOnceAndRetriedUntilTheyWork) {
    // Breaks the folder, runs frames until the writer reports, repairs it, and then runs frames
    // until the store is clean, without calling save() anywhere.
    test::Harness h;
    h.loadText(R"({"objects": []})");
    const fs::path folder = h.prefsDir();
    const fs::path away = folder.string() + ".away";
    // The real folder is kept under another name and a plain file takes its place, so every
    // attempt to write must fail.
    fs::create_directories(folder);
    fs::rename(folder, away);
    writeBytes(folder, "a file where the folder should be");
    // Messages from loading the scene are dropped, so the counts below are about saving only.
    h.captured().clear();

    for (int frame = 0; frame < 300; ++frame) {
        // A new value in each frame keeps the store dirty all the way, which would bring an error
        // per frame if failures were not gathered. The last value is 299.
        h.prefs().setInt("frame", frame);
        h.step();
    }
    // Counts afresh at each call, so the loops and checks below see what later frames have logged.
    const auto errors = [&] {
        return std::count_if(h.captured().entries().begin(), h.captured().entries().end(),
                             [](const auto& e) { return e.level == LogLevel::Error; });
    };
    // Frames go on until the writer's first report is in (a loaded machine may be slow to try).
    const auto reportBy = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (errors() == 0 && std::chrono::steady_clock::now() < reportBy) {
        // The writer's reports reach the log only when a frame runs, so the wait has to keep
        // stepping and not just sleep.
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(errors(), 1) << "not one error per frame";
    EXPECT_TRUE(h.captured().containsSubstring(LogLevel::Error, (folder / "prefs.json").string()));
    EXPECT_TRUE(h.prefs().dirty());

    fs::remove(folder);
    fs::rename(away, folder);
    // No save() here: the writer tries again by itself after its pause.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Bounded by a deadline, so a writer that never tries again fails the check below and does not
    // hang the suite.
    while (h.prefs().dirty() && std::chrono::steady_clock::now() < deadline) {
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(h.prefs().dirty());
    h.step();  // the frame logs what the writer reported
    // Still the one error from before: the attempts made during the outage added none.
    EXPECT_EQ(errors(), 1);
    EXPECT_TRUE(h.captured().containsSubstring(LogLevel::Info, "again")) << "the recovery is reported";
    // A log of its own without sinks, so opening this second store adds nothing to the captured
    // messages.
    Log quiet;
    EXPECT_EQ(PreferenceStore(folder, quiet).getInt("frame"), 299);
}

// Going to the background may end the application: the changes are on disk
// before the pause returns.
TEST(PreferenceSaving, GoingToTheBackgroundWritesAtOnce) {
    test::Harness h;
    h.loadText(R"({"objects": []})");
    h.prefs().setInt("_removeAds", 1);
    // No frame runs after this, so the clean state and the value on disk must come from the pause
    // itself.
    h.world().setApplicationPaused(true);
    EXPECT_FALSE(h.prefs().dirty());
    Log quiet;
    // Read through a separate store, which sees the file and not the harness's memory.
    EXPECT_EQ(PreferenceStore(h.prefsDir(), quiet).getInt("_removeAds"), 1);
}

}  // namespace
