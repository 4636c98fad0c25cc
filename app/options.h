#pragma once
// Command-line options of the game executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    bool help = false;
    std::string scene;          // empty: build index 0
    std::optional<long> frames; // headless: how many frames to run
    std::string script;         // scenario script to run headless
    std::string prefsDir;       // empty: the user's data folder
    std::string logFile;
    std::optional<std::uint32_t> seed;
    bool devBuild = false;
    std::string contentDir;     // empty: the content/ folder the game was built with
};

// Parses argv; returns false with *error set (a message for the player) on bad arguments.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string* error);
std::string usage();

} // namespace app
