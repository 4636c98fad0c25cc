#pragma once
// The mission scene's set-up and outcome. At first activation it builds the
// chosen mission: the player and camera rig, the on-screen displays, the
// level content and its enemy manager. The enemy manager reports the outcome
// here; each one fades the screen out and hands over to the mission screens.
#include "mission/levels.h"
#include "mission/player_data.h"

#include "engine/ui/image.h"
#include "engine/data/registry.h"
#include "engine/core/scene_object.h"

#include <vector>

class PlayerBehaviourController : public engine::Component {
public:
    // The live set-up component; the enemy manager reaches the outcome here.
    static engine::Ref<PlayerBehaviourController> instance;

    engine::Ref<engine::Image> fadeScreen;  // its object carries the fade animator
    engine::Ref<engine::SceneObject> PlayerHealthBar;
    engine::Ref<engine::SceneObject> EnemyHealthBar;
    engine::Template playerObject;
    engine::Template playerCamera;
    engine::AssetRef<PlayerData> playerData;
    engine::Ref<engine::Image> scopeUI;
    std::vector<Levels> levels;  // entry i is mission i
    float waitTime = 0.0f;       // delay of MainMenu

    void levelComplete();
    void levelFailed();

    // The player and camera rig the set-up spawned (tests and tools).
    engine::SceneObject* spawnedPlayer() const { return _tempplayer.get(); }
    engine::SceneObject* spawnedCamera() const { return _tempCamera.get(); }

    static void describe(engine::TypeBuilder<PlayerBehaviourController>& t);

    void onCreate() override;
    void onStart() override;

private:
    void levelStart(int lvl);
    engine::Routine MainMenu();
    void fade(const std::string& trigger);

    engine::Ref<engine::SceneObject> _tempplayer;
    engine::Ref<engine::SceneObject> _tempCamera;
};
