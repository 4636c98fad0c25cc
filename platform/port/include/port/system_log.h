#pragma once
#include <string_view>

namespace port {

enum class LogPriority { Info, Warning, Error };

// One line to the host's own log through SDL_Log: the terminal on a desktop,
// the console in a browser, the system log on a phone.
void writeSystemLog(LogPriority priority, std::string_view message);

}  // namespace port
