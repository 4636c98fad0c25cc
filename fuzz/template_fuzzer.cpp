// Template text from the fuzzer is written as templates/fuzz.json in a scratch
// copy of content/, loaded through the world's template cache and, when it
// builds, spawned twice and stepped. The same text with the names
// "templates/fuzz.json" and "templates/fuzz_other.json" swapped is written as
// templates/fuzz_other.json, so templates that name templates (themselves,
// each other, in a cycle of two, or the game's) are loaded too: a cycle must
// be refused, never built or spawned without end.
#include "fuzz_world.h"
#include "json_mutator.h"

#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path& scratchContent() {
    static const fs::path root = [] {
        const fs::path real = NIGHTJAR_CONTENT_DIR;
        const fs::path copy = fuzz::scratchDir() / "content";
        // A copy, not links: the readers refuse files that lie outside the folder.
        fs::create_directories(copy);
        fs::copy(real, copy, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        return copy;
    }();
    return root;
}

// The text with every "fuzz.json" and "fuzz_other.json" exchanged.
std::string swapNames(const std::string& text) {
    static const std::string self = "templates/fuzz.json", other = "templates/fuzz_other.json";
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, self.size(), self) == 0) {
            out += other;
            i += self.size();
        } else if (text.compare(i, other.size(), other) == 0) {
            out += self;
            i += other.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzz::asText(data, size));
    const auto write = [](const fs::path& file, const std::string& bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) fuzz::fail("cannot write the template file", file.string());
    };
    write(scratchContent() / "templates" / "fuzz.json", text);
    write(scratchContent() / "templates" / "fuzz_other.json", swapNames(text));
    fuzz::FuzzWorld fw(scratchContent());
    const std::size_t errorsBefore = fw.errorsLogged();
    engine::Template tmpl = fw.world().loadTemplate("templates/fuzz.json");
    if (!tmpl) {
        if (fw.errorsLogged() == errorsBefore) fuzz::fail("a template that did not load logged no error", "");
        if (fw.lastError().find("templates/") == std::string::npos)
            fuzz::fail("a template that did not load got an error that names no template file", fw.lastError());
        return 0;
    }
    fw.world().spawn(tmpl, glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0));
    fw.world().spawn(tmpl, glm::vec3(0), glm::quat(1, 0, 0, 0), &fw.world().createObject("Parent"));
    fw.exercise();
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    return fuzz::mutateSceneJson(data, size, maxSize, seed);
}
