#pragma once
#include "frames.h"
#include "options.h"
#include "runtime.h"

#include <functional>

namespace app {

// The exit code when no window with an OpenGL context can be made here.
inline constexpr int kNoWindowExitCode = 3;

// A script or the bot, given the window's frames; returns the exit code.
using WindowDrive = std::function<int(Frames&)>;

// Runs the game in a window until the player closes it (or, with
// --screenshot, until the frame asked for is saved), or with `drive` until it
// returns; returns the exit code.
int runWindow(Runtime& runtime, const Options& options, const WindowDrive& drive = {});

}  // namespace app
