#pragma once
// The player data record: the chosen mission and the count of open missions,
// carried from the menu into the mission scene and back. One shared asset for
// the run; every run starts from the values in its file, then PlayerProgress
// puts in the progress kept from earlier runs.
#include "engine/data/registry.h"

#include <cstdint>
#include <string>

struct PlayerData {
    std::int32_t levelChosen = 0;        // mission to play, 0-based
    std::int32_t levelUnlocked = 1;      // open missions, counting mission 0
    std::int32_t weaponSkinChoosen = 0;  // not read or written by the game
    std::string characeterChoosen;       // not read or written by the game

    static void describe(engine::RecordBuilder<PlayerData>& r) {
        r.field("levelChosen", &PlayerData::levelChosen)
            .field("levelUnlocked", &PlayerData::levelUnlocked)
            .field("weaponSkinChoosen", &PlayerData::weaponSkinChoosen)
            .field("characeterChoosen", &PlayerData::characeterChoosen);
    }
};
