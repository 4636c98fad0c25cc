#pragma once
// Scenario scripts: a player's path through the game, run against the real
// game, headless or in a window. One command per line; '#' starts a comment;
// a first line "# scene: NAME" names the scene the game starts at. Every
// command is one row of the command table in scenario.cpp: the reader checks
// a line's arguments against it, the runner dispatches through it, and
// `--script-help` (the README's table) prints it.
#include "frames.h"
#include "runtime.h"

#include <string>
#include <vector>

namespace app {

struct ScenarioCommand;  // a row of the command table

struct ScenarioLine {
    int number = 0;
    std::string text;  // the line as written, from its first word
    const ScenarioCommand* command = nullptr;
    std::vector<std::string> args;  // one per argument given, quotes removed; checked against the command
};

struct Scenario {
    std::string scene;  // from a first line "# scene: NAME"; empty when there is none
    std::vector<ScenarioLine> lines;
};

// Reads a script; false with *error naming the file, the line and the argument on a malformed one.
bool readScenario(const std::string& file, Scenario& out, std::string* error);
bool parseScenario(const std::string& text, const std::string& label, Scenario& out, std::string* error);

// The command's name as a script writes it ("expect position").
const std::string& commandName(const ScenarioCommand& command);
// A line written back from its command and arguments; reading it again gives the same line.
std::string lineText(const ScenarioLine& line);
// Every command, its arguments and what it does, as a Markdown table.
std::string scenarioCommandTable();

// Runs the script; returns 0 when every expectation held, 1 at the first that did not
// (printed with the script line, what was expected and what was seen), 2 for a bad command.
int runScenario(Runtime& runtime, Frames& frames, const std::string& label, const std::vector<ScenarioLine>& lines);

}  // namespace app
