// The offline networks' settings file: the shipped file, every key, and bad
// input reported with the file, the object and the field.
#include "harness.h"

#include "adnet/settings.h"

#include <gtest/gtest.h>

using adnet::InterstitialEnding;
using adnet::ShowResult;

// Ties the test to the values in the content folder: changing a placement, its order or a cap in
// the shipped file means changing the expectations here too.
TEST(AdnetSettings, ShippedFileLoads) {
    adnet::Settings s;
    std::string error;
    ASSERT_TRUE(adnet::loadSettings(test::contentDir(), s, &error)) << error;
    EXPECT_TRUE(s.video.supported);
    // Asserted, because the lines below index both placements and would read past the end of a
    // shorter list.
    ASSERT_EQ(s.video.placements.size(), 2u);
    EXPECT_EQ(s.video.placements[0].name, "video");
    EXPECT_TRUE(s.video.placements[0].skippable);
    EXPECT_EQ(s.video.placements[1].name, "rewardedVideo");
    EXPECT_EQ(s.interstitial.frequencyCap, 60.0);
    EXPECT_EQ(s.video.frequencyCap, 90.0);
}

// A section's fill, error, loadDelay, impression and ending become its own answer, and each entry
// of "answers" starts as a copy of that answer before its own keys apply. The delay is called
// loadDelay in the section but delay inside an entry.
TEST(AdnetSettings, ReadsEveryKeyAndAnswersInheritTheirSection) {
    const char* text = R"({
      "banner": {"fill": false, "error": "No inventory", "loadDelay": 0.5, "impression": false,
                 "impressionDelay": 2, "answers": [{"fill": true, "delay": 0}, {}]},
      "interstitial": {"loadDelay": 3, "showSeconds": 4, "ending": "screenDestroyed", "frequencyCap": 30,
                       "answers": [{"ending": "closed", "error": "Busy", "fill": false}]},
      "video": {"supported": false, "readyDelay": 1, "length": 9, "skippableAfter": 3, "frequencyCap": 0,
                "placements": [{"name": "only", "skippable": true, "fill": false}],
                "outcomes": ["skipped", "failed", "finished"]}})";
    adnet::Settings s;
    std::string error;
    ASSERT_TRUE(adnet::parseSettings(text, "adnet.json", s, &error)) << error;
    EXPECT_FALSE(s.banner.answer.fill);
    EXPECT_EQ(s.banner.answer.error, "No inventory");
    EXPECT_EQ(s.banner.answer.delay, 0.5);
    EXPECT_FALSE(s.banner.answer.impression);
    EXPECT_EQ(s.banner.impressionDelay, 2.0);
    ASSERT_EQ(s.banner.answers.size(), 2u);
    EXPECT_TRUE(s.banner.answers[0].fill);
    // An explicit 0 counts as given: it replaces the section's 0.5 and is not taken for a missing
    // key.
    EXPECT_EQ(s.banner.answers[0].delay, 0.0);
    EXPECT_FALSE(s.banner.answers[0].impression) << "inherited";
    EXPECT_FALSE(s.banner.answers[1].fill) << "an empty answer is the section's";
    EXPECT_EQ(s.banner.answers[1].error, "No inventory");

    EXPECT_EQ(s.interstitial.answer.delay, 3.0);
    EXPECT_EQ(s.interstitial.showSeconds, 4.0);
    EXPECT_EQ(s.interstitial.frequencyCap, 30.0);
    EXPECT_EQ(s.interstitial.answer.ending, InterstitialEnding::ScreenDestroyed);
    ASSERT_EQ(s.interstitial.answers.size(), 1u);
    EXPECT_EQ(s.interstitial.answers[0].ending, InterstitialEnding::Closed);
    // The entry sets ending, error and fill but no delay, so the section's loadDelay of 3 carries
    // over.
    EXPECT_EQ(s.interstitial.answers[0].delay, 3.0);
    EXPECT_EQ(s.interstitial.answers[0].error, "Busy");

    EXPECT_FALSE(s.video.supported);
    EXPECT_EQ(s.video.length, 9.0);
    // A placements list in the file replaces the two default placements and is not added to them,
    // so one entry leaves one placement.
    ASSERT_EQ(s.video.placements.size(), 1u);
    EXPECT_FALSE(s.video.placements[0].fill);
    // The order of the file is kept, which matters because outcomes are a script for successive
    // shows.
    EXPECT_EQ(s.video.outcomes,
              (std::vector<ShowResult>{ShowResult::Skipped, ShowResult::Failed, ShowResult::Finished}));

    // An empty object is valid input, since no section is required. What remains are the built-in
    // defaults, which differ from the shipped file: caps of 0 here against 60 and 90 there.
    adnet::Settings defaults;
    ASSERT_TRUE(adnet::parseSettings("{}", "empty.json", defaults, &error)) << error;
    EXPECT_TRUE(defaults.banner.answer.fill);
    EXPECT_EQ(defaults.video.placements.size(), 2u);
    EXPECT_EQ(defaults.interstitial.frequencyCap, 0.0) << "no cap unless the file sets one";
    EXPECT_EQ(defaults.video.frequencyCap, 0.0);
}

