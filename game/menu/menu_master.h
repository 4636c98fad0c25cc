#pragma once
// The main menu: switches its six panels, records the chosen mission, loads
// the mission scene behind a filling loading bar, starts the menu music and
// opens the store, more-games and privacy pages.
#include "mission/player_data.h"

#include "engine/ui/image.h"
#include "engine/core/scene_object.h"

#include <string>

class MenuMaster : public engine::Component {
public:
    static engine::Ref<MenuMaster> instance;

    // Rate US Links.
    std::string RateUsAndriod;
    std::string RateUsiOS;  // not opened: the same link serves every platform
    // MoreApp Links.
    std::string MoreAppAndriod;
    std::string MoreAppiOS;  // not opened
    std::string gameSceneName;
    engine::Ref<engine::SceneObject> StartMenu;
    engine::Ref<engine::SceneObject> levelSelectionPanel;
    engine::Ref<engine::SceneObject> WeaponSkinPanel;
    engine::Ref<engine::SceneObject> SettingsPanel;
    engine::Ref<engine::SceneObject> loadingPanel;
    engine::Ref<engine::SceneObject> CharacterPanel;
    engine::AssetRef<PlayerData> playerData;
    // Loading UI Elements.
    engine::Ref<engine::Image> LoadingBar;
    // The privacy-policy page that Privacy opens: a setting of the menu.
    std::string privacyPageAddress = "https://nightjar.example/privacy";

    void SelectMainPanel();
    void SelectCharacterPanel();
    void SelectLevelPanel();
    void SelectSkinPanel();
    void SelectSettingPanel();
    void Reset();
    void SelectedLevel(int lvl);
    void PlayGame();
    engine::Routine LoadAsychronously(std::string sceneName);
    void MoreGamesButtonClick();
    void RateUsButtonClick();
    void Privacy();

    // The loading bar's fill for a load progress: progress / 0.9, within 0..1.
    static float loadingFill(float progress);

    static void describe(engine::TypeBuilder<MenuMaster>& t);
    void onCreate() override;
    void onStart() override;
    // The back key (a phone's, the browser's back button) on a panel opened
    // from the main one closes it, as its own Back button does.
    void onUpdate() override;
};
