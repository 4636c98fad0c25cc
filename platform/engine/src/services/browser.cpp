#include "engine/services/browser.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace engine {

namespace {

constexpr std::size_t kLongestLink = 2048;

// Letters, digits and the characters an address may carry unescaped.
bool addressCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f) return false;
    return std::string_view("\"<>\\^`{|}").find(c) == std::string_view::npos;
}

}  // namespace

std::string linkProblem(std::string_view url) {
    if (url.empty()) return "the address is empty";
    if (url.size() > kLongestLink) return "the address is longer than " + std::to_string(kLongestLink) + " bytes";
    if (!std::all_of(url.begin(), url.end(), addressCharacter))
        return "the address holds a control character, a space or a byte an address cannot carry";
    const auto colon = url.find(':');
    std::string scheme(url.substr(0, colon == std::string_view::npos ? 0 : colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (scheme != "http" && scheme != "https" && scheme != "market")
        return "only http, https and market addresses are opened";
    const std::string_view rest = url.substr(colon + 1);
    if (!rest.starts_with("//") || rest.size() == 2 || rest[2] == '/')
        return "the address names no host or store page after \"" + scheme + "://\"";
    return {};
}

std::string escapedLink(std::string_view url) {
    std::string out;
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(byte));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

SystemBrowser::SystemBrowser(Log& logTo) : log(logTo) {}

void SystemBrowser::open(const std::string& url) {
    // An empty address (a link the scene data leaves unset) is refused with
    // the rest, as the headless runs refuse it: it would open nothing.
    // A NUL, which c_str() would silently cut at, is refused here with the rest.
    if (const std::string problem = linkProblem(url); !problem.empty()) {
        log.error("browser: refused to open \"" + escapedLink(url) + "\": " + problem);
        return;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        log.error("browser: could not open \"" + escapedLink(url) + "\": " + SDL_GetError());
    }
}

void RecordingBrowser::open(const std::string& url) { urls.push_back(url); }

const std::vector<std::string>& RecordingBrowser::opened() const { return urls; }

void RecordingBrowser::clear() { urls.clear(); }

}  // namespace engine
