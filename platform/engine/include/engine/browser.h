#pragma once

#include "engine/log.h"

#include <string>
#include <vector>

namespace engine {

// Opens web addresses (store page, privacy page, ...) outside the game.
class Browser {
public:
    virtual ~Browser() = default;
    virtual void open(const std::string& url) = 0;
};

// Hands the address to the desktop's opener through SDL_OpenURL, never
// through a shell. An address holding control characters is refused, since
// the opener could read them as separate arguments or lines. Failures are
// logged as errors; nothing is thrown.
class SystemBrowser : public Browser {
public:
    explicit SystemBrowser(Log& log);
    void open(const std::string& url) override;

private:
    Log& log;
};

// For tests: remembers every address, in order, and opens nothing.
class RecordingBrowser : public Browser {
public:
    void open(const std::string& url) override;
    const std::vector<std::string>& opened() const;
    void clear();

private:
    std::vector<std::string> urls;
};

} // namespace engine
