/*
 * Runs the menu's selection panels, which turn a click or a stored value into what is shown.
 * Mission buttons open from the unlock count in the player record, while character and weapon skin
 * choices are written to the preferences as they are made. A character is stored by object name
 * and a skin by list index, so reordering the textures changes what a stored skin number means.
 */
#include "menu/selection.h"

#include "mission/player_progress.h"

#include "engine/services/preferences.h"
#include "engine/ui/ui.h"
#include "engine/core/world.h"

void LevelSelectionHandler::describe(engine::TypeBuilder<LevelSelectionHandler>& t) {
    t.field("LockObjs", &LevelSelectionHandler::LockObjs)
        .field("LevelObjs", &LevelSelectionHandler::LevelObjs)
        .field("pData", &LevelSelectionHandler::pData)
        .op("UnlockLevels", &LevelSelectionHandler::UnlockLevels);
}

void LevelSelectionHandler::onStart() {
    // Caps the shared record itself, not a copy, so later readers see the capped count as well. It
    // must happen before UnlockLevels uses the count as its loop bound.
    if (pData->levelUnlocked > 9) pData->levelUnlocked = 9;
    UnlockLevels();
}

void LevelSelectionHandler::UnlockLevels() {
    // Entry 0 is skipped, as mission 0 counts as open from the start. A count of 3 opens entries 1
    // and 2, and a count of 1 opens none. Both lists need at least levelUnlocked entries, or at()
    // throws.
    for (int i = 1; i < pData->levelUnlocked; ++i) {
        const auto at = static_cast<std::size_t>(i);
        LockObjs.at(at)->setActive(false);
        LevelObjs.at(at)->requireComponent<engine::Button>().interactable = true;
    }
}

void CharacterBtn::describe(engine::TypeBuilder<CharacterBtn>& t) {
    t.field("characters", &CharacterBtn::characters)
        .field("playerData", &CharacterBtn::playerData)
        .op("btnClick", &CharacterBtn::btnClick)
        .op("Reset", &CharacterBtn::Reset);
}

void CharacterBtn::onStart() {
    // The choice kept in the store (this run's or an earlier one's); the record
    // itself is never written by a choice.
    const std::string kept =
        world().prefs().getString(kProgressCharacter, playerData ? playerData->characeterChoosen : std::string());
    // Entry 0 is the fallback when no preview has the kept name; if several share it, the last one
    // wins. The list must not be empty, or at() below throws.
    std::size_t shown = 0;
    for (std::size_t i = 0; i < characters.size(); ++i)
        if (characters[i] && characters[i]->name == kept) shown = i;
    Reset();
    characters.at(shown)->setActive(true);
}

void CharacterBtn::btnClick(int i) {
    Reset();
    engine::SceneObject& chosen = *characters.at(static_cast<std::size_t>(i));
    chosen.setActive(true);
    world().prefs().setString(kProgressCharacter, chosen.name);
}

void CharacterBtn::Reset() {
    for (const auto& c : characters) c->setActive(false);
}

void TextureBtn::describe(engine::TypeBuilder<TextureBtn>& t) {
    t.field("weaponsMat", &TextureBtn::weaponsMat)
        .field("textures", &TextureBtn::textures)
        .field("playerData", &TextureBtn::playerData)
        .op("btnClick", &TextureBtn::btnClick);
}

void TextureBtn::btnClick(int i) {
    // at() rejects an index outside the list by throwing, so such an index is not stored by the
    // next line.
    weaponsMat->SetTexture("_BaseMap", textures.at(static_cast<std::size_t>(i)));
    world().prefs().setInt(kProgressWeaponSkin, i);
}

void WeaponRotation::describe(engine::TypeBuilder<WeaponRotation>& t) {
    t.field("rotationSpeed", &WeaponRotation::rotationSpeed).field("y", &WeaponRotation::y);
}

void WeaponRotation::onUpdate() {
    // Scaling by the frame's time keeps the speed independent of the frame rate: at -15 degrees
    // per second, a 0.02 second frame turns the weapon by -0.3 degrees.
    const float degrees = static_cast<float>(world().time().delta) * rotationSpeed;
    object().transform.rotation = object().transform.rotation * glm::angleAxis(glm::radians(degrees), engine::kUp);
}
