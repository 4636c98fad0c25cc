/*
 * Runs the menu's selection panels, each on its own source of truth. Mission locks follow the
 * player record, the character choice is a name in the preferences, and the skin marks follow the
 * texture on the shared weapon material. At start the character and skin panels show the current
 * choice; a click applies a new one, stores it and moves the mark through showOnlyMark. The weapon
 * preview only turns, frame by frame.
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
        .required()
        .op("UnlockLevels", &LevelSelectionHandler::UnlockLevels);
}

void LevelSelectionHandler::onStart() {
    // The cap is written into the record itself: 12 becomes 9, and UnlockLevels then opens entries
    // 1 to 8, so both lists need nine entries.
    if (pData->levelUnlocked > 9) pData->levelUnlocked = 9;
    UnlockLevels();
}

void LevelSelectionHandler::UnlockLevels() {
    // Entry 0 is never touched, and a value of 0 or 1 opens nothing. The loop only unlocks; it
    // never puts a lock back.
    for (int i = 1; i < pData->levelUnlocked; ++i) {
        const auto at = static_cast<std::size_t>(i);
        LockObjs.at(at)->setActive(false);
        LevelObjs.at(at)->requireComponent<engine::Button>().interactable = true;
    }
}

// An index past the end hides every mark, which markWorn uses for no match. Empty entries are
// skipped.
void showOnlyMark(const std::vector<engine::Ref<engine::SceneObject>>& marks, std::size_t chosen) {
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (marks[i]) marks[i]->setActive(i == chosen);
}

void CharacterBtn::describe(engine::TypeBuilder<CharacterBtn>& t) {
    t.field("characters", &CharacterBtn::characters)
        .field("marks", &CharacterBtn::marks)
        .op("btnClick", &CharacterBtn::btnClick)
        .op("Reset", &CharacterBtn::Reset);
}

void CharacterBtn::onStart() {
    // The choice kept in the store (this run's or an earlier one's); nothing
    // kept, or a name no preview has: the first.
    const std::string kept = world().prefs().getString(kProgressCharacter, "");
    std::size_t shown = 0;
    // The search runs to the end, so of two previews with the same name the later one is shown.
    for (std::size_t i = 0; i < characters.size(); ++i)
        if (characters[i] && characters[i]->name == kept) shown = i;
    Reset();
    characters.at(shown)->setActive(true);
    mark(shown);
}

void CharacterBtn::btnClick(int i) {
    Reset();
    // A negative index turns into a huge one, which at() rejects with an exception.
    const auto at = static_cast<std::size_t>(i);
    engine::SceneObject& chosen = *characters.at(at);
    chosen.setActive(true);
    mark(at);
    // Stored by name, so the list may be reordered freely, but renaming a preview object loses a
    // kept choice.
    world().prefs().setString(kProgressCharacter, chosen.name);
}

void CharacterBtn::mark(std::size_t chosen) { showOnlyMark(marks, chosen); }

void CharacterBtn::Reset() {
    for (const auto& c : characters) c->setActive(false);
}

void TextureBtn::describe(engine::TypeBuilder<TextureBtn>& t) {
    t.field("weaponsMat", &TextureBtn::weaponsMat)
        .field("textures", &TextureBtn::textures)
        .field("marks", &TextureBtn::marks)
        .op("btnClick", &TextureBtn::btnClick);
}

void TextureBtn::onStart() { markWorn(); }

void TextureBtn::btnClick(int i) {
    weaponsMat->SetTexture("_BaseMap", textures.at(static_cast<std::size_t>(i)));
    // Stored by position, unlike the character, so reordering the textures changes which skin a
    // kept number means.
    world().prefs().setInt(kProgressWeaponSkin, i);
    markWorn();
}

// The material is the one truth of the skin: whatever put it on (a click, the
// kept choice at start, the material's own file) is what the panel marks.
void TextureBtn::markWorn() {
    if (!weaponsMat) return;
    const std::string worn = weaponsMat->GetTexture("_BaseMap").path();
    // One past the last texture stands for a skin that is not in the list.
    std::size_t chosen = textures.size();
    for (std::size_t i = 0; i < textures.size(); ++i)
        if (textures[i].path() == worn) chosen = i;
    showOnlyMark(marks, chosen);
}

void WeaponRotation::describe(engine::TypeBuilder<WeaponRotation>& t) {
    t.field("rotationSpeed", &WeaponRotation::rotationSpeed).field("y", &WeaponRotation::y);
}

void WeaponRotation::onUpdate() {
    // Scaled by the frame's time, so the speed does not depend on the frame rate: 0.02 s at -15
    // gives -0.3 degrees.
    const float degrees = static_cast<float>(world().time().delta) * rotationSpeed;
    // Multiplying on the right turns the object in its own frame; on the left it would turn about
    // its parent's up axis.
    object().transform.rotation = object().transform.rotation * glm::angleAxis(glm::radians(degrees), engine::kUp);
}
