#pragma once
// Keeps the player's progress across runs of the game: the count of open
// missions, the chosen character and the chosen weapon skin live in the
// preference store. One run-wide component (placed with the audio manager and
// the ad orchestrator in the first scene): on creation it reads the stored
// count of open missions into the shared player data record and puts the
// kept skin on the weapon material; every frame after, it writes a changed
// count of open missions. The record's character and skin fields are never
// touched: the pickers write a choice to the store themselves, the character
// panel opens on the stored one and the material carries the skin.
//
// Preference keys:
//   "progress_levelUnlocked"  int     PlayerData::levelUnlocked
//   "progress_character"      string  the character picked (its preview object's name)
//   "progress_weaponSkin"     int     the skin picked (an index into `textures`)
#include "mission/player_data.h"

#include "engine/data/registry.h"
#include "engine/render/render_components.h"
#include "engine/core/scene_object.h"

inline constexpr const char* kProgressLevelUnlocked = "progress_levelUnlocked";
inline constexpr const char* kProgressCharacter = "progress_character";
inline constexpr const char* kProgressWeaponSkin = "progress_weaponSkin";

class PlayerProgress : public engine::Component {
public:
    engine::AssetRef<PlayerData> playerData;
    engine::AssetRef<engine::Material> weaponsMat;           // the skins' material
    std::vector<engine::AssetRef<engine::Sprite>> textures;  // the skins, as the menu offers them

    // The live keeper; a copy arriving with a reloaded first scene removes itself.
    static engine::Ref<PlayerProgress> Instance;

    static void describe(engine::TypeBuilder<PlayerProgress>& t);
    void onCreate() override;
    void onUpdate() override;

private:
    std::int32_t savedUnlocked_ = 0;  // the count of open missions the store holds
};
