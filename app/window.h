#pragma once
#include "options.h"
#include "runtime.h"

namespace app {

// The exit code when no window with an OpenGL context can be made here.
inline constexpr int kNoWindowExitCode = 3;

// Runs the game in a window until the player closes it (or, with
// --screenshot, until the frame asked for is saved); returns the exit code.
int runWindow(Runtime& runtime, const Options& options);

} // namespace app
