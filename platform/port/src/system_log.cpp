#include "port/system_log.h"

#include <SDL.h>

#include <string>

namespace port {

void writeSystemLog(LogPriority priority, std::string_view message) {
    const SDL_LogPriority p = priority == LogPriority::Error     ? SDL_LOG_PRIORITY_ERROR
                              : priority == LogPriority::Warning ? SDL_LOG_PRIORITY_WARN
                                                                 : SDL_LOG_PRIORITY_INFO;
    // Through "%s": a message is text, never a format.
    SDL_LogMessage(SDL_LOG_CATEGORY_APPLICATION, p, "%s", std::string(message).c_str());
}

}  // namespace port
