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
    EXPECT_TRUE(o.autoplay);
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
        {{"--skill", "master"}, "--skill needs 'novice', 'expert' or 'thumb', got 'master'"},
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
        {"click \"Canvas/A\n", "s.scenario:1: a quote that is not closed"},
        {"click \"\"\n", "s.scenario:1: an empty quoted word"},
        {"click \"A\"B\n", "s.scenario:1: a closing quote must end its word"},
        {"expect audio-time A 1 0.1 2\n", "too many arguments for 'expect-audio-time'"},
        {"expect position A 1 2\n", "'expect-position' needs 4 or more arguments"},
        {"log\n", "unknown command 'log'"},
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

    // Quoted words hold blanks and lose their quotes; the rest of a line stays as written.
    lines.clear();
    ASSERT_TRUE(app::parseScenario("expect playing \"(singleton) SoundManager#2\" true\n"
                                   "call \"A B\" AudioSource#2 PlayVocal \"audio/grab.wav\"\n"
                                   "log mark\nexpect audio-time A 1\nexpect audio-time A 1 0.2\n"
                                   "expect log-count \"Ad not loaded. Trying\" 2\n",
                                   "s", lines, &error))
        << error;
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].words, (std::vector<std::string>{"expect-playing", "(singleton) SoundManager#2", "true"}));
    EXPECT_EQ(lines[1].words, (std::vector<std::string>{"call", "A B", "AudioSource#2", "PlayVocal", "\"audio/grab.wav\""}));
    EXPECT_EQ(lines[2].words, (std::vector<std::string>{"log-mark"}));
    EXPECT_EQ(lines[3].words.size(), 3u);
    EXPECT_EQ(lines[4].words.size(), 4u);
    EXPECT_EQ(lines[5].words, (std::vector<std::string>{"expect-log-count", "Ad not loaded. Trying", "2"}));
}
