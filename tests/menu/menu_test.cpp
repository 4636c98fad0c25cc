// The main menu, its selection panels and the consent gate, on the game's own scenes.
#include "harness.h"

#include "audio/audio_manager.h"
#include "menu/menu_master.h"
#include "menu/privacy_policy_controller.h"
#include "menu/selection.h"

#include "engine/audio/audio_source.h"
#include "engine/render/render_components.h"

#include <gtest/gtest.h>

#include <thread>

using namespace test;

namespace {

// Brings a test to the main menu by the route a run takes: with the policy entry stored as 1 the
// consent gate shows no screen, and two frames later the menu scene is active. The entry has to be
// stored before the scene loads, or the gate would stay on Consent.
struct Menu {
    Harness h;
    explicit Menu(int levelUnlocked = 1) {
        h.prefs().setInt("PolicyAgreed", 1);
        h.loadScene("Consent");  // the audio manager and the ad orchestrator live from here on
        h.step(2);               // the gate goes on to the menu
        // ADD_FAILURE records the failure and carries on; the ASSERT macros return from the
        // function, which a constructor does not allow.
        if (h.world().activeSceneName() != "MainMenu") ADD_FAILURE() << "not in the menu";
        // The record is reached through a menu, so it can be changed only once the first one
        // exists. Loading the menu scene again then lets the level panel start from the new value,
        // which outlasts the scene.
        if (levelUnlocked != 1) {
            data()->levelUnlocked = levelUnlocked;
            h.loadScene("MainMenu");
            h.step();
        }
    }
    // Looks the instance up on each call, so after a scene load it gives the new menu. A reference
    // kept from before the load would point at a destroyed one.
    MenuMaster& menu() { return *MenuMaster::instance; }
    PlayerData* data() { return menu().playerData.get(); }
    bool shown(const std::string& path) { return h.object(path).activeInHierarchy(); }
    // The result follows the order of this list, not the order of showing, so an expectation has
    // to name LevelSelection before Loading. Only each panel's own flag is read, not its parents'.
    std::vector<std::string> visiblePanels() {
        std::vector<std::string> out;
        for (const char* p : {"StartMenu", "LevelSelection", "WeaponSkins", "Settings", "Loading", "Characters"})
            if (h.object(std::string("Canvas/") + p).activeSelf()) out.push_back(p);
        return out;
    }
};

}  // namespace

TEST(MenuNavigation, EachSelectShowsOnePanel) {
    using Panels = std::vector<std::string>;
    // A pointer to member lets one loop call every select method on the same menu.
    struct Case {
        void (MenuMaster::*op)();
        Panels visible;
    };
    const Case cases[] = {
        {&MenuMaster::SelectMainPanel, {"StartMenu"}},       {&MenuMaster::SelectCharacterPanel, {"Characters"}},
        {&MenuMaster::SelectLevelPanel, {"LevelSelection"}}, {&MenuMaster::SelectSkinPanel, {"WeaponSkins"}},
        {&MenuMaster::SelectSettingPanel, {"Settings"}},     {&MenuMaster::Reset, {}},
    };
    Menu m;
    for (const Case& c : cases) {
        // One menu serves all rows, so each operation has to hide both the loading screen added
        // here and the panel left open by the row before.
        m.menu().SelectedLevel(2);  // the loading screen goes too
        (m.menu().*c.op)();
        EXPECT_EQ(m.visiblePanels(), c.visible);
    }
}

TEST(MenuNavigation, SelectedLevelRecordsTheMissionAndAddsTheLoadingScreen) {
    Menu m;
    m.menu().SelectLevelPanel();
    // Choosing a level leaves the level panel open beneath the loading screen, unlike the Select
    // methods, which leave one panel.
    m.menu().SelectedLevel(3);
    EXPECT_EQ(m.data()->levelChosen, 3);
    EXPECT_EQ(m.visiblePanels(), (std::vector<std::string>{"LevelSelection", "Loading"}));
    // Five frames give a load that was requested by mistake time to take effect.
    m.h.step(5);
    EXPECT_EQ(m.h.world().activeSceneName(), "MainMenu");  // nothing loads without PlayGame
}

