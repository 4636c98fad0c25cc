/*
 * Builds the chosen mission once and later shows its outcome. onStart hands the player record's
 * levelChosen to levelStart, which spawns the player and camera from templates, ties the scene's
 * displays, scope image and sound switches to them, and then activates the level content and its
 * enemy manager. levelComplete and levelFailed both fade out and have UIManager show the matching
 * panel. The steps of levelStart build on each other: the displays need the spawned player, and
 * the camera picks its target while the level's characters are still inactive.
 */
#include "mission/player_behaviour_controller.h"

#include "audio/audio_manager.h"
#include "mission/enemy_manager.h"
#include "mission/mission_actor.h"
#include "mission_ui/ui_manager.h"

#include "kit/camera_controller.h"
#include "kit/character_motor.h"
#include "kit/combat_sounds.h"
#include "kit/health_display.h"
#include "kit/player_controller.h"

#include "engine/ui/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/services/log.h"
#include "engine/render/render_components.h"
#include "engine/core/world.h"

engine::Ref<PlayerBehaviourController> PlayerBehaviourController::instance;

namespace {

// The first character motor on an active object. A player object the set-up
// has just removed is still in the scene this frame: it is passed over, so
// the camera follows the player that stays.
kit::CharacterMotor* firstMotor(const engine::World& world) { return world.findFirstLive<kit::CharacterMotor>(); }

}  // namespace

void PlayerBehaviourController::describe(engine::TypeBuilder<PlayerBehaviourController>& t) {
    t.field("fadeScreen", &PlayerBehaviourController::fadeScreen)
        .field("PlayerHealthBar", &PlayerBehaviourController::PlayerHealthBar)
        .field("EnemyHealthBar", &PlayerBehaviourController::EnemyHealthBar)
        .field("playerObject", &PlayerBehaviourController::playerObject)
        .required()
        .field("playerCamera", &PlayerBehaviourController::playerCamera)
        .required()
        .field("playerData", &PlayerBehaviourController::playerData)
        .required()
        .field("scopeUI", &PlayerBehaviourController::scopeUI)
        .field("levels", &PlayerBehaviourController::levels)
        .field("waitTime", &PlayerBehaviourController::waitTime)
        .op("levelComplete", &PlayerBehaviourController::levelComplete)
        .op("levelFailed", &PlayerBehaviourController::levelFailed);
}

// The first component created keeps the slot: a later one does not replace it while the reference
// holds.
void PlayerBehaviourController::onCreate() {
    if (!instance) instance = this;
}

void PlayerBehaviourController::onStart() { levelStart(playerData->levelChosen); }

void PlayerBehaviourController::fade(const std::string& trigger) {
    fadeScreen->object().requireComponent<engine::Animator>().SetTrigger(trigger);
}

void PlayerBehaviourController::levelStart(int lvl) {
    engine::World& w = world();
    if (engine::SceneObject* leftOver = w.findWithTag("Player")) w.remove(leftOver);
    fade("fadein");

    // The index is checked: at() throws for a mission past the end of the list, and for a negative
    // one too, since -1 cast to size_t becomes the largest value.
    const Levels& entry = levels.at(static_cast<std::size_t>(lvl));
    engine::Template player = playerObject;
    engine::Template camera = playerCamera;
    // The two overrides go together, decided by the player's alone: an entry that sets just
    // cameraOveride still gets the default camera.
    if (!entry.playerOveride) {
        log().info("False");
    } else {
        player = entry.playerOveride;
        camera = entry.cameraOveride;
    }

    const glm::quat identity(1.0f, 0.0f, 0.0f, 0.0f);
    // The spawn point gives the position but not the facing: the player starts unrotated. The
    // camera starts at the origin and gets its target further down.
    _tempplayer = &w.spawn(player, entry.spawnPoint->worldPosition(), identity);
    _tempCamera = &w.spawn(camera, glm::vec3(0.0f), identity);

    PlayerHealthBar->requireComponent<kit::HealthDisplay>().target = _tempplayer;
    EnemyHealthBar->requireComponent<kit::EnemyHealthDisplay>().motor =
        &_tempplayer->requireComponent<kit::CharacterMotor>();
    _tempplayer->requireComponent<kit::PlayerController>().scope = scopeUI;
    // The sound switch is read once, while the rig is being built.
    _tempCamera->requireComponent<engine::AudioListener>().setEnabled(AudioManager::IsSoundOn);
    // The fight's sounds follow the effects switch too.
    if (auto* sounds = _tempCamera->getComponent<kit::CombatSounds>()) sounds->setEnabled(AudioManager::IsSoundOn);
    // Before the level is shown: characters under its root are not candidates.
    _tempCamera->requireComponent<kit::CameraController>().target = firstMotor(w);

    entry.level->setActive(true);
    entry.enemyManagers->setActive(true);
    // The player comes from a template, so its link to this mission's own manager is made here,
    // after spawning.
    _tempplayer->requireComponent<MissionActor>()._enemyManager =
        &entry.enemyManagers->requireComponent<EnemyManager>();
}

void PlayerBehaviourController::levelComplete() {
    fade("fadeout");
    UIManager::Instance->OnLevelCompletePannelShow();
}

void PlayerBehaviourController::levelFailed() {
    fade("fadeout");
    UIManager::Instance->OnLevelFailedPannelShow();
}

engine::Routine PlayerBehaviourController::MainMenu() {
    co_await engine::waitSeconds(waitTime);
    world().loadScene("MainMenu");
}
