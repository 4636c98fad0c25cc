#pragma once
// Scenario scripts: a player's path through the game, run headless against
// the real game, headless or in a window. One command per line; '#' starts a comment. See README.
#include "frames.h"
#include "runtime.h"

#include <string>
#include <vector>

namespace app {

struct ScenarioLine {
    int number = 0;
    std::string text;
    std::vector<std::string> words;  // split on blanks; the last word may be the rest of the line
};

// Reads a script; false with *error naming the file and line on a malformed one.
bool readScenario(const std::string& file, std::vector<ScenarioLine>& out, std::string* error);
bool parseScenario(const std::string& text, const std::string& label, std::vector<ScenarioLine>& out, std::string* error);

// Runs the script; returns 0 when every expectation held, 1 at the first that did not
// (printed with the script line, what was expected and what was seen), 2 for a bad command.
int runScenario(Runtime& runtime, Frames& frames, const std::string& label, const std::vector<ScenarioLine>& lines);

} // namespace app
