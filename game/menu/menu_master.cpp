/*
 * Drives the main menu as a set of panels of which the Select methods show one: each calls Reset
 * to hide all six, then turns on its own. Starting a mission takes two calls: SelectedLevel writes
 * the number into the player record and shows the loading panel, and PlayGame starts the routine
 * that loads the scene and fills the bar frame by frame. Meanwhile onUpdate watches the back key
 * and leads from an open panel to the main one.
 */
#include "menu/menu_master.h"

#include "audio/audio_clips_source.h"
#include "audio/audio_manager.h"
#include "audio/sound_manager.h"

#include "engine/services/browser.h"
#include "engine/core/world.h"
#include "touch/virtual_buttons.h"

#include <algorithm>

engine::Ref<MenuMaster> MenuMaster::instance;

// Operations are looked up by these strings, so a renamed one no longer matches the bindings that
// use the old name.
void MenuMaster::describe(engine::TypeBuilder<MenuMaster>& t) {
    t.field("RateUsAndriod", &MenuMaster::RateUsAndriod)
        .field("RateUsiOS", &MenuMaster::RateUsiOS)
        .field("MoreAppAndriod", &MenuMaster::MoreAppAndriod)
        .field("MoreAppiOS", &MenuMaster::MoreAppiOS)
        .field("gameSceneName", &MenuMaster::gameSceneName)
        .field("StartMenu", &MenuMaster::StartMenu)
        .required()
        .field("levelSelectionPanel", &MenuMaster::levelSelectionPanel)
        .required()
        .field("WeaponSkinPanel", &MenuMaster::WeaponSkinPanel)
        .required()
        .field("SettingsPanel", &MenuMaster::SettingsPanel)
        .required()
        .field("loadingPanel", &MenuMaster::loadingPanel)
        .required()
        .field("CharacterPanel", &MenuMaster::CharacterPanel)
        .required()
        .field("playerData", &MenuMaster::playerData)
        .required()
        .field("LoadingBar", &MenuMaster::LoadingBar)
        .required()
        .field("privacyPageAddress", &MenuMaster::privacyPageAddress)
        .op("SelectMainPanel", &MenuMaster::SelectMainPanel)
        .op("SelectCharacterPanel", &MenuMaster::SelectCharacterPanel)
        .op("SelectLevelPanel", &MenuMaster::SelectLevelPanel)
        .op("SelectSkinPanel", &MenuMaster::SelectSkinPanel)
        .op("SelectSettingPanel", &MenuMaster::SelectSettingPanel)
        .op("Reset", &MenuMaster::Reset)
        .op("SelectedLevel", &MenuMaster::SelectedLevel)
        .op("PlayGame", &MenuMaster::PlayGame)
        .op("MoreGamesButtonClick", &MenuMaster::MoreGamesButtonClick)
        .op("RateUsButtonClick", &MenuMaster::RateUsButtonClick)
        .op("Privacy", &MenuMaster::Privacy);
}

void MenuMaster::onCreate() {
    // The first menu created keeps the slot; a later one does not replace it while it is held.
    if (!instance) instance = this;
}

void MenuMaster::onStart() {
    // Both instances are used unchecked, so they must be set before this start runs.
    AudioManager::Instance->PlaySingleBg(AudioClipsSource::Instance->MainMenuClip, 100.0f, true);
}

void MenuMaster::onUpdate() {
    if (!touch::VirtualButtons::BackKeyDown(world())) return;
    // The start panel is not in the list, so back does nothing here when it alone is open.
    for (const auto& panel : {CharacterPanel, levelSelectionPanel, WeaponSkinPanel, SettingsPanel})
        if (panel && panel->activeInHierarchy()) {
            SelectMainPanel();
            return;
        }
}

// Uses all six panels unchecked and so relies on their being marked required in describe.
void MenuMaster::Reset() {
    StartMenu->setActive(false);
    WeaponSkinPanel->setActive(false);
    levelSelectionPanel->setActive(false);
    SettingsPanel->setActive(false);
    loadingPanel->setActive(false);
    CharacterPanel->setActive(false);
}

void MenuMaster::SelectMainPanel() {
    Reset();
    StartMenu->setActive(true);
}

void MenuMaster::SelectCharacterPanel() {
    Reset();
    CharacterPanel->setActive(true);
}

void MenuMaster::SelectLevelPanel() {
    Reset();
    levelSelectionPanel->setActive(true);
}

void MenuMaster::SelectSkinPanel() {
    Reset();
    WeaponSkinPanel->setActive(true);
}

void MenuMaster::SelectSettingPanel() {
    Reset();
    SettingsPanel->setActive(true);
}

void MenuMaster::SelectedLevel(int lvl) {
    playerData->levelChosen = lvl;
    // Shown without a Reset, so the panel the mission was picked from stays active as well.
    loadingPanel->setActive(true);
}

void MenuMaster::PlayGame() { startRoutine("LoadAsychronously", LoadAsychronously(gameSceneName)); }

// A progress of 0.45 fills half the bar; from 0.9 upwards it stays full.
float MenuMaster::loadingFill(float progress) { return std::clamp(progress / 0.9f, 0.0f, 1.0f); }

// The name is taken by value because the routine outlives the call: a reference could dangle after
// the first wait.
engine::Routine MenuMaster::LoadAsychronously(std::string sceneName) {
    const std::shared_ptr<engine::SceneLoad> operation = world().loadSceneAsync(sceneName);
    for (;;) {
        // Tested before the bar is touched, so nothing is drawn to it once the load is done.
        if (operation->isDone()) co_return;
        LoadingBar->fillAmount = loadingFill(operation->progress());
        // Gives the frame back to the engine; without this wait the loop would spin and hold up
        // the game.
        co_await engine::nextFrame();
    }
}

void MenuMaster::MoreGamesButtonClick() {
    // The click sound is optional: with no sound manager the page still opens.
    if (engine::Ref<SoundManager> sound = SoundManager::Instance(world()))
        sound->PlayEffect(AudioClipsSource::Instance->PlayButtonClick);
    world().browser().open(MoreAppAndriod);
}

void MenuMaster::RateUsButtonClick() { world().browser().open(RateUsAndriod); }

void MenuMaster::Privacy() { world().browser().open(privacyPageAddress); }
