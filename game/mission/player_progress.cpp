#include "mission/player_progress.h"

#include "engine/services/preferences.h"
#include "engine/core/world.h"

engine::Ref<PlayerProgress> PlayerProgress::Instance;

void PlayerProgress::describe(engine::TypeBuilder<PlayerProgress>& t) {
    t.field("playerData", &PlayerProgress::playerData)
        .field("weaponsMat", &PlayerProgress::weaponsMat)
        .field("textures", &PlayerProgress::textures);
}

void PlayerProgress::onCreate() {
    if (Instance) {
        world().remove(&object());
        return;
    }
    Instance = this;
    object().markSurviveLoads();
    PlayerData& record = *playerData;
    engine::PreferenceStore& prefs = world().prefs();
    // Nothing stored yet (a first run): the record keeps the values of its file.
    record.levelUnlocked = prefs.getInt(kProgressLevelUnlocked, record.levelUnlocked);
    savedUnlocked_ = record.levelUnlocked;
    // Nothing kept: the material keeps the skin of its file.
    const int skin = prefs.getInt(kProgressWeaponSkin, -1);
    if (weaponsMat && skin >= 0 && static_cast<std::size_t>(skin) < textures.size())
        weaponsMat->SetTexture("_BaseMap", textures[static_cast<std::size_t>(skin)]);
}

void PlayerProgress::onUpdate() {
    const std::int32_t unlocked = playerData->levelUnlocked;
    if (unlocked == savedUnlocked_) return;
    world().prefs().setInt(kProgressLevelUnlocked, unlocked);
    savedUnlocked_ = unlocked;
}
