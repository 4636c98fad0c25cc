/*
 * Ties each menu component class to the string that names it in scene data.
 */
#include "menu/menu_master.h"
#include "menu/privacy_policy_controller.h"
#include "menu/selection.h"
#include "menu/settings_panel.h"

#include "engine/data/registry.h"

namespace game {

// Scenes refer to these strings, as in a type of "SettingsList", so a string changed here must
// change in the scene data too.
void registerMenuTypes(engine::Registry& registry) {
    registry.component<MenuMaster>("MenuMaster");
    registry.component<LevelSelectionHandler>("LevelSelectionHandler");
    registry.component<CharacterBtn>("CharacterBtn");
    registry.component<TextureBtn>("TextureBtn");
    registry.component<WeaponRotation>("WeaponRotation");
    registry.component<SettingsPannelHandler>("SettingsPannelHandler");
    registry.component<SettingsList>("SettingsList");
    registry.component<SettingRow>("SettingRow");
    registry.component<PrivacyPolicyController>("PrivacyPolicyController");
}

}  // namespace game
