#include "mission/player_progress.h"

#include "engine/services/log.h"
#include "engine/services/preferences.h"
#include "engine/core/world.h"

#include <algorithm>
#include <string>

namespace {
constexpr int kMissions = 10;  // every mission open: the most the count can mean
}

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
    // The stored count is held to what it can mean (the file may have been
    // edited or damaged): from 1 (0 if the record starts there) to all ten
    // missions, so a win can never overflow it and a negative count never
    // keeps missions locked.
    const int lowest = std::clamp(record.levelUnlocked, 0, 1);
    const int stored = prefs.getInt(kProgressLevelUnlocked, record.levelUnlocked);
    record.levelUnlocked = prefs.hasKey(kProgressLevelUnlocked) ? std::clamp(stored, lowest, kMissions) : stored;
    if (record.levelUnlocked != stored)
        world().log().warning(std::string("progress: the stored ") + kProgressLevelUnlocked + " " +
                              std::to_string(stored) + " is outside " + std::to_string(lowest) + " to " +
                              std::to_string(kMissions) + "; read as " + std::to_string(record.levelUnlocked));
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
