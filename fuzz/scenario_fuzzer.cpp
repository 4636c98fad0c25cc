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
// whether the rest of the line may follow as one more word.
const std::map<std::string, std::pair<std::size_t, bool>, std::less<>>& shapes() {
    static const std::map<std::string, std::pair<std::size_t, bool>, std::less<>> table = {
        {"step", {1, false}},          {"frames", {1, false}},          {"seconds", {1, false}},
        {"press", {1, false}},         {"click", {1, false}},           {"call", {3, true}},
        {"set", {3, true}},            {"asset", {2, true}},            {"load", {1, false}},
        {"wait-scene", {1, false}},    {"timescale", {1, false}},       {"axis", {2, false}},
        {"hold", {2, false}},          {"expect-log", {0, true}},
        {"expect-log-contains", {0, true}}, {"expect-no-log", {0, true}}, {"expect-active", {2, false}},
        {"expect-text", {1, true}},    {"expect-scene", {1, false}},    {"expect-timescale", {1, false}},
        {"expect-pref", {1, true}},    {"expect-field", {3, true}},     {"expect-url", {0, true}},
        {"expect-exists", {1, false}}, {"expect-missing", {1, false}},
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
        const auto [fixed, rest] = shape->second;
        const std::size_t words = line.words.size() - 1;
        if (words < fixed || words > fixed + (rest ? 1 : 0))
            fuzz::fail("a read script holds a command with the wrong number of words", line.text);
        for (const auto& word : line.words)
            if (word.empty()) fuzz::fail("a read script holds an empty word", line.text);
    }
    return 0;
}