TEST(MenuNavigation, LoadingBarFillsWithTheProgress) {
    struct Case {
        float progress, fill;
    };
    // The expected values fit progress / 0.9 held between 0 and 1: 0.45 gives 0.5, 1.0 would give
    // 1.11 and is cut to 1, and -1 is raised to 0.
    for (const Case& c : {Case{0.0f, 0.0f}, Case{0.45f, 0.5f}, Case{0.9f, 1.0f}, Case{1.0f, 1.0f}, Case{-1.0f, 0.0f}})
        EXPECT_FLOAT_EQ(MenuMaster::loadingFill(c.progress), c.fill) << c.progress;
}

TEST(MenuNavigation, PlayGameLoadsTheMissionSceneWhileTheBarFills) {
    Menu m;
    engine::Image& bar = *m.menu().LoadingBar;
    // A stale value from before the load. Were it still there when the load began to report less,
    // the recorded fills would drop from 0.25 and the order check at the end would fail.
    bar.fillAmount = 0.25f;
    m.menu().SelectedLevel(0);
    m.menu().PlayGame();
    EXPECT_LE(bar.fillAmount, 1.0f);
    std::vector<float> fills;
    // The sleep gives the load real time as well as frames. After 2000 rounds the loop gives up,
    // so a load that never ends fails on the scene name instead of hanging the test.
    for (int i = 0; i < 2000 && m.h.world().activeSceneName() == "MainMenu"; ++i) {
        // Read before the step, because the bar goes away with the menu scene in the step that
        // switches scenes.
        fills.push_back(bar.fillAmount);
        m.h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(m.h.world().activeSceneName(), "Mission");
    // Equal neighbours count as sorted, so frames without progress pass; only a bar that moves
    // back fails.
    EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
}

TEST(MenuNavigation, LinksOpenTheAndroidAddressesAndOnlyMoreGamesClicks) {
    Menu m;
    auto& sounds = m.h.audio();
    // Sounds are counted from here, so any played on the way to the menu do not matter.
    const std::size_t before = sounds.oneShotCount();
    m.menu().RateUsButtonClick();
    m.menu().Privacy();
    EXPECT_EQ(sounds.oneShotCount(), before);
    m.menu().MoreGamesButtonClick();
    EXPECT_EQ(sounds.oneShotCount(), before + 1);
    EXPECT_EQ(m.h.browser().opened(),
              (std::vector<std::string>{"https://play.example/store/apps/details?id=com.nightjar.game",
                                        "https://nightjar.example/privacy", "https://nightjar.example/more-games"}));
}

TEST(MenuNavigation, ReturningToTheMenuMakesAFreshMenuAndStartsItsMusic) {
    Menu m;
    // A Ref can tell that its object is gone, which a plain pointer could not after the load
    // below.
    engine::Ref<MenuMaster> first = &m.menu();
    // This reference stays good across the load, since the manager outlives the menu scene.
    AudioManager& audio = *AudioManager::Instance;
    EXPECT_EQ(audio.SoundSource->playingClip()->name, "main_menu");
    audio.PlaySingleBg(audio.backgroundMusic, 100.0f, true);  // the mission's music
    m.h.loadScene("MainMenu");
    m.h.step();
    EXPECT_FALSE(first.alive());
    EXPECT_NE(MenuMaster::instance.get(), nullptr);
    EXPECT_EQ(audio.SoundSource->playingClip()->name, "main_menu");
    EXPECT_TRUE(audio.SoundSource->isPlaying());
}

TEST(MenuSelection, UnlocksMissionsByTheCountOfOpenMissions) {
    struct Case {
        int unlocked;
        int open;    // missions 0..open-1 can be pressed
        int stored;  // levelUnlocked after the panel's first activation
    };
    // With 0 unlocked, mission 0 is open all the same and the record keeps its 0. With 12, the
    // record is cut to 9, so missions 0 to 8 are open and mission 9 stays locked.
    for (const Case& c : {Case{0, 1, 0}, Case{1, 1, 1}, Case{4, 4, 4}, Case{12, 9, 9}}) {
        // Each row needs a new menu, since the count is applied at the panel's first activation.
        Menu m(c.unlocked);
        m.menu().SelectLevelPanel();  // shows the panel: its first activation comes with the next frame
        m.h.step();
        EXPECT_EQ(m.data()->levelUnlocked, c.stored) << c.unlocked;
        for (int i = 0; i < 10; ++i) {
            const std::string button = "Canvas/LevelSelection/Mission" + std::to_string(i);
            const bool open = i < c.open;
            EXPECT_EQ(m.h.object(button).requireComponent<engine::Button>().interactable, open)
                << c.unlocked << " " << i;
            EXPECT_EQ(m.h.object(button + "/Lock").activeSelf(), !open) << c.unlocked << " " << i;
        }
    }
}

TEST(MenuSelection, CharacterPreviewShowsOneAtATime) {
    Menu m;
    m.menu().SelectCharacterPanel();
    m.h.step();  // the panel's first activation shows the first preview
    auto shownPreviews = [&] {
        std::vector<std::string> out;
        for (const char* n : {"Ranger", "Scout", "Heavy"})
            if (m.h.object(std::string("Canvas/Characters/Previews/") + n).activeSelf()) out.push_back(n);
        return out;
    };
    // Returns every marked index rather than the first, so an old mark left on beside the new one
    // shows up as a second entry.
    const auto marked = [&](const char* panel, const char* prefix, int count) {
        std::vector<int> out;
        for (int i = 0; i < count; ++i)
            if (m.h.object(std::string("Canvas/") + panel + "/" + prefix + std::to_string(i) + "/Chosen").activeSelf())
                out.push_back(i);
        return out;
    };
    EXPECT_EQ(shownPreviews(), std::vector<std::string>{"Ranger"});
    EXPECT_EQ(marked("Characters", "Pick", 3), std::vector<int>{0});
    m.h.click("Canvas/Characters/Pick2");
    EXPECT_EQ(shownPreviews(), std::vector<std::string>{"Heavy"});
    EXPECT_EQ(marked("Characters", "Pick", 3), std::vector<int>{2}) << "the chosen one marked, no other";
    // Picking the same character twice must not switch it off again.
    m.h.click("Canvas/Characters/Pick2");
    EXPECT_EQ(shownPreviews(), std::vector<std::string>{"Heavy"});
    EXPECT_EQ(m.data()->characeterChoosen, "") << "a choice leaves the record alone";
    EXPECT_EQ(m.h.prefs().getString("progress_character", ""), "Heavy") << "the choice is kept for the next run";
}

TEST(MenuSelection, SkinChangesTheSharedMaterialForTheRestOfTheRun) {
    Menu m;
    m.menu().SelectSkinPanel();
    m.h.step();
    const auto marked = [&] {
        std::vector<int> out;
        for (int i = 0; i < 4; ++i)
            if (m.h.object("Canvas/WeaponSkins/Skin" + std::to_string(i) + "/Chosen").activeSelf()) out.push_back(i);
        return out;
    };
    EXPECT_EQ(marked(), std::vector<int>{0}) << "the skin the material wears";
    m.h.click("Canvas/WeaponSkins/Skin2");
    EXPECT_EQ(marked(), std::vector<int>{2});
    auto& preview = m.h.object("Canvas/WeaponSkins/WeaponPreview").requireComponent<engine::MeshRenderer>();
    EXPECT_EQ(preview.material->GetTexture("_BaseMap").path(), "textures/skin_forest.png");
    // The renderer dies with its scene, so the material's address is kept apart from it to compare
    // after the load.
    engine::Material* material = preview.material.get();
    m.h.loadScene("MainMenu");  // a later scene draws with the same material
    auto& again = m.h.object("Canvas/WeaponSkins/WeaponPreview").requireComponent<engine::MeshRenderer>();
    EXPECT_EQ(again.material.get(), material);
    EXPECT_EQ(again.material->GetTexture("_BaseMap").path(), "textures/skin_forest.png");
    EXPECT_EQ(m.data()->weaponSkinChoosen, 0) << "a choice leaves the record alone";
    // The default -1 is no skin index, so a missing entry cannot pass for a choice.
    EXPECT_EQ(m.h.prefs().getInt("progress_weaponSkin", -1), 2) << "the choice is kept for the next run";
}

TEST(MenuSelection, WeaponPreviewTurnsWithGameTime) {
    Menu m;
    m.menu().SelectSkinPanel();
    engine::SceneObject& weapon = m.h.object("Canvas/WeaponSkins/WeaponPreview");
    m.h.step();
    const glm::quat start = weapon.transform.rotation;
    // At time scale 0, sixty frames must not turn the weapon. The dot product of two equal unit
    // quaternions is 1.
    m.h.world().time().timeScale = 0.0f;
    m.h.step(60);
    EXPECT_NEAR(glm::dot(start, weapon.transform.rotation), 1.0f, 1e-6);
    m.h.world().time().timeScale = 1.0f;
    m.h.step(360, 1.0 / 60.0);  // 6 s at -15 degrees a second: a quarter turn
    // Taking the start rotation out leaves only the turn made since, whatever pose the preview
    // began in.
    const float yaw = engine::toEulerDegrees(glm::inverse(start) * weapon.transform.rotation).y;
    // One frame turns it 15 / 60 = 0.25 degrees, so the tolerance allows for two frames more or
    // less.
    EXPECT_NEAR(yaw, -90.0f, 0.5f);
}

TEST(ConsentGate, StoredValueDecidesWhetherTheScreenShows) {
    struct Case {
        std::optional<int> stored;
        bool skips;
    };
    // Only exactly 1 counts as agreement: other non-zero values show the screen, as does a missing
    // entry.
    for (const Case& c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}, Case{std::nullopt, false}}) {
        Harness h;
        if (c.stored) h.prefs().setInt("PolicyAgreed", *c.stored);
        h.loadScene("Consent");
        h.step(2);
        // An empty optional cannot be read, so 99 marks the row without an entry in the failure
        // message.
        EXPECT_EQ(h.world().activeSceneName(), c.skips ? "MainMenu" : "Consent") << (c.stored ? *c.stored : 99);
    }
}

