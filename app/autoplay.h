#pragma once
// The autoplay demo: a bot that plays the real game as a player on a touch
// screen does: it reads the scene to decide, then taps the buttons and holds
// the touch controls (stick, look area, fire, aim, USE) where they are drawn,
// through PlayerDevices, as a window's touch events come in. It never presses
// a virtual button nor calls into game objects, so a control that is missing,
// hidden or covered makes it fail. It goes through consent and the menu, then
// plays the missions in turn, printing a line per mission and a summary.
//
// Two skills (--skill). Both fight the nearest enemy in view (with none in
// view, the nearest one, to go and find). The expert swings its aim straight
// onto the enemy's chest, fires the moment the screen's centre lies on it and
// strafes while it shoots. The novice plays as a new player does: it keeps to
// the enemy it fights until that one has been out of view a while, it takes
// 0.4 s to react to an enemy coming into view, its aim first lands several
// degrees off and closes in while it keeps aiming, it turns its thumb more
// slowly, and it stands still to shoot. Both are repeatable: the novice's misjudgements come
// from its own generator, seeded as the game is.
#include "frames.h"
#include "options.h"

#include "engine/core/world.h"

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace kit {
class CharacterMotor;
}

namespace app {

struct MissionResult {
    int mission = 0;
    std::string outcome;  // "won", "lost", "timed out", "no touch controls on screen"
    double gameSeconds = 0.0;
    int kills = 0;
    int attempt = 1;
};

class Autoplay {
public:
    Autoplay(engine::World& world, Frames& frames, std::ostream& out, int missions = 10, Skill skill = Skill::Expert,
             std::uint32_t seed = 0);
    // Plays from mission `first` on, starting in the mission scene (loaded
    // with that mission by the caller) rather than at consent and the menu.
    void startAt(int first) {
        mission_ = first;
        phase_ = Phase::Briefing;
    }
    // Saves a screenshot of each screen the bot meets in `folder` (window runs):
    // consent, menu, missions, briefing, fight, result, then the next
    // mission's briefing (next-briefing), where the run ends.
    void saveScreens(std::string folder) { shotsFolder_ = std::move(folder); }
    // Decides this frame's input and sends it; call before each frame.
    void beforeFrame();
    bool finished() const { return finished_; }
    // Every mission reached an outcome, and the bot did not give up.
    bool complete() const;
    const std::vector<MissionResult>& results() const { return results_; }
    void printSummary() const;

private:
    enum class Phase { Consent, Menu, Briefing, Fighting, Result, Done };
    struct Controls {  // where the touch controls are drawn this frame
        const engine::ScreenRect* stick = nullptr;
        const engine::ScreenRect* look = nullptr;
        const engine::ScreenRect* fire = nullptr;
        const engine::ScreenRect* aim = nullptr;
        const engine::ScreenRect* use = nullptr;  // shown near the mission object only
        float stickReach = 0.0f;                  // pixels from the stick's centre to full push
    };
    // Taps the shown button bound to `op` (with `arg`); false when none is on screen.
    bool tapButtonFor(const std::string& op, const int* arg = nullptr);
    // Finger `finger` down on (or moved to) `rect`'s centre plus `offset` pixels; null lifts it.
    void hold(std::int64_t finger, const engine::ScreenRect* rect, glm::vec2 offset = {0.0f, 0.0f});
    void liftFingers();
    void shot(const std::string& screen);
    // The fight's screenshot, on a frame in which the player fired at an enemy.
    void fightShot(const kit::CharacterMotor& motor, bool onEnemy);
    bool findControls();
    void moveStick(glm::vec2 move);
    void look(glm::vec2 turn, float sensitivity);
    void playMission();
    void fight(engine::SceneObject& player, kit::CharacterMotor& motor);
    void steerTo(kit::CharacterMotor& motor, glm::vec3 target, bool walk, glm::vec2* move);
    // Turns the look towards `target`, off by `offset` degrees (yaw, pitch), by
    // at most `maxTurn` degrees a frame; returns the yaw and pitch still to turn.
    glm::vec2 turnTowards(kit::CharacterMotor& motor, glm::vec3 target, glm::vec2 offset, float maxTurn);
    // Walks on while the look is within 35 degrees of the way (yawError), sliding along what blocks it.
    void walkOn(const kit::CharacterMotor& motor, float yawError, glm::vec2* move);
    // The novice's fight with `enemy` (seen: nothing stands between them);
    // false while it has not yet reacted to the enemy.
    bool noviceFight(kit::CharacterMotor& motor, engine::SceneObject& enemy, glm::vec3 aimAt, bool seen);
    void finishMission(const std::string& outcome);

    engine::World& world_;
    Frames& frames_;
    std::ostream& out_;
    int missions_;
    Phase phase_ = Phase::Consent;
    int mission_ = 0;
    int attempt_ = 1;
    double missionStart_ = 0.0;
    double phaseTime_ = 0.0;
    int killsAtStart_ = 0;
    glm::vec3 lastPosition_{0.0f};
    double stuckFor_ = 0.0;
    double unstickUntil_ = 0.0;
    bool finished_ = false;
    Controls controls_;
    std::string shotsFolder_;
    std::vector<std::string> shotsTaken_;
    int shotsSeen_ = 0;  // the player's shots fired, as of the last frame
    bool lastBriefing_ = false;  // on to the next mission's briefing only, for its screenshot
    // The novice's state: the enemy it fights, when it has reacted to it, how
    // far off its aim is (degrees, yaw and pitch), and since when it has not seen it.
    Skill skill_;
    std::mt19937 rng_;
    engine::Ref<engine::SceneObject> engaged_;
    double reactedAt_ = 0.0;
    double unseenSince_ = -1.0;
    glm::vec2 aimError_{0.0f};
    std::vector<MissionResult> results_;
};

// One line of figures after a run: resident memory (now and peak), live
// objects and components, and running routines.
void printRunFigures(std::ostream& out, long run, engine::World& world);

} // namespace app
