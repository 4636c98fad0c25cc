// Scenario script text from the fuzzer goes through the script reader. A
// script it refuses must say why with the file and line; one it takes must
// hold only known commands with their words, so the runner can index them.
#include "fuzz_world.h"

#include "scenario.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// The words after the command that the runner reads without checking, and
// how many more may follow (the rest of the line counts as one; some
// commands take optional words, a tolerance or a progress).
const std::map<std::string, std::pair<std::size_t, std::size_t>, std::less<>>& shapes() {
    static const std::map<std::string, std::pair<std::size_t, std::size_t>, std::less<>> table = {
        {"step", {1, 0}},          {"frames", {1, 0}},          {"seconds", {1, 0}},
        {"press", {1, 0}},         {"click", {1, 0}},           {"call", {3, 1}},
        {"set", {3, 1}},            {"asset", {2, 1}},            {"load", {1, 0}},
        {"wait-scene", {1, 0}},    {"timescale", {1, 0}},       {"axis", {2, 0}},
        {"hold", {2, 0}},          {"expect-log", {0, 1}},
        {"expect-log-contains", {0, 1}}, {"expect-no-log", {0, 1}}, {"expect-active", {2, 0}},
        {"expect-text", {1, 1}},    {"expect-scene", {1, 0}},    {"expect-timescale", {1, 0}},
        {"expect-pref", {1, 1}},    {"expect-field", {3, 1}},     {"expect-url", {0, 1}},
        {"expect-exists", {1, 0}}, {"expect-missing", {1, 0}},
        {"expect-playing", {2, 0}},    {"expect-paused", {2, 0}},       {"expect-audio-time", {2, 1}},
        {"expect-enabled", {3, 0}},    {"expect-position", {4, 1}},     {"expect-rotation", {4, 1}},
        {"expect-asset", {2, 1}},      {"expect-log-count", {2, 0}},    {"expect-log-order", {0, 1}},
        {"expect-log-level", {1, 1}},  {"expect-no-errors", {0, 0}},    {"log-mark", {0, 0}},
        {"expect-no-pref", {1, 0}},    {"expect-no-url", {0, 0}},       {"expect-urls", {1, 0}},
        {"expect-count", {2, 0}},      {"expect-ad", {2, 1}},           {"expect-quit", {0, 0}},
        {"load-progress", {1, 1}},     {"restart", {0, 0}},
        {"touch-down", {3, 0}},        {"touch-move", {3, 0}},          {"touch-up", {3, 0}},
        {"key-down", {1, 0}},          {"key-up", {1, 0}},              {"mouse-move", {2, 0}},
        {"mouse-down", {1, 0}},        {"mouse-up", {1, 0}},            {"tap", {0, 1}},
        {"screenshot", {1, 0}},
    };
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzz::asText(data, size));
    const std::string label = "fuzz.scenario";
    std::vector<app::ScenarioLine> lines;
    std::string error;
    if (!app::parseScenario(text, label, lines, &error)) {
        if (!error.starts_with(label + ":")) fuzz::fail("a refused script got an error without its file and line", error);
        return 0;
    }
    int previous = 0;
    for (const auto& line : lines) {
        if (line.number <= previous || line.words.empty() || line.words[0].empty() || line.text.empty())
            fuzz::fail("a read script holds a malformed line", line.text);
        previous = line.number;
        const auto shape = shapes().find(line.words[0]);
        if (shape == shapes().end()) fuzz::fail("a read script holds an unknown command", line.text);
        const auto [fixed, extra] = shape->second;
        const std::size_t words = line.words.size() - 1;
        if (words < fixed || words > fixed + extra)
            fuzz::fail("a read script holds a command with the wrong number of words", line.text);
        for (const auto& word : line.words)
            if (word.empty()) fuzz::fail("a read script holds an empty word", line.text);
    }
    return 0;
}