// The messages locate a fault by its path: "settings" for the top level, the section name below
// it, and a zero-based index inside lists, so the second answer is interstitial.answers[1]. A key
// known in one section is still unknown in another, as "ending" is in banner.
TEST(AdnetSettings, BadInputNamesTheFileTheObjectAndTheField) {
    struct Case {
        const char* text;
        // The start of the expected error and not the whole of it. The truncated JSON case pins
        // only the file name, and the outcomes case stops before the list of accepted values.
        const char* message;
    };
    const Case cases[] = {
        {R"([1, 2])", "my.json: settings: expected an object, got array"},
        {R"({"banners": {}})", "my.json: settings: field \"banners\": unknown field"},
        {R"({"banner": {"loadDelay": "soon"}})", "my.json: banner: field \"loadDelay\": expected seconds"},
        {R"({"banner": {"loadDelay": -1}})", "my.json: banner: field \"loadDelay\": expected seconds"},
        {R"({"banner": {"ending": "closed"}})", "my.json: banner: field \"ending\": unknown field"},
        {R"({"interstitial": {"answers": [{}, {"ending": "later"}]}})",
         "my.json: interstitial.answers[1]: field \"ending\": expected \"closed\" or \"screenDestroyed\""},
        {R"({"interstitial": {"answers": {"fill": true}}})",
         "my.json: interstitial: field \"answers\": expected an array"},
        {R"({"video": {"supported": 1}})", "my.json: video: field \"supported\": expected true or false"},
        {R"({"interstitial": {"frequencyCap": -60}})",
         "my.json: interstitial: field \"frequencyCap\": expected seconds"},
        {R"({"video": {"frequencyCap": "90 s"}})", "my.json: video: field \"frequencyCap\": expected seconds"},
        {R"({"video": {"placements": [{"skippable": true}]}})",
         "my.json: video.placements[0]: field \"name\": missing"},
        {R"({"video": {"placements": [{"name": "a"}, {"name": "a"}]}})",
         "my.json: video.placements[1]: field \"name\": placement \"a\" is listed twice"},
        {R"({"video": {"outcomes": ["won"]}})", "my.json: video: field \"outcomes\": [0] expected"},
        {R"({"video": )", "my.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        adnet::Settings s;
        // A marker set before parsing. A parser that wrote into the caller's settings as it went,
        // or reset them to defaults on failure, would lose it.
        s.video.length = 42.0;
        std::string error;
        EXPECT_FALSE(adnet::parseSettings(c.text, "my.json", s, &error));
        // Searching backwards from position 0 can match only at the very start, so the result is 0
        // when the error begins with the message and npos otherwise.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        EXPECT_EQ(s.video.length, 42.0) << "nothing is changed by a bad file";
    }
    adnet::Settings s;
    std::string error;
    // Loading from a missing folder returns false with an error that holds both the folder and the
    // file name.
    EXPECT_FALSE(adnet::loadSettings("/nonexistent", s, &error));
    EXPECT_NE(error.find("adnet.json"), std::string::npos) << error;
    EXPECT_NE(error.find("/nonexistent"), std::string::npos) << error;
}
