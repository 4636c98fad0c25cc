#pragma once
// Command-line options of the game executable.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

// How the autoplay bot plays: the expert turns fast, aims true and strafes;
// the novice plays as a new player does (see autoplay.h).
enum class Skill { Expert, Novice, Thumb };
// What the autoplay bot plays with.
enum class BotDevice { Touch, Mouse, Pad };

struct Options {
    bool headless = false;
    bool help = false;
    bool scriptHelp = false;     // --script-help: print the scenario commands
    std::string scene;           // empty: build index 0
    std::optional<long> frames;  // how many frames to run (headless, or the player's window)
    std::string script;          // scenario script to run headless
    std::string prefsDir;        // empty: the user's data folder
    std::string logFile;         // gets every message, info included
    bool verbose = false;        // the console shows info too (default: warnings and errors)
    std::optional<std::uint32_t> seed;
    bool devBuild = false;
    bool checkContent = false;
    bool autoplay = false;        // the bot plays the game (the default headless run)
    int autoplayMissions = 10;    // --autoplay-missions N: the first N missions only
    std::string autoplayShots;    // --autoplay-shots DIR: a screenshot of each screen the bot meets (window)
    long autoplayRuns = 1;        // --autoplay-runs N: play all missions N times in one process
    Skill skill = Skill::Expert;  // --skill novice|expert|thumb
    BotDevice autoplayDevice = BotDevice::Touch;  // --autoplay-mouse: mouse and keys; --autoplay-pad: a game controller
    std::string contentDir;                       // empty: defaultContentFolder()
    // Window: save frame `atFrame` (counted from 1, each 1/60 s of game time) as
    // a PNG file and quit; runs in a window even without a display (offscreen).
    std::string screenshot;
    long atFrame = 1;
    bool atFrameGiven = false;
    std::string gl;  // "core" (OpenGL 3.3) or "es" (OpenGL ES 3.0); empty: the build's default
    int windowWidth = 1280;
    int windowHeight = 720;
    // The share of the window's width and height the 3D scene is drawn at
    // (0.1 to 1, then stretched; the interface stays at the window's size).
    // 0: the renderer's default.
    float sceneScale = 0.0f;
    // --dpi N: the screen's pixels per inch as a phone's player sees them
    // (the interface is sized by it); 0: the display's (headless: a phone's 400).
    float dpi = 0.0f;
    // --safe-area L,T,R,B: pixels at each edge of the screen a cut-out or a
    // bar covers, kept clear of the interface; none: the display's (headless: none).
    std::optional<std::array<float, 4>> safeArea;
};

// Where the game reads content when no --content is given: an installed game's
// own copy beside it (<prefix>/share/nightjar/content for <prefix>/bin/nightjar),
// else the content/ folder the game was built from. An installed game must not
// depend on its source tree still being there.
std::filesystem::path defaultContentFolder();

// The folder the game reads content from: --content, else the default.
std::filesystem::path contentFolder(const Options& options);

// Parses argv; returns false with *error set (a message for the player) on bad arguments.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string* error);
std::string usage();

}  // namespace app
