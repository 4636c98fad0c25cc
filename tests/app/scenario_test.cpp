// Scenario expectations and controls against the real game: each holds when
// the game does what it says, and a wrong one fails naming the script line,
// what was expected and what was seen.
#include "harness.h"
#include "register.h"
#include "runtime.h"
#include "scenario.h"

#include "adnet/networks.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Consent accepted, the menu up: the menu music plays and the ads have started.
constexpr const char* kToMenu = "frames 1\nclick Canvas/ConsentScreen/Continue\nframes 2\n";
// A mission started on its own: the player and camera rig are spawned.
constexpr const char* kMissionStarted = "frames 1\n";
// A click sound asked for with a catalogue that lost its clip: a logged fault.
constexpr const char* kFault = "frames 1\nset Catalogue AudioClipsSource GenericButtonClip null\n"
                               "call AudioManager AudioManager PlayBtnSFX \"Catalogue\"\n";

struct ScriptRun {
    int code = -1;
    std::string errors;  // what runScenario printed, log lines included
};

ScriptRun runScript(const std::string& scene, const std::string& script) {
    test::TempDir prefs;
    game::resetRunState();
    adnet::resetNetworks();
    app::Options options;
    options.headless = true;
    options.scene = scene;
    options.script = "case.scenario";  // keeps the log for the log checks
    options.prefsDir = prefs.path().string();
    app::Runtime runtime;
    std::string error;
    EXPECT_TRUE(runtime.start(options, false, &error)) << error;
    app::Scenario parsed;
    EXPECT_TRUE(app::parseScenario(script, "case.scenario", parsed, &error)) << error;
    ScriptRun run;
    testing::internal::CaptureStderr();
    runtime.world().setLockstepLoads(true);
    app::HeadlessFrames frames(runtime.world());
    run.code = app::runScenario(runtime, frames, "case.scenario", parsed.lines);
    run.errors = testing::internal::GetCapturedStderr();
    runtime.world().shutdown();
    adnet::resetNetworks();
    game::resetRunState();
    return run;
}

struct Case {
    const char* name;
    const char* scene;    // empty: the first scene (consent)
    const char* prefix;   // run first
    const char* script;   // its last line is the one under test
    int code;             // 0 met, 1 unmet, 2 a bad command
    const char* message;  // in the failure: expected and seen
};

