// Scene text from the fuzzer goes through the scene loader of a world with
// the game's types and the real content/ folder (so template and asset paths
// resolve); whatever loads is stepped, clicked and pressed for a few frames.
// A file that does not load must say why, naming the file.
#include "fuzz_world.h"
#include "json_mutator.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzWorld fw(NIGHTJAR_CONTENT_DIR);
    const std::string label = "fuzz.json";
    std::string error;
    const bool loaded = fw.world().loadSceneFromText(fuzz::asText(data, size), label, &error);
    if (std::getenv("NIGHTJAR_FUZZ_LOG")) std::fprintf(stderr, "load: %s\n", loaded ? "ok" : error.c_str());
    if (loaded) {
        fw.exercise();
    } else if (error.find(label) == std::string::npos) {
        fuzz::fail("a scene that did not load got an error that does not name the file", error);
    }
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    return fuzz::mutateSceneJson(data, size, maxSize, seed);
}
