// Every test here draws with Mesa's software renderer through SDL's offscreen
// driver (no X server needed) and plays no sound, whoever starts the program;
// a driver already chosen in the environment wins.
#include <cstdlib>

namespace {
[[maybe_unused]] const bool kDrivers = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();
}  // namespace
