#pragma once
// The autoplay demo: a bot that plays the real game as a player on a touch
// screen does: it reads the scene to decide, then taps the buttons and holds
// the touch controls (stick, look area, fire, aim, USE) where they are drawn,
// through PlayerDevices, as a window's touch events come in. It never presses
// a virtual button nor calls into game objects, so a control that is missing,
// hidden or covered makes it fail. It goes through consent and the menu, then
// plays the missions in turn, printing a line per mission and a summary.
//
// In the fight it plays as a person does, by what the screen shows: the
// enemies in view are those whose drawn chest or head the camera sees (rays
// from the camera to their drawn parts); it turns the look by dragging the
// look area until the crosshair lies on one, and fires while the crosshair
// shows red (the aim query's answer). It never reads a hit shape, a health
// or a position the screen does not show: with nothing to fight on screen it
// follows the mission's marker, taps USE where it shows, heads for where the
// last hit came from (the hurt pointer), or turns to look round.
//
// Three skills (--skill). The expert swings onto the nearest enemy at once,
// aims and strafes while it shoots. The novice keeps to the enemy it fights,
// reacts 0.4 s late, its aim first lands several degrees off and closes in
// while it aims, it turns its thumb more slowly and stands still to shoot.
// The thumb plays with two thumbs on a phone: the left on the stick, or on
// AIM while it stands to shoot; the right on the look area or on FIRE, never
// both; its drag swings at a thumb's speed, overshoots and settles, with a tremor. All are
// repeatable: misjudgements come from the bot's own generator, seeded as the
// game is.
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
    // consent, menu, missions, briefing, fight, a shot at a crouched
    // enemy's head (head-shot) if one comes, result, then the next mission's
    // briefing (next-briefing), where the run ends.
    void saveScreens(std::string folder) { shotsFolder_ = std::move(folder); }
    // By mouse and keys rather than touches: WASD walk, the mouse's motion
    // looks, its right button aims and its left fires, E uses, and buttons
    // are clicked. By pad (SDL's virtual one, plugged in at the bot's first
    // frame): the left stick walks, the right one turns the view at the rate
    // the game gives a stick, the left trigger aims and the right one fires,
    // A uses; on the screens it walks the focus ring to a button with the
    // d-pad and presses A, and A closes or skips an ad.
    void playBy(BotDevice device) { device_ = device; }
    // Decides this frame's input and sends it; call before each frame.
    void beforeFrame();
    bool finished() const { return finished_; }
    // Every mission reached an outcome, and the bot did not give up.
    bool complete() const;
    const std::vector<MissionResult>& results() const { return results_; }
    void printSummary() const;

private:
    enum class Phase { Consent, Menu, Briefing, Fighting, Result, Done };
    void decide();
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
    // A tap, or a click in mouse play, at the centre of `rect`.
    void press(const engine::ScreenRect& rect);
    // Mouse play: a key or button held or let go as `down` says, by name.
    void holdKey(const std::string& key, bool down);
    void holdButton(const std::string& button, bool down);
    void shot(const std::string& screen);
    // The fight's screenshot, on a frame in which the player fired at an enemy.
    void fightShot(const kit::CharacterMotor& motor, bool onEnemy);
    bool findControls();
    void moveStick(glm::vec2 move);
    void look(glm::vec2 turn, float sensitivity);
    // Pad play: a button pressed and let go; the right stick pushed to turn
    // the view by `degrees` (right, up) in the coming frame, as far as it can.
    void padTap(const std::string& button);
    void padLook(const kit::CharacterMotor& motor, glm::vec2 degrees);
    // Pad play on a screen: one d-pad step of the focus towards `rect`, or A once the ring is on it.
    void padPress(const engine::ScreenRect& rect);
    void playMission();
    void fight(engine::SceneObject& player, kit::CharacterMotor& motor);
    void steerTo(kit::CharacterMotor& motor, glm::vec3 target, bool walk, glm::vec2* move);
    // The turn (yaw, pitch; degrees) that puts the crosshair on `target`,
    // off by `offset`; turnBy drags the look finger by such a turn.
    glm::vec2 lookError(const kit::CharacterMotor& motor, glm::vec3 target, glm::vec2 offset) const;
    void turnBy(const kit::CharacterMotor& motor, glm::vec2 degrees);
    // Walks on while the look is within 35 degrees of the way (yawError), sliding along what blocks it.
    void walkOn(const kit::CharacterMotor& motor, float yawError, glm::vec2* move);
    // A new enemy to fight: its reaction time starts, the novice's aim error is drawn.
    void meet(engine::SceneObject& enemy);
    // The fight with the engaged enemy (seen: on screen now, else where it
    // was last seen); false while the bot has not yet reacted to it.
    bool personFight(kit::CharacterMotor& motor, bool seen);
    // The thumb's right hand: looking towards `left` (degrees to turn) or firing (`red`).
    void thumbFight(kit::CharacterMotor& motor, glm::vec2 left, bool red);
    void finishMission(const std::string& outcome);
    // Whether the camera shows `enemy` (alive as drawn, on screen, its drawn
    // chest or head not hidden from the camera), and where that part is.
    bool sees(const engine::SceneObject& enemy, const engine::SceneObject& player, glm::vec3& point) const;
    // The crosshair shows red: the aim query says a shot now would hit an enemy.
    bool crosshairOnEnemy() const;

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
    int shotsSeen_ = 0;          // the player's shots fired, as of the last frame
    bool lastBriefing_ = false;  // on to the next mission's briefing only, for its screenshot
    // The enemy it fights, when it acts on it, where and when it last saw
    // it, and how far off the novice's aim is (degrees, yaw and pitch).
    Skill skill_;
    std::mt19937 rng_;
    engine::Ref<engine::SceneObject> engaged_;
    double reactedAt_ = 0.0;
    double lastSeen_ = 0.0;
    glm::vec3 lastSeenAt_{0.0f};
    glm::vec2 aimError_{0.0f};
    // The thumb's: on FIRE or the look area, since when moving between them (-1: not), its swing.
    bool thumbOnFire_ = false;
    double thumbMoving_ = -1.0;
    glm::vec2 thumbSpeed_{0.0f};
    // Searching with nothing on screen: the last hurt seen and where it came from.
    glm::vec3 hurtSeen_{0.0f};
    glm::vec3 searchTo_{0.0f};
    bool searching_ = false;
    double useTapped_ = 0.0;
    std::vector<MissionResult> results_;
    // Mouse play: where the mouse is (fractions of the screen, unbounded
    // while the fight has it), and the keys and buttons held.
    BotDevice device_ = BotDevice::Touch;
    bool mouse() const { return device_ == BotDevice::Mouse; }
    bool pad() const { return device_ == BotDevice::Pad; }
    glm::vec2 mouseAt_{0.5f, 0.5f};
    // Pad play: the focus the last d-pad step left, and whether that step went across (else up or down).
    const engine::Button* padFocusBefore_ = nullptr;
    bool padStepAcross_ = false;
    bool padLooked_ = false;  // the right stick was pushed this frame
    std::vector<std::string> held_;
};

// One line of figures after a run: resident memory (now and peak), live
// objects and components, and running routines.
void printRunFigures(std::ostream& out, long run, engine::World& world);

}  // namespace app
