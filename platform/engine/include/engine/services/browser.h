#pragma once

#include "engine/services/log.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What the game may hand to the system's opener: a web page (http, https) or
// a page of the phone's store (market), as a plain address (printable ASCII
// of the address alphabet, no spaces) of at most 2048 bytes. Returns why
// `url` may not be opened, or an empty text when it may.
std::string linkProblem(std::string_view url);

// `url` fit for one line of the log: quotes, backslashes, control bytes and
// bytes outside ASCII are escaped, so a newline in an address cannot forge a
// line of its own.
std::string escapedLink(std::string_view url);

// Opens web addresses (store page, privacy page, ...) outside the game.
class Browser {
public:
    virtual ~Browser() = default;
    virtual void open(const std::string& url) = 0;
};

// Hands the address to the desktop's opener through SDL_OpenURL, never
// through a shell. An address linkProblem refuses is not handed over (an
// option-like "--help" or a "file:" address would reach the opener as is)
// and is logged as an error, an empty address too.
// Failures are logged as errors; nothing is thrown.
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

}  // namespace engine
