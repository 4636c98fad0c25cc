// The player data record: one shared instance per run, starting from its file.
#include "harness.h"

#include "mission/player_data.h"
#include "mission_ui/objective_handler.h"

#include <gtest/gtest.h>

using namespace test;

namespace {

// Two separate components name the same asset path. Their text reference is null, so the scene
// needs no canvas.
const char* kTwoReaders = R"({"objects": [
  {"name": "A", "components": [{"type": "ObjectiveHandler", "playerdata": "assets/player_data.json", "_text": null}]},
  {"name": "B", "components": [{"type": "ObjectiveHandler", "playerdata": "assets/player_data.json", "_text": null}]}]})";

// Goes through object A of the scene loaded now, so a call after a load reads the new component's
// reference.
PlayerData& shared(Harness& h) { return *h.object("A").getComponent<ObjectiveHandler>()->playerdata; }

}  // namespace

TEST(PlayerDataRecord, EveryReaderHoldsTheSameInstanceAcrossSceneLoads) {
    Harness h;
    h.loadText(kTwoReaders);
    PlayerData& a = shared(h);
    // Addresses are compared, since two copies with equal values would pass a comparison of
    // fields.
    EXPECT_EQ(&a, h.object("B").getComponent<ObjectiveHandler>()->playerdata.get());
    EXPECT_EQ(a.levelChosen, 0);
    EXPECT_EQ(a.levelUnlocked, 1);
    a.levelChosen = 7;
    a.levelUnlocked = 4;
    h.loadText(kTwoReaders);  // the next scene sees what the last one wrote
    EXPECT_EQ(&shared(h), &a);
    EXPECT_EQ(shared(h).levelChosen, 7);
}

TEST(PlayerDataRecord, ANewRunStartsFromTheValuesInTheFile) {
    {
        // The inner scope ends the first run before the next harness is made.
        Harness h;
        h.loadText(kTwoReaders);
        shared(h).levelUnlocked = 9;
    }
    Harness next;
    next.loadText(kTwoReaders);
    EXPECT_EQ(shared(next).levelUnlocked, 1);
}

TEST(PlayerDataRecord, ABrokenAssetFileIsReportedWithItsField) {
    Harness h(nullptr, testDataDir() / "broken_content");
    std::string error;
    EXPECT_FALSE(h.world().loadSceneFromText(
        R"({"objects": [{"name": "A", "components": [{"type": "ObjectiveHandler", "playerdata": "assets/player_data.json"}]}]})",
        "test.json", &error));
    // The message has to name the whole chain: the component's field, the asset file, then the
    // field inside it with the wrong type.
    EXPECT_NE(error.find("field 'playerdata': assets/player_data.json: field 'levelChosen': expected int, got string"),
              std::string::npos)
        << error;
}
