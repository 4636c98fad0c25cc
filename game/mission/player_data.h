#pragma once
// The player data record: the chosen mission and the count of open missions,
// carried from the menu into the mission scene and back. One shared asset for
// the run; every run starts from the values in its file, then PlayerProgress
// puts in the progress kept from earlier runs.
#include "engine/data/registry.h"

#include <cstdint>
#include <string>

struct PlayerData {
    std::int32_t levelChosen = 0;    // mission to play, 0-based
    std::int32_t levelUnlocked = 1;  // open missions, counting mission 0
    // Part of the record's data, and set from its file, but the game keeps
    // these choices in the preference store instead (progress_weaponSkin,
    // progress_character: the selection panels write them, PlayerProgress
    // and the menu read them): nothing reads or writes these two.
    std::int32_t weaponSkinChoosen = 0;
    std::string characeterChoosen;

    static void describe(engine::RecordBuilder<PlayerData>& r) {
        r.field("levelChosen", &PlayerData::levelChosen)
            .field("levelUnlocked", &PlayerData::levelUnlocked)
            .field("weaponSkinChoosen", &PlayerData::weaponSkinChoosen)
            .field("characeterChoosen", &PlayerData::characeterChoosen);
    }
};
