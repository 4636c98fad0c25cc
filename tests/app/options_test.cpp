// Command-line options and scenario-script syntax: bad input gets a clear message.
#include "options.h"
#include "scenario.h"

#include <gtest/gtest.h>

using app::Options;

// The arguments mix "--name value" with "--name=value", and flags without a value stand between
// them, so the parser must consume exactly one following word where a value is due and none after
// a flag.
TEST(Options, AcceptsEveryOptionInBothSpellings) {
    Options o;
    std::string error;
    // An ASSERT, because the field checks below mean nothing once parsing has failed; the streamed
    // error then says which argument was refused.
    ASSERT_TRUE(app::parseOptions({"--headless", "--scene", "Mission", "--frames=120", "--script", "a.scenario",
                                   "--prefs-dir=/tmp/p", "--log", "log.txt", "--verbose", "--seed", "42", "--dev-build",
                                   "--content", "c", "--skill=novice"},
                                  o, &error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scene, "Mission");
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.script, "a.scenario");
    EXPECT_EQ(o.prefsDir, "/tmp/p");
    EXPECT_EQ(o.logFile, "log.txt");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_TRUE(o.verbose);
    EXPECT_TRUE(o.devBuild);
    EXPECT_EQ(o.contentDir, "c");
    EXPECT_EQ(o.skill, app::Skill::Novice);
    // No argument above names autoplay, yet it must be true after this parse.
    EXPECT_TRUE(o.autoplay);
}

TEST(Options, RefusesBadArgumentsWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        // A fragment to be found anywhere in the error, so a case can state just the part that
        // matters, such as "got '12x'".
        const char* expected;
    };
    // A value is missing when the list ends, when the text after '=' is empty, or when the next
    // word is itself an option: "--scene --headless" must not yield a scene called "--headless".
    // Numbers must be whole, not negative and used up to the last character, so "12x" is refused
    // rather than read as 12. The twenty nines exceed even an unsigned 64-bit integer (about
    // 1.8e19) and must be refused, not wrapped or clamped.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"extra"}, "unknown option 'extra'"},
        {{"--frames"}, "--frames needs a whole number"},
        {{"--frames", "-3"}, "--frames needs a whole number"},
        {{"--frames", "12x"}, "got '12x'"},
        {{"--frames", "99999999999999999999"}, "--frames needs a whole number"},
        {{"--seed", "-1"}, "--seed needs a whole number"},
        {{"--scene"}, "--scene needs a scene name"},
        {{"--scene", "--headless"}, "--scene needs a scene name"},
        {{"--scene="}, "--scene needs a scene name"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--skill", "master"}, "--skill needs 'novice', 'expert' or 'thumb', got 'master'"},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        // Printing args[0] requires each case to have at least one argument; an empty list added
        // to the table would index past its end.
        EXPECT_FALSE(app::parseOptions(c.args, o, &error)) << c.args[0];
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // Every refusal carries the usage text as well as its specific message.
        EXPECT_NE(error.find("Usage:"), std::string::npos);
    }
}

