#pragma once
// Keeps the player's progress across runs of the game: the count of open
// missions, the chosen character and the chosen weapon skin live in the
// preference store. One run-wide component (placed with the audio manager and
// the ad orchestrator in the first scene): on creation it reads the stored
// values into the shared player data record and puts the kept skin on the
// weapon material; every frame after, it writes what changed. Within a run the record behaves as before: it is the record
// that the game reads and writes.
//
// Preference keys:
//   "progress_levelUnlocked"  int     PlayerData::levelUnlocked
//   "progress_character"      string  PlayerData::characeterChoosen
//   "progress_weaponSkin"     int     PlayerData::weaponSkinChoosen
#include "mission/player_data.h"

#include "engine/registry.h"
#include "engine/render_components.h"
#include "engine/scene_object.h"

inline constexpr const char* kProgressLevelUnlocked = "progress_levelUnlocked";
inline constexpr const char* kProgressCharacter = "progress_character";
inline constexpr const char* kProgressWeaponSkin = "progress_weaponSkin";

class PlayerProgress : public engine::Component {
public:
    engine::AssetRef<PlayerData> playerData;
    engine::AssetRef<engine::Material> weaponsMat;             // the skins' material
    std::vector<engine::AssetRef<engine::Sprite>> textures;    // the skins, as the menu offers them

    // The live keeper; a copy arriving with a reloaded first scene removes itself.
    static engine::Ref<PlayerProgress> Instance;

    static void describe(engine::TypeBuilder<PlayerProgress>& t);
    void onCreate() override;
    void onUpdate() override;

private:
    PlayerData saved_;  // what the store holds
};
