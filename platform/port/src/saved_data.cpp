#include "port/saved_data.h"

#include <SDL.h>

// The JavaScript below is not C++: formatted as C++ it breaks (!== into ! ==).
// clang-format off
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

EM_JS(void, flushSavedData, (), { if (Module.nightjarSaves) Module.nightjarSaves.flush(); });
#endif
// clang-format on

namespace port {

#if defined(__EMSCRIPTEN__)

// Mounted and read back by the page (web/page.js) before main runs.
std::filesystem::path savedDataFolder() { return "/saves"; }

void savedDataWritten() { flushSavedData(); }

#else

std::filesystem::path savedDataFolder() {
    if (char* path = SDL_GetPrefPath("Nightjar", "Nightjar")) {
        std::filesystem::path p(path);
        SDL_free(path);
        return p;
    }
    return std::filesystem::current_path() / ".nightjar";
}

void savedDataWritten() {}

#endif

}  // namespace port
