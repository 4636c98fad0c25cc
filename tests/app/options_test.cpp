// Command-line options and scenario-script syntax: bad input gets a clear message.
#include "options.h"
#include "scenario.h"

#include <gtest/gtest.h>

using app::Options;

TEST(Options, AcceptsEveryOptionInBothSpellings) {
    Options o;
    std::string error;
    ASSERT_TRUE(app::parseOptions({"--headless", "--scene", "Mission", "--frames=120", "--script", "a.scenario",
                                   "--prefs-dir=/tmp/p", "--log", "log.txt", "--verbose", "--seed", "42", "--dev-build",
                                   "--content", "c"},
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
}

TEST(Options, RefusesBadArgumentsWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    };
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
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        EXPECT_FALSE(app::parseOptions(c.args, o, &error)) << c.args[0];
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_NE(error.find("Usage:"), std::string::npos);
    }
}

TEST(Scenario, MalformedScriptsNameTheLine) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"frames 1\nfly away\n", "s.scenario:2: unknown command 'fly'"},
        {"# ok\n\nclick\n", "s.scenario:3: 'click' needs 1 arguments"},
        {"frames 1 2\n", "s.scenario:1: too many arguments for 'frames'"},
        {"expect nothing\n", "unknown command 'expect-nothing'"},
    };
    for (const Case& c : cases) {
        std::vector<app::ScenarioLine> lines;
        std::string error;
        EXPECT_FALSE(app::parseScenario(c.text, "s.scenario", lines, &error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    std::vector<app::ScenarioLine> lines;
    std::string error;
    ASSERT_TRUE(app::parseScenario("expect text A/B two words here\r\n  # note\nexpect log x y\n", "s", lines, &error));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].words, (std::vector<std::string>{"expect-text", "A/B", "two words here"}));
    EXPECT_EQ(lines[1].number, 3);
}
