#include "engine/browser.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {

bool isControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

// The refused address goes into the log with its control bytes spelled out,
// so the log line itself stays one clean line.
std::string printable(const std::string& url)
{
    std::string out;
    for (const char c : url) {
        if (isControl(c)) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

SystemBrowser::SystemBrowser(Log& logTo)
    : log(logTo)
{
}

void SystemBrowser::open(const std::string& url)
{
    // std::string may hold a NUL, which c_str() would silently cut at: it is
    // a control character too, so it is refused here with the rest.
    if (std::any_of(url.begin(), url.end(), isControl)) {
        log.error("browser: refused to open \"" + printable(url) + "\": the address contains control characters");
        return;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        log.error("browser: could not open \"" + url + "\": " + SDL_GetError());
    }
}

void RecordingBrowser::open(const std::string& url)
{
    urls.push_back(url);
}

const std::vector<std::string>& RecordingBrowser::opened() const
{
    return urls;
}

void RecordingBrowser::clear()
{
    urls.clear();
}

} // namespace engine