const Case kCases[] = {
    // Sound: the menu music plays on the audio manager's music source.
    {"playing", "", kToMenu, "expect playing AudioManager/main_menu true", 0, ""},
    {"playing wrong", "", kToMenu, "expect playing AudioManager/main_menu false", 1,
     "expected 'AudioManager/main_menu' playing false, saw true"},
    {"paused", "", kToMenu, "expect paused AudioManager/main_menu false", 0, ""},
    {"paused wrong", "", kToMenu, "expect paused AudioManager/main_menu true", 1, "paused true, saw false"},
    {"audio time", "", kToMenu, "seconds 1\nexpect audio-time AudioManager/main_menu 1 0.05", 0, ""},
    {"audio time wrong", "", kToMenu, "expect audio-time AudioManager/main_menu 5", 1,
     "at 5 s (within 0.050), saw 0.0"},
    {"audio time no source", "", kToMenu, "expect audio-time Canvas 0", 1, "'Canvas' with an AudioSource, saw 0"},
    // A quoted path, a clip argument in call, the N-th source: the sound
    // manager's first source plays the clip, its second does not.
    {"nth source and clip argument", "", kToMenu,
     "click Canvas/StartMenu/MoreGames\ncall \"(singleton) SoundManager\" SoundManager PlayVocal \"audio/grab.ogg\"\n"
     "expect playing \"(singleton) SoundManager#1\" true\nexpect playing \"(singleton) SoundManager#2\" false",
     0, ""},
    {"nth source missing", "", kToMenu,
     "click Canvas/StartMenu/MoreGames\nexpect playing \"(singleton) SoundManager#3\" false", 1,
     "with 3 AudioSources, saw 2"},
    {"clip argument in set", "", kToMenu,
     "set AudioManager/main_menu AudioSource clip \"audio/grab.ogg\"\n"
     "expect field AudioManager/main_menu AudioSource clip \"audio/grab.ogg\"",
     0, ""},
    {"clip argument that is no clip", "", kToMenu, "set AudioManager/main_menu AudioSource clip \"audio/none.wav\"", 2,
     "audio/none.wav"},
    // Enabled flags, with TYPE#N.
    {"enabled", "Mission", kMissionStarted, "expect enabled CameraRig AudioListener true", 0, ""},
    {"enabled wrong", "Mission", kMissionStarted, "expect enabled CameraRig AudioListener false", 1,
     "'CameraRig' AudioListener enabled false, saw true"},
    {"enabled nth missing", "Mission", kMissionStarted, "expect enabled CameraRig AudioListener#2 true", 1,
     "'CameraRig' with 2 of AudioListener, saw 1"},
    {"enabled bad type", "Mission", kMissionStarted, "expect enabled CameraRig Listener true", 2,
     "unknown component type 'Listener'"},
    // World poses: the player stands on mission 0's spawn point, unturned.
    {"position", "Mission", kMissionStarted, "expect position Player 0 0 -22", 0, ""},
    {"position wrong", "Mission", kMissionStarted, "expect position Player 1 2 3 0.5", 1,
     "expected 'Player' at (1.000, 2.000, 3.000), saw (0.000, 0.000, -22.000)"},
    {"rotation as a turn", "Mission", kMissionStarted, "expect rotation Mission0/Level/SpawnPoint 0 390 0", 0, ""},
    {"rotation wrong", "Mission", kMissionStarted, "expect rotation Mission0/Level/SpawnPoint 0 0 0 1", 1,
     "turned (0.000, 0.000, 0.000) degrees, saw (0.000, 30.000, 0.000)"},
    // Data assets.
    {"asset", "Mission", kMissionStarted, "expect asset assets/player_data.json levelUnlocked 1", 0, ""},
    {"asset wrong", "Mission", kMissionStarted, "expect asset assets/player_data.json levelUnlocked 5", 1,
     "expected levelUnlocked = 5, saw 1"},
    {"asset not loaded", "Mission", kMissionStarted, "expect asset assets/other.json levelUnlocked 5", 1,
     "asset 'assets/other.json' loaded, saw not loaded"},
    {"asset bad field", "Mission", kMissionStarted, "expect asset assets/player_data.json level 5", 2,
     "no field 'level'"},
    // The log since the script started or the mark. A click sound from a
    // catalogue without its clip faults, and the fault is logged as an error.
    {"log count", "Mission", kMissionStarted, "expect log-count False 1", 0, ""},
    {"log count wrong", "Mission", kMissionStarted, "expect log-count False 2", 1,
     "expected 2 log lines containing \"False\", saw 1"},
    {"log count since the mark", "Mission", kMissionStarted, "log mark\nexpect log-count False 0", 0, ""},
    {"log order", "Mission", kMissionStarted,
     "press Fire1\nframes 1\nclick Canvas/ObjectivePanel/OK\nexpect log-order False || click", 0, ""},
    {"log order wrong", "Mission", kMissionStarted,
     "press Fire1\nframes 1\nclick Canvas/ObjectivePanel/OK\nexpect log-order click || False", 1,
     "expected \"False\" logged after \"click\", saw it only before"},
    {"log order missing", "Mission", kMissionStarted, "expect log-order False || Nothing like this", 1,
     "saw it not at all"},
    {"log level", "Mission", kFault, "expect log-level error PlayBtnSFX", 0, ""},
    {"log level wrong", "Mission", kFault, "expect log-level info PlayBtnSFX", 1,
     "expected a info line containing \"PlayBtnSFX\", saw it at error"},
    {"no errors", "", kToMenu, "expect no-errors", 0, ""},
    {"no errors wrong", "Mission", kFault, "expect no-errors", 1,
     "expected no error in the log, saw \"AudioManager on 'AudioManager' in operation PlayBtnSFX"},
    {"no errors since the mark", "Mission", kFault, "log mark\nexpect no-errors", 0, ""},
    // Preferences and addresses.
    {"no pref", "", "frames 1\n", "expect no-pref PolicyAgreed", 0, ""},
    {"no pref wrong", "", "frames 1\nclick Canvas/ConsentScreen/Continue\n", "expect no-pref PolicyAgreed", 1,
     "expected no preference PolicyAgreed, saw one"},
    {"urls", "", "frames 1\nclick Canvas/ConsentScreen/Privacy\n", "expect urls 1", 0, ""},
    {"no url wrong", "", "frames 1\nclick Canvas/ConsentScreen/Privacy\n", "expect no-url", 1,
     "expected 0 addresses opened, saw 1, last https://nightjar.example/privacy"},
    // Objects by name, active or not.
    {"count", "Mission", kMissionStarted, "expect count Player 1\nexpect count SpawnPoint 10", 0, ""},
    {"count wrong", "Mission", kMissionStarted, "expect count Player 2", 1, "expected 2 objects named 'Player', saw 1"},
    // The offline ad networks (a development build asks for the placeholder placement).
    {"ad", "", kToMenu, "expect ad banner placement \"YOUR_PLACEMENT_ID\"\nexpect ad video shows 0", 0, ""},
    {"ad wrong", "", kToMenu, "expect ad interstitial requests 7", 1, "expected interstitial requests 7, saw 1"},
    {"ad bad field", "", kToMenu, "expect ad video colour 1", 2, "no field 'colour' for video ads"},
    // Quitting.
    {"quit", "", "frames 1\nclick Canvas/ConsentScreen/Quit\n", "expect quit", 0, ""},
    {"quit wrong", "", "frames 1\n", "expect quit", 1, "expected the game asked to quit, saw not asked"},
    // A quoted label is the label: the consent screen's button is tapped.
    {"quoted tap", "", "frames 2\n", "tap \"Accept and continue\"\nframes 2\nexpect scene MainMenu", 0, ""},
    // Operations take the argument they declare, and only then.
    {"call argument to an operation that takes none", "", kToMenu, "call Menu MenuMaster PlayGame 3", 2,
     "MenuMaster.PlayGame takes no argument, got 3"},
    {"call argument of the wrong kind", "", kToMenu, "call Menu MenuMaster SelectedLevel \"three\"", 2,
     "ARG of MenuMaster.SelectedLevel (int)"},
    {"call without its argument", "", kToMenu, "call Menu MenuMaster SelectedLevel", 2,
     "MenuMaster.SelectedLevel needs an argument (int)"},
    // Controls: their arguments; what they do is in tests/e2e.
    {"restart keeps what was saved", "", "frames 1\nclick Canvas/ConsentScreen/Continue\n",
     "restart\nframes 2\nexpect scene MainMenu\nexpect pref PolicyAgreed 1", 0, ""},
    {"restart forgets what was not", "", "frames 1\nclick Canvas/ConsentScreen/Privacy\n",
     "restart\nframes 2\nexpect scene Consent\nexpect no-url", 0, ""},
};