TEST(Scenario, MalformedScriptsNameTheLineAndTheArgument) {
    struct Case {
        // A std::string rather than a const char*, since the last case holds a NUL: its explicit
        // length of 10 keeps the text after the NUL, which a C string would cut off at "click A".
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"frames 1\nfly away\n", "s.scenario:2: unknown command 'fly'"},
        {"# ok\n\nclick\n", "s.scenario:3: 'click' needs PATH (click PATH)"},
        {"frames 1 2\n", "s.scenario:1: too many arguments for 'frames'"},
        {"expect nothing\n", "unknown command 'expect nothing'"},
        {"click \"Canvas/A\n", "s.scenario:1: a quote that is not closed"},
        {"click \"\"\n", "s.scenario:1: an empty quoted word"},
        {"click \"A\"B\n", "s.scenario:1: a closing quote must end its word"},
        {"expect audio-time A 1 0.1 2\n", "too many arguments for 'expect audio-time'"},
        {"expect position A 1 2\n", "'expect position' needs Z (expect position PATH X Y Z [TOLERANCE])"},
        {"log\n", "unknown command 'log'"},
        {"expect text A \"two\" words\n", "too many arguments for 'expect text'"},
        // Values outside what the game can take are refused, naming the argument.
        {"press Nope\n", "'press' BUTTON must be one of Fire1, Use, Escape, Aim, TouchLook, not 'Nope'"},
        {"hold Fire1 maybe\n", "'hold' HELD must be true or false, not 'maybe'"},
        {"timescale -1\n", "'timescale' X must be a number from 0 to 100, not '-1'"},
        {"timescale 1e39\n", "'timescale' X must be a number from 0 to 100, not '1e39'"},
        {"timescale nan\n", "'timescale' X must be a number from 0 to 100, not 'nan'"},
        {"axis Vertical 1e39\n", "'axis' VALUE must be a number from -1000 to 1000, not '1e39'"},
        {"axis Sideways 1\n", "'axis' AXIS must be one of Horizontal, Vertical, Mouse X, Mouse Y"},
        {"expect position A 0 0 0 -1\n", "'expect position' TOLERANCE must be a number from 0 to 1e+06, not '-1'"},
        {"frames 2.5\n", "'frames' N must be a whole number from 0 to 1e+07, not '2.5'"},
        {"touch down 1 1.5 0.5\n", "'touch' X must be a number from 0 to 1, not '1.5'"},
        {"touch sideways 1 0.5 0.5\n", "'touch' PHASE must be one of down, move, up"},
        {"call A B C not json\n", "'call' ARG is not JSON (strings need quotes): not json"},
        {"set A B C\n", "'set' needs JSON (set PATH TYPE FIELD JSON)"},
        {"expect log-level loud False\n", "'expect log-level' LEVEL must be one of info, warning, error, not 'loud'"},
        {"expect ad popup shows 1\n", "'expect ad' KIND must be one of banner, interstitial, video, not 'popup'"},
        {"# scene:\nframes 1\n", "s.scenario:1: '# scene:' names one scene"},
        // Text only: a stray carriage return or a NUL would read back differently.
        {"frames 1\r\r\n", "s.scenario:1: a control character (byte 0x0d) in the line"},
        {std::string("click A\0B\n", 10), "s.scenario:1: a control character (byte 0x00) in the line"},
    };
    for (const Case& c : cases) {
        // Script and error are new for each case, so a message left by an earlier case cannot
        // satisfy the check below.
        app::Scenario script;
        std::string error;
        EXPECT_FALSE(app::parseScenario(c.text, "s.scenario", script, &error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// One quoting rule for every command: a word in double quotes may hold blanks
// and loses its quotes, a text at the end of a line too; a JSON value keeps
// its own quotes. A line written back reads as the same line.
TEST(Scenario, QuotedWordsAndTextsLoseTheirQuotesJsonKeepsItsOwn) {
    app::Scenario script;
    std::string error;
    // The adjacent literals join into one script. It mixes \r\n with \n endings, indents a comment
    // and leaves blanks after the second tap, none of which may show up in the parsed arguments.
    ASSERT_TRUE(app::parseScenario("# scene: Mission\n"
                                   "expect text A/B two words here\r\n  # note\n"
                                   "tap \"Accept and continue\"\ntap Accept and continue  \n"
                                   "expect playing \"(singleton) SoundManager#2\" true\n"
                                   "call \"A B\" AudioSource#2 PlayVocal \"audio/grab.ogg\"\n"
                                   "log mark\nexpect audio-time A 1\nexpect audio-time A 1 0.2\n"
                                   "expect log-count \"Ad not loaded. Trying\" 2\n"
                                   "set A B C [0, 1, 2]\nmouse move 0.5 0.5\nmouse down left\n",
                                   "s", script, &error))
        << error;
    EXPECT_EQ(script.scene, "Mission");
    using Args = std::vector<std::string>;
    // Some command names are two words long, and the parser has to tell them from a one-word
    // command with arguments: "mouse move 0.5 0.5" is the command "mouse move" with two arguments,
    // while "mouse down left" is "mouse" with "down" as its first. The final JSON argument keeps
    // its inner blanks, so "[0, 1, 2]" stays one argument.
    const std::pair<const char*, Args> want[] = {
        {"expect text", {"A/B", "two words here"}},
        {"tap", {"Accept and continue"}},
        {"tap", {"Accept and continue"}},
        {"expect playing", {"(singleton) SoundManager#2", "true"}},
        {"call", {"A B", "AudioSource#2", "PlayVocal", "\"audio/grab.ogg\""}},
        {"log mark", {}},
        {"expect audio-time", {"A", "1"}},
        {"expect audio-time", {"A", "1", "0.2"}},
        {"expect log-count", {"Ad not loaded. Trying", "2"}},
        {"set", {"A", "B", "C", "[0, 1, 2]"}},
        {"mouse move", {"0.5", "0.5"}},
        {"mouse", {"down", "left"}},
    };
    // Must stop the test on a mismatch, because the loop indexes script.lines by the size of want.
    ASSERT_EQ(script.lines.size(), std::size(want));
    // The scene line is number 1 and yields no entry in lines, so the first command keeps its
    // place in the source, 2, rather than its index.
    EXPECT_EQ(script.lines[0].number, 2);
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const app::ScenarioLine& line = script.lines[i];
        EXPECT_EQ(app::commandName(*line.command), want[i].first);
        EXPECT_EQ(line.args, want[i].second) << line.text;
        app::Scenario again;
        // The round trip: lineText writes the parsed line out and a fresh Scenario reads it back.
        // Arguments with blanks, such as "A B" before further words, survive only if the writer
        // puts the quotes back where the parser needs them.
        ASSERT_TRUE(app::parseScenario(app::lineText(line), "s", again, &error)) << error;
        ASSERT_EQ(again.lines.size(), 1u);
        // Arguments are compared rather than the text, since quoted and unquoted spellings of the
        // same tap are equally valid.
        EXPECT_EQ(again.lines[0].args, line.args) << app::lineText(line);
    }
}
