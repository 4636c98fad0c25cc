// Template text from the fuzzer is written as templates/fuzz.json in a scratch
// copy of content/, loaded through the world's template cache and, when it
// builds, spawned twice and stepped.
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path file = scratchContent() / "templates" / "fuzz.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) fuzz::fail("cannot write the template file", file.string());
    }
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