TEST(ScenarioCommands, HoldWhenTrueAndFailWithLineExpectedAndSeen) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string prefix = c.prefix;
        const std::string script = prefix + c.script + "\n";
        const ScriptRun run = runScript(c.scene, script);
        EXPECT_EQ(run.code, c.code) << run.errors;
        if (c.code == 0) continue;
        // The failure names the last line of the script, by number and text.
        const int lastLine = static_cast<int>(std::count(script.begin(), script.end(), '\n'));
        const std::string lastText = script.substr(script.rfind('\n', script.size() - 2) + 1, std::string::npos);
        const std::string where =
            "case.scenario:" + std::to_string(lastLine) + ": " + lastText.substr(0, lastText.size() - 1);
        EXPECT_NE(run.errors.find(where), std::string::npos) << "want " << where << " in\n" << run.errors;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << "want " << c.message << " in\n" << run.errors;
    }
}

// The README's command table is the runner's own, as --script-help prints it.
TEST(ScenarioCommands, ReadmeTableIsTheCommandTable) {
    std::ifstream in(std::string(NIGHTJAR_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(in) << "no README.md in " << NIGHTJAR_SOURCE_DIR;
    std::string line, table;
    bool inTable = false;
    while (std::getline(in, line)) {
        if (line == "| command | what it does |") inTable = true;
        if (inTable && !line.starts_with("|")) break;
        if (inTable) table += line + "\n";
    }
    EXPECT_EQ(table, app::scenarioCommandTable())
        << "the README's table of scenario commands differs from the runner's: replace it with what\n"
           "  build/test/app/nightjar --script-help\nprints";
}

}  // namespace
