#pragma once
#include "options.h"
#include "runtime.h"

namespace app {
// Runs the game in a window until the player closes it; returns the exit code.
int runWindow(Runtime& runtime, const Options& options);
}