TEST(ConsentGate, PrivacyAndQuitLeaveTheEntryUnwritten) {
    Harness h;
    h.loadScene("Consent");
    h.step();
    h.click("Canvas/ConsentScreen/Privacy");
    EXPECT_EQ(h.browser().opened(), std::vector<std::string>{"https://nightjar.example/privacy"});
    EXPECT_TRUE(h.object("Canvas/ConsentScreen").activeSelf());
    h.click("Canvas/ConsentScreen/Quit");
    EXPECT_TRUE(h.device().quitRequested);
    // One more frame after the quit request, so that an entry written late would be seen too.
    h.step();
    EXPECT_FALSE(h.prefs().hasKey("PolicyAgreed"));
}

TEST(ConsentGate, ContinueStoresOneHidesTheScreenAndGoesOn) {
    Harness h;
    h.loadScene("Consent");
    h.step();
    h.click("Canvas/ConsentScreen/Continue");
    EXPECT_EQ(h.prefs().getInt("PolicyAgreed"), 1);
    EXPECT_FALSE(h.object("Canvas/ConsentScreen").activeSelf());
    EXPECT_EQ(h.world().activeSceneName(), "Consent");  // the load applies after the click's frame
    h.step();
    EXPECT_EQ(h.world().activeSceneName(), "MainMenu");
}

TEST(MenuScenes, SoundAndMusicTogglesReachTheLiveAudioManagerAfterAReturn) {
    Menu m;
    m.h.loadScene("MainMenu");  // a return from a mission: the menu scene is new, the manager is not
    m.h.step();
    // The flag is static and outlives a harness, so its starting value is read rather than
    // assumed.
    const bool sound = AudioManager::IsSoundOn;
    m.menu().SelectSettingPanel();
    EXPECT_TRUE(m.h.click("Canvas/Settings/Sound"));
    EXPECT_NE(AudioManager::IsSoundOn, sound);
    // The sprite shows the new state: if sound was on before the click, the off picture is
    // expected now.
    EXPECT_EQ(m.h.object("Canvas/Settings/Sound").requireComponent<engine::Image>().sprite.path(),
              sound ? "sprites/sound_off.png" : "sprites/sound_on.png");
    // The second click also puts the static flag back for the tests that run after this one.
    m.h.click("Canvas/Settings/Sound");
    EXPECT_FALSE(m.h.captured().containsSubstring(engine::LogLevel::Error, ""));
}
