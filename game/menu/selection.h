#pragma once
// The main menu's selection panels: mission locks, the character preview, the
// weapon skins and the turning weapon preview, and the settings panel.
#include "mission/player_data.h"

#include "engine/render/render_components.h"
#include "engine/core/scene_object.h"

#include <vector>

// Opens the mission buttons 1 to levelUnlocked - 1.
class LevelSelectionHandler : public engine::Component {
public:
    std::vector<engine::Ref<engine::SceneObject>> LockObjs;   // entry i: lock marker over mission i
    std::vector<engine::Ref<engine::SceneObject>> LevelObjs;  // entry i: mission i's button
    engine::AssetRef<PlayerData> pData;

    void UnlockLevels();
    static void describe(engine::TypeBuilder<LevelSelectionHandler>& t);
    void onStart() override;
};

// Shows one character preview at a time. The choice (the preview object's
// name) is kept in the preference store across runs, and the panel opens on
// it; `marks` entry i shows while character i is the chosen one.
class CharacterBtn : public engine::Component {
public:
    std::vector<engine::Ref<engine::SceneObject>> characters;
    std::vector<engine::Ref<engine::SceneObject>> marks;

    void btnClick(int i);
    void Reset();
    static void describe(engine::TypeBuilder<CharacterBtn>& t);
    void onStart() override;

private:
    void mark(std::size_t chosen);
};

// Puts a skin on the shared weapon material: every weapon drawn with it, in
// every scene, shows the skin for the rest of the run. The choice is kept in
// the preference store across runs (PlayerProgress puts it on at start);
// `marks` entry i shows while the material wears skin i.
class TextureBtn : public engine::Component {
public:
    engine::AssetRef<engine::Material> weaponsMat;
    std::vector<engine::AssetRef<engine::Sprite>> textures;
    std::vector<engine::Ref<engine::SceneObject>> marks;

    void btnClick(int i);
    static void describe(engine::TypeBuilder<TextureBtn>& t);
    // Marks the skin the material wears as the panel opens.
    void onStart() override;

private:
    void markWorn();
};

// Shows entry `chosen` of `marks` and hides the others (a list shorter than
// the choices marks what it can).
void showOnlyMark(const std::vector<engine::Ref<engine::SceneObject>>& marks, std::size_t chosen);

// Turns the weapon preview about its own up axis.
class WeaponRotation : public engine::Component {
public:
    float rotationSpeed = -15.0f;  // degrees per second of game time
    float y = 0.0f;                // not read

    static void describe(engine::TypeBuilder<WeaponRotation>& t);
    void onUpdate() override;
};

class SettingsPannelHandler : public engine::Component {};
