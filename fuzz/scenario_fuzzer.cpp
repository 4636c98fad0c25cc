// Scenario script text from the fuzzer goes through the script reader. A
// script it refuses must say why with the file and line; one it takes must
// hold only known commands with their arguments, and read the same when written back.
#include "fuzz_world.h"

#include "scenario.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzz::asText(data, size));
    const std::string label = "fuzz.scenario";
    app::Scenario script;
    std::string error;
    if (!app::parseScenario(text, label, script, &error)) {
        if (!error.starts_with(label + ":"))
            fuzz::fail("a refused script got an error without its file and line", error);
        return 0;
    }
    int previous = 0;
    for (const auto& line : script.lines) {
        if (line.number <= previous || !line.command || line.text.empty())
            fuzz::fail("a read script holds a malformed line", line.text);
        previous = line.number;
        for (const auto& word : line.args)
            if (word.empty()) fuzz::fail("a read script holds an empty argument", line.text);
        // The quoting rule is one rule both ways: a line written back from its
        // command and arguments reads as the same line.
        const std::string again = app::lineText(line);
        app::Scenario reread;
        if (!app::parseScenario(again, label, reread, &error) || reread.lines.size() != 1 ||
            reread.lines[0].command != line.command || reread.lines[0].args != line.args)
            fuzz::fail("a read line written back reads differently", line.text + "\n  written back: " + again);
    }
    return 0;
}
