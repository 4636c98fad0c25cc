// The bot (what it is and what it may see: autoplay.h). About 750 lines, one
// file because every part acts on the same few members (the fingers held, the
// engaged enemy, the phase) and reads the screen the same way.
//
//   buttonFor, controlRect     finding a control on the drawn screen
//   press ... look             the fingers on the touch controls, the mouse, keys
//   padTap ... padPress        the pad
//   beforeFrame, decide        each frame: which screen, what to do there
//   playMission                a mission's screens: briefing, result, pause
//   fight ... thumbFight       choosing an enemy on screen, aiming, firing
//   sees, lookError, turnBy,   what the camera shows of an enemy, turning and
//     steerTo, walkOn          walking
//   finishMission, printSummary  the record of each mission
#include "autoplay.h"

#include "game_view.h"

#include "engine/physics/physics.h"
#include "engine/data/registry.h"
#include "engine/core/scheduler.h"
#include "engine/ui/animator.h"
#include "engine/ui/ui.h"
#include "engine/render/hud.h"
#include "engine/render/model.h"
#include "engine/render/render_components.h"
#include "kit/aim.h"
#include "kit/character_motor.h"
#include "kit/health.h"
#include "kit/player_controller.h"
#include "port/memory.h"
#include "engine/services/settings.h"
#include "touch/device_input.h"
#include "touch/touch_controls.h"
#include "touch/virtual_buttons.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iomanip>

namespace app {

namespace {

constexpr double kMissionTimeout = 300.0;  // seconds of game time for one attempt
constexpr int kAttempts = 3;

// Fingers the bot uses: one per control it holds; taps take fingers of their own.
constexpr std::int64_t kStickFinger = 1;
constexpr std::int64_t kLookFinger = 2;
constexpr std::int64_t kFireFinger = 3;
constexpr std::int64_t kAimFinger = 4;

constexpr float kSightRange = 45.0f;  // metres: nearer enemies are fought
constexpr float kExpertTurn = 20.0f;  // degrees a frame at most, like a quick thumb

// The novice, as a new player on a touch screen.
constexpr double kNoviceReaction = 0.4;    // seconds from an enemy coming into view to acting on it
constexpr float kNoviceFirstError = 8.0f;  // degrees its first aim at an enemy lands off, at most
constexpr float kNoviceSettle = 0.9f;      // seconds for that error to shrink to a third while it aims
constexpr float kNoviceTurn = 4.0f;        // degrees its thumb turns the look in a frame, at most
constexpr double kForget = 2.5;            // seconds out of view after which an enemy takes a new reaction
constexpr float kLookRound = 60.0f;        // degrees a second it turns to look round when nothing shows

// The thumb, as a person on a phone: the left thumb on the stick, or on AIM
// while it stands to shoot; the right one on the look area or on FIRE, never both.
constexpr double kThumbReaction = 0.35;  // seconds from an enemy coming into view to the first swing
constexpr double kThumbSwitch = 0.12;    // seconds to move the thumb between the look area and FIRE
constexpr float kThumbRate = 1.3f;       // the swing's own frequency (Hz): about 0.4 s to get there
constexpr float kThumbDamping = 0.45f;   // under-damped: it overshoots by about a fifth and comes back
constexpr float kThumbSpeed = 150.0f;    // degrees a second at most
constexpr float kThumbTremor = 0.08f;    // degrees a frame of unsteadiness

// Where the topmost shown, interactable button that calls `op` (with `arg`,
// when given) is drawn; null when none is on screen.
const engine::ScreenRect* buttonFor(const engine::UiLayout& layout, const std::string& op, const int* arg = nullptr) {
    for (auto it = layout.nodes().rbegin(); it != layout.nodes().rend(); ++it) {
        const engine::UiNode& node = *it;
        auto* b = node.object->getComponent<engine::Button>();
        if (!b || !b->interactable || !b->isActiveAndEnabled() || node.rect.w < 1.0f || node.rect.h < 1.0f) continue;
        for (const engine::Binding& binding : b->onClick) {
            if (!binding.op || binding.op->name != op) continue;
            if (arg && (!binding.arg.has_value() || binding.arg.type() != typeid(int) ||
                        std::any_cast<int>(binding.arg) != *arg))
                continue;
            return &node.rect;
        }
    }
    return nullptr;
}

// Where the first shown control of type T (that `fits`) is drawn; null when none is.
template <class T, class F>
const engine::ScreenRect* controlRect(const engine::UiLayout& layout, F&& fits) {
    for (const engine::UiNode& node : layout.nodes()) {
        const T* c = node.object->getComponent<T>();
        if (c && c->isActiveAndEnabled() && fits(*c) && node.rect.w >= 1.0f && node.rect.h >= 1.0f) return &node.rect;
    }
    return nullptr;
}

bool isWithin(const engine::SceneObject* hit, const engine::SceneObject& target) {
    for (const engine::SceneObject* o = hit; o; o = o->parent())
        if (o == &target) return true;
    return false;
}

}  // namespace

Autoplay::Autoplay(engine::World& world, Frames& frames, std::ostream& out, int missions, Skill skill,
                   std::uint32_t seed)
    : world_(world), frames_(frames), out_(out), missions_(missions), skill_(skill), rng_(seed) {}

bool Autoplay::tapButtonFor(const std::string& op, const int* arg) {
    PlayerDevices& devices = frames_.devices();
    const engine::ScreenRect* rect = buttonFor(devices.layout(), op, arg);
    if (!rect) return false;
    press(*rect);
    return true;
}

// --- the fingers on the touch controls ---------------------------------------------

void Autoplay::press(const engine::ScreenRect& rect) {
    PlayerDevices& devices = frames_.devices();
    if (pad()) return padPress(rect);
    if (!mouse()) return devices.tap(rect);
    mouseAt_ = rect.centre() / glm::vec2(devices.screen());
    devices.mouseMove(mouseAt_);
    devices.mouseButton("left", true);
    devices.mouseButton("left", false);
}

void Autoplay::holdKey(const std::string& key, bool down) {
    const auto it = std::find(held_.begin(), held_.end(), key);
    if (down == (it != held_.end())) return;
    if (down) held_.push_back(key);
    else held_.erase(it);
    frames_.devices().key(key, down);
}

void Autoplay::holdButton(const std::string& button, bool down) {
    const std::string name = "mouse " + button;
    const auto it = std::find(held_.begin(), held_.end(), name);
    if (down == (it != held_.end())) return;
    if (down) held_.push_back(name);
    else held_.erase(it);
    frames_.devices().mouseButton(button, down);
}

void Autoplay::hold(std::int64_t finger, const engine::ScreenRect* rect, glm::vec2 offset) {
    PlayerDevices& devices = frames_.devices();
    if (mouse()) {
        // The mouse's buttons for FIRE and AIM; the stick and the look are keys and motion.
        if (finger == kFireFinger) holdButton("left", rect != nullptr);
        if (finger == kAimFinger) holdButton("right", rect != nullptr);
        return;
    }
    if (pad()) {
        // The triggers for FIRE and AIM; the sticks walk and look.
        if (finger == kFireFinger) devices.padAxis("righttrigger", rect ? 1.0f : 0.0f);
        if (finger == kAimFinger) devices.padAxis("lefttrigger", rect ? 1.0f : 0.0f);
        if (finger == kLookFinger && !rect) {
            devices.padAxis("rightx", 0.0f);
            devices.padAxis("righty", 0.0f);
        }
        return;
    }
    const bool down = devices.fingerAt(finger).has_value();
    if (!rect) {
        if (down) devices.touch(PlayerDevices::Touch::Up, finger, *devices.fingerAt(finger));
        return;
    }
    const glm::vec2 at = glm::clamp((rect->centre() + offset) / glm::vec2(devices.screen()), 0.0f, 1.0f);
    devices.touch(down ? PlayerDevices::Touch::Move : PlayerDevices::Touch::Down, finger, at);
}

void Autoplay::shot(const std::string& screen) {
    if (shotsFolder_.empty() || std::find(shotsTaken_.begin(), shotsTaken_.end(), screen) != shotsTaken_.end()) return;
    shotsTaken_.push_back(screen);
    std::error_code made;
    std::filesystem::create_directories(shotsFolder_, made);  // a new folder, as a person naming one expects
    if (made) {
        out_ << "autoplay: cannot make the screenshot folder '" << shotsFolder_ << "': " << made.message() << "\n";
        return;
    }
    std::string error;
    if (!frames_.screenshot(shotsFolder_ + "/" + screen + ".png", &error)) out_ << "autoplay: " << error << "\n";
}

void Autoplay::fightShot(const kit::CharacterMotor& motor, bool onEnemy) {
    // The frame on screen is the one drawn after the last step: with a shot
    // fired in it, its muzzle flash and tracer show. The third shot, so that
    // the fight is on (the crosshair found, the aim settled).
    const auto* controller = motor.object().getComponent<kit::PlayerController>();
    const int fired = controller ? controller->shotsFired() : 0;
    if (onEnemy && fired >= 3 && fired != shotsSeen_) shot("fight");
    // And a shot aimed at a crouched enemy's head (the aim query's part), as it leaves.
    const kit::CharacterMotor* aimed = controller ? controller->aimedEnemy() : nullptr;
    if (onEnemy && fired != shotsSeen_ && aimed && aimed->crouching() && controller->aim().head) shot("head-shot");
    shotsSeen_ = fired;
}

void Autoplay::liftFingers() {
    for (std::int64_t f : {kStickFinger, kLookFinger, kFireFinger, kAimFinger}) hold(f, nullptr);
    for (const char* key : {"W", "A", "S", "D"}) holdKey(key, false);
    if (pad()) moveStick({0.0f, 0.0f});
}

bool Autoplay::findControls() {
    const engine::UiLayout& layout = frames_.devices().layout();
    controls_.stick = controlRect<touch::TouchStick>(layout, [](const auto&) { return true; });
    controls_.look = controlRect<touch::TouchLookArea>(layout, [](const auto&) { return true; });
    controls_.fire =
        controlRect<touch::TouchButton>(layout, [](const touch::TouchButton& b) { return b.button == touch::kFire; });
    controls_.aim =
        controlRect<touch::TouchButton>(layout, [](const touch::TouchButton& b) { return b.button == touch::kAim; });
    controls_.use = controlRect<touch::UseButton>(layout, [](const auto&) { return true; });
    const touch::TouchStick* stick = nullptr;
    for (const engine::UiNode& node : layout.nodes())
        if (const auto* s = node.object->getComponent<touch::TouchStick>(); s && s->isActiveAndEnabled()) stick = s;
    controls_.stickReach = stick ? stick->radius * layout.scale() : 0.0f;
    return controls_.stick && controls_.look && controls_.fire;
}

// The stick pushed to `move` (x right, y forward; -1..1); released at rest.
void Autoplay::moveStick(glm::vec2 move) {
    if (pad()) {
        frames_.devices().padAxis("leftx", move.x);
        frames_.devices().padAxis("lefty", -move.y);  // pushed up walks forward
        return;
    }
    if (mouse()) {
        holdKey("D", move.x > 0.3f);
        holdKey("A", move.x < -0.3f);
        holdKey("W", move.y > 0.3f);
        holdKey("S", move.y < -0.3f);
        return;
    }
    if (glm::length(move) < 1e-3f) return hold(kStickFinger, nullptr);
    // The stick comes to where the thumb lands: land it in the stick's area, then push.
    if (!frames_.devices().fingerAt(kStickFinger)) hold(kStickFinger, controls_.stick);
    hold(kStickFinger, controls_.stick, glm::vec2(move.x, -move.y) * controls_.stickReach * 0.95f);
}

// A thumb on the look area dragged by this frame's turn (in look-axis units);
// it lifts and lands again at the middle of the area before it runs off.
void Autoplay::look(glm::vec2 turn, float sensitivity) {
    PlayerDevices& devices = frames_.devices();
    if (mouse()) {
        // The mouse moved by the turn (look units) over its sensitivity; up the screen looks up.
        const float perPixel = std::max(devices.input().mouseSensitivity, 1e-4f);
        mouseAt_ += glm::vec2(turn.x, -turn.y) / perPixel / glm::vec2(devices.screen());
        if (turn != glm::vec2(0.0f)) devices.mouseMove(mouseAt_);
        return;
    }
    const float scale = devices.layout().scale();
    const glm::vec2 pixels = glm::vec2(turn.x, -turn.y) * scale / std::max(sensitivity, 1e-3f);
    const glm::vec2 home = controls_.look->centre();
    const glm::vec2 size(devices.screen());
    std::optional<glm::vec2> at = devices.fingerAt(kLookFinger);
    if (at) {
        const glm::vec2 next = *at * size + pixels;
        const engine::ScreenRect& r = *controls_.look;
        if (next.x > r.x + 1 && next.x < r.x + r.w - 1 && next.y > r.y + 1 && next.y < r.y + r.h - 1) {
            devices.touch(PlayerDevices::Touch::Move, kLookFinger, next / size);
            return;
        }
        devices.touch(PlayerDevices::Touch::Up, kLookFinger, *at);
    }
    devices.touch(PlayerDevices::Touch::Down, kLookFinger, home / size);
}

// --- the pad -------------------------------------------------------------------------

void Autoplay::padTap(const std::string& button) {
    frames_.devices().padButton(button, true);
    frames_.devices().padButton(button, false);
}

void Autoplay::padLook(const kit::CharacterMotor& motor, glm::vec2 degrees) {
    // The stick is a rate: full push turns padLookSpeed degrees a second
    // (times the player's setting), half as fast while aiming, slower again
    // while the red crosshair rests on an enemy (the aim assist a player
    // feels). The game squares the push past its dead zone: undo both.
    const auto* c = motor.object().getComponent<kit::PlayerController>();
    if (!c) return;
    const float dt = static_cast<float>(world_.time().delta > 0.0 ? world_.time().delta : 1.0 / 60.0);
    const int percent = c->padLookSetting.empty() ? 100 : engine::readSetting(world_.prefs(), c->padLookSetting);
    const bool assisted = crosshairOnEnemy() && (c->aimAssistSetting.empty() ||
                                                 engine::readSetting(world_.prefs(), c->aimAssistSetting) == 1);
    const float full = c->padLookSpeed * static_cast<float>(percent) / 100.0f * dt *
                       (c->aiming() ? c->aimLookFactor : 1.0f) * (assisted ? c->aimAssistSlowdown : 1.0f);
    glm::vec2 rate = degrees / std::max(full, 1e-4f);
    const float length = glm::length(rate);
    if (length > 1.0f) rate /= length;
    glm::vec2 push{0.0f};
    if (length > 1e-4f) {
        const float v = std::sqrt(std::min(length, 1.0f));
        push = rate / std::min(length, 1.0f) * (touch::kPadStickDeadZone + v * (1.0f - touch::kPadStickDeadZone));
    }
    frames_.devices().padAxis("rightx", push.x);
    frames_.devices().padAxis("righty", -push.y);  // pushed up looks up
    padLooked_ = true;
}

void Autoplay::padPress(const engine::ScreenRect& rect) {
    PlayerDevices& devices = frames_.devices();
    const engine::Button* focused = devices.input().pointer().focused();
    const engine::ScreenRect* at = focused ? devices.layout().rectOf(focused->object()) : nullptr;
    if (!at) {
        padTap("dpdown");  // the first press shows the ring
        return;
    }
    if (*at == rect) {
        padTap("a");
        padFocusBefore_ = nullptr;
        return;
    }
    // Towards the button, along the longer way first; a step that did not
    // move the ring goes the other way next.
    const glm::vec2 d = rect.centre() - at->centre();
    bool across = std::abs(d.x) > std::abs(d.y);
    if (focused == padFocusBefore_) across = !padStepAcross_;
    if (across && std::abs(d.x) < 1.0f) across = false;
    if (!across && std::abs(d.y) < 1.0f) across = true;
    padFocusBefore_ = focused;
    padStepAcross_ = across;
    padTap(across ? (d.x > 0 ? "dpright" : "dpleft") : (d.y > 0 ? "dpdown" : "dpup"));
}

bool Autoplay::complete() const {
    if (static_cast<int>(results_.size()) == 0) return false;
    int reached = 0;
    for (const auto& r : results_)
        if (r.outcome == "won" || r.attempt == kAttempts) reached = std::max(reached, r.mission + 1);
    return reached >= missions_ && phase_ == Phase::Done;
}

void Autoplay::beforeFrame() {
    padLooked_ = false;
    decide();
    // A stick left pushed goes on turning: a frame with no turn lets it go.
    if (pad() && !padLooked_ && frames_.devices().padConnected()) {
        frames_.devices().padAxis("rightx", 0.0f);
        frames_.devices().padAxis("righty", 0.0f);
    }
}

void Autoplay::decide() {
    const double now = world_.time().unscaledTime;
    const std::string& scene = world_.activeSceneName();
    if (phase_ == Phase::Done) {
        liftFingers();
        finished_ = true;
        return;
    }
    PlayerDevices& devices = frames_.devices();
    if (pad() && !devices.padConnected()) {
        std::string error;
        if (!devices.padConnect(&error)) {
            out_ << "autoplay: " << error << "\n";
            phase_ = Phase::Done;
            return;
        }
    }
    // An ad over everything: its close cross, or its skip control once there.
    if (devices.ads().covering()) {
        liftFingers();
        if (pad()) {  // A presses the ringed control, when it shows
            if (devices.ads().control(AdOverlay::kCloseLabel) || devices.ads().control(AdOverlay::kSkipLabel))
                padTap("a");
            return;
        }
        if (const engine::ScreenRect* close = devices.ads().control(AdOverlay::kCloseLabel)) press(*close);
        else if (const engine::ScreenRect* skip = devices.ads().control(AdOverlay::kSkipLabel)) press(*skip);
        return;
    }
    // A panel or the screen still fading: a player looks before tapping (and
    // the screenshot shows the screen as it settles).
    for (const engine::PanelFade* fade : world_.findAll<engine::PanelFade>())
        if (fade->isActiveAndEnabled() && fade->opacity() < 1.0f) return;
    for (const engine::Animator* fade : world_.findAll<engine::Animator>())
        if (fade->isActiveAndEnabled() && !fade->state().empty() && fade->stateTime() < engine::kFadeSeconds) return;
    if (scene == "Consent") {
        if (buttonFor(devices.layout(), "OnClickContinueButton")) shot("consent");
        tapButtonFor("OnClickContinueButton");
        return;
    }
    if (scene == "MainMenu") {
        // The mission is loading: one click is enough (unless the menu is back).
        if (phase_ == Phase::Briefing && now - phaseTime_ < 10.0) return;
        if (mission_ >= missions_) {
            phase_ = Phase::Done;
            return;
        }
        // The level panel first, then the mission's own button (open ones only).
        if (buttonFor(devices.layout(), "SelectedLevel", &mission_)) shot("missions");
        else if (buttonFor(devices.layout(), "SelectLevelPanel")) shot("menu");
        if (tapButtonFor("SelectedLevel", &mission_)) {
            phase_ = Phase::Briefing;
            phaseTime_ = now;
        } else {
            tapButtonFor("SelectLevelPanel");
        }
        return;
    }
    // A mission scene still loading, or one left over from before the bot got to the menu.
    if (!game::missionView(world_).inMission || phase_ == Phase::Consent || phase_ == Phase::Menu) return;
    playMission();
}

void Autoplay::playMission() {
    const game::MissionView screens = game::missionView(world_);
    const double now = world_.time().unscaledTime;
    PlayerDevices& devices = frames_.devices();
    // The briefing may come up after the fight's first frames (behind the intro).
    const bool briefing = screens.briefing;
    if (phase_ == Phase::Briefing || (phase_ == Phase::Fighting && briefing)) {
        if (briefing) {
            liftFingers();
            // OK once it shows; before, fire completes the typing.
            if (buttonFor(devices.layout(), "ObjectPannelOKBtnClick")) {
                shot(lastBriefing_ ? "next-briefing" : "briefing");
                if (lastBriefing_) {
                    phase_ = Phase::Done;
                    return;
                }
            }
            if (!tapButtonFor("ObjectPannelOKBtnClick") && now - phaseTime_ > 0.5) {
                phaseTime_ = now;
                if (pad()) {
                    devices.padAxis("righttrigger", 1.0f);
                    devices.padAxis("righttrigger", 0.0f);
                } else {
                    devices.key("Space", true);
                    devices.key("Space", false);
                }
            }
            return;
        }
        if (phase_ == Phase::Fighting) return;
        phase_ = Phase::Fighting;
        missionStart_ = world_.time().time;
        killsAtStart_ = screens.kills;
        return;
    }
    if (phase_ == Phase::Result) {
        if (now - phaseTime_ > 10.0) {  // no way on from this panel
            phase_ = Phase::Done;
            return;
        }
        // After a win the next mission; after a loss another attempt, or on.
        if (results_.back().outcome == "won" || attempt_ > kAttempts) {
            if (buttonFor(devices.layout(), "OnNextLevel")) shot("result");
            if (mission_ >= missions_ && (shotsFolder_.empty() || mission_ >= 10)) {
                phase_ = Phase::Done;
                return;
            }
            lastBriefing_ = mission_ >= missions_;
            if (tapButtonFor("OnNextLevel")) {
                phase_ = Phase::Briefing;
                phaseTime_ = now;
                return;
            }
            if (results_.back().outcome != "won" && tapButtonFor("OnMainMenuButtonClick")) phase_ = Phase::Done;
        } else if (tapButtonFor("OnRestartLevel") || tapButtonFor("RestartLevel")) {
            phase_ = Phase::Briefing;
            phaseTime_ = now;
        }
        return;
    }
    // Fighting.
    if (screens.won) return finishMission("won");
    if (screens.lost) return finishMission("lost");
    if (world_.time().time - missionStart_ > kMissionTimeout) return finishMission("timed out");
    if (screens.paused) {  // paused by something else: resume with its button
        liftFingers();
        tapButtonFor("OnGameResume");
        return;
    }
    engine::SceneObject* player = world_.findWithTag("Player");
    kit::CharacterMotor* motor = player ? player->getComponent<kit::CharacterMotor>() : nullptr;
    if (!motor || !motor->isAlive()) return liftFingers();
    if (!findControls()) {
        liftFingers();
        return finishMission("no touch controls on screen");
    }
    fight(*player, *motor);
}

void Autoplay::fight(engine::SceneObject& player, kit::CharacterMotor& motor) {
    const double now = world_.time().time;

    // What the screen shows: the enemies in view, each where its drawn chest
    // (or head) is. The expert takes the nearest; the others keep to the one
    // they fight while they still see it, or remember where it was for a while.
    engine::SceneObject* enemy = nullptr;
    glm::vec3 aimAt{0.0f};
    float best = 1e9f;
    const engine::Camera* camera = kit::viewCamera(world_);
    const glm::vec3 eye = camera ? camera->object().worldPosition() : motor.eyePosition();
    for (engine::SceneObject* fighter : game::enemyFighters(world_)) {  // a person knows the uniforms
        engine::SceneObject& o = *fighter;
        glm::vec3 at;
        if (!sees(o, player, at)) continue;
        const bool kept = skill_ != Skill::Expert && &o == engaged_.get();
        const float d = kept ? -1.0f : glm::distance(eye, at);
        if (d >= best) continue;
        best = d;
        enemy = &o;
        aimAt = at;
    }
    if (enemy) {
        if (engaged_.get() != enemy) meet(*enemy);
        lastSeenAt_ = aimAt;
        lastSeen_ = now;
    } else if (engaged_ && now - lastSeen_ > kForget) {
        engaged_ = nullptr;  // gone from view a while: seeing it again takes another reaction
    }
    if (engaged_ && personFight(motor, enemy != nullptr)) return;
    hold(kFireFinger, nullptr);
    hold(kAimFinger, nullptr);
    thumbOnFire_ = false;

    // Nothing to fight on screen: where the mission's marker points, tapping
    // USE where it shows; with no marker (only enemies left), towards where
    // the last hit came from, else turning to look round.
    if (controls_.use && world_.time().unscaledTime - useTapped_ > 1.0) {
        if (mouse()) {
            holdKey("E", true);
            holdKey("E", false);
        } else if (pad()) {
            padTap("a");
        } else {
            press(*controls_.use);
        }
        useTapped_ = world_.time().unscaledTime;
    }
    glm::vec2 move{0.0f};
    const engine::TargetMarker* marker = world_.findFirst<engine::TargetMarker>();
    const engine::DamageIndicator* hurt = world_.findFirst<engine::DamageIndicator>();
    if (marker && marker->shown) {
        steerTo(motor, marker->target, true, &move);
    } else if (hurt && hurtSeen_ != hurt->from() && hurt->strength() > 0.0f) {
        hurtSeen_ = hurt->from();
        searchTo_ = hurt->from();
        searching_ = true;
    } else if (searching_) {
        steerTo(motor, searchTo_ + glm::vec3(0.0f, 1.2f, 0.0f), true, &move);
        if (glm::distance(player.worldPosition(), searchTo_) < 3.0f) searching_ = false;
    } else {
        turnBy(motor, {kLookRound / 60.0f, -motor.pitch() * 0.1f});
        if (std::fmod(now, 8.0) < 3.0) walkOn(motor, 0.0f, &move);
    }
    moveStick(move);
}

void Autoplay::meet(engine::SceneObject& enemy) {
    // A new enemy: it is noticed now and acted on a reaction later; the
    // novice's first aim lands somewhere around it.
    engaged_ = &enemy;
    const double reaction = skill_ == Skill::Expert ? 0.0 : skill_ == Skill::Thumb ? kThumbReaction : kNoviceReaction;
    reactedAt_ = world_.time().time + reaction;
    const float angle = std::uniform_real_distribution<float>(0.0f, 6.2831853f)(rng_);
    const float size = kNoviceFirstError * std::uniform_real_distribution<float>(0.6f, 1.0f)(rng_);
    aimError_ = skill_ == Skill::Novice ? glm::vec2(std::cos(angle), std::sin(angle)) * size : glm::vec2(0.0f);
}

bool Autoplay::personFight(kit::CharacterMotor& motor, bool seen) {
    const double now = world_.time().time;
    if (now < reactedAt_) {
        hold(kFireFinger, nullptr);
        return false;  // not yet: it goes on with what it was doing
    }
    glm::vec2 move{0.0f};
    const bool red = crosshairOnEnemy();
    const glm::vec2 left = lookError(motor, lastSeenAt_, aimError_);
    if (skill_ == Skill::Expert) {
        hold(kAimFinger, controls_.aim);  // the tighter spread lands more shots
        turnBy(motor, glm::clamp(left, -kExpertTurn, kExpertTurn));
        hold(kFireFinger, red ? controls_.fire : nullptr);
        // Keep moving sideways, as a player does, so the bursts miss more often.
        move.x = std::fmod(now, 3.0) < 1.5 ? 1.0f : -1.0f;
        if (!seen) move.y = 1.0f;  // behind cover: go round it and close in
    } else if (skill_ == Skill::Novice) {
        // Aiming; the longer it aims, the nearer its aim comes to the enemy.
        hold(kAimFinger, controls_.aim);
        aimError_ *= std::exp(-static_cast<float>(world_.time().delta) / kNoviceSettle);
        turnBy(motor, glm::clamp(left, -kNoviceTurn, kNoviceTurn));
        hold(kFireFinger, seen && red ? controls_.fire : nullptr);
        if (!seen) walkOn(motor, left.x, &move);  // it stands to shoot; out of view it walks on
    } else {
        // The left thumb leaves the stick for AIM while the enemy shows: it stands to shoot.
        hold(kAimFinger, seen ? controls_.aim : nullptr);
        thumbFight(motor, left, seen && red);
        if (!seen) walkOn(motor, left.x, &move);
    }
    fightShot(motor, seen && red);
    moveStick(move);
    return true;
}

void Autoplay::thumbFight(kit::CharacterMotor& motor, glm::vec2 left, bool red) {
    // One right thumb: on the look area, or on FIRE. It fires while the
    // crosshair shows red and goes back to looking when it does not; moving
    // between the two takes a moment with neither held.
    const double now = world_.time().unscaledTime;
    const bool wantFire = red;
    if (wantFire != thumbOnFire_) {
        if (thumbMoving_ < 0.0) {
            thumbMoving_ = now;
            hold(kLookFinger, nullptr);
            hold(kFireFinger, nullptr);
            thumbSpeed_ = glm::vec2(0.0f);
        }
        if (now - thumbMoving_ < kThumbSwitch) return;
        thumbOnFire_ = wantFire;
        thumbMoving_ = -1.0;
    }
    if (thumbOnFire_) {
        hold(kFireFinger, controls_.fire);
        return;
    }
    // The thumb's drag: a quick swing towards the enemy that overshoots and
    // settles (a spring, under-damped), no faster than a thumb moves, with a tremor.
    const float dt = static_cast<float>(world_.time().delta);
    const float w = kThumbRate * 6.2831853f;
    std::normal_distribution<float> tremor(0.0f, kThumbTremor);
    thumbSpeed_ += (left * w * w - thumbSpeed_ * (2.0f * kThumbDamping * w)) * dt;
    const float speed = glm::length(thumbSpeed_);
    if (speed > kThumbSpeed) thumbSpeed_ *= kThumbSpeed / speed;
    turnBy(motor, thumbSpeed_ * dt + glm::vec2(tremor(rng_), tremor(rng_)));
}

bool Autoplay::crosshairOnEnemy() const {
    const engine::Crosshair* c = world_.findFirst<engine::Crosshair>();
    return c && c->shown && c->hostile;
}

bool Autoplay::sees(const engine::SceneObject& enemy, const engine::SceneObject& player, glm::vec3& point) const {
    const auto* motor = enemy.getComponent<kit::CharacterMotor>();
    const engine::RigRenderer* rig = motor ? motor->rig() : nullptr;
    const engine::Model* model = rig ? rig->model.get() : nullptr;
    const engine::Camera* camera = kit::viewCamera(world_);
    if (!model || !camera || rig->dead()) return false;
    const glm::vec2 size(frames_.devices().screen());
    const float aspect = size.y > 0.0f ? size.x / size.y : 1.0f;
    const glm::vec3 from = camera->object().worldPosition();
    const std::vector<glm::mat4>& parts = rig->posedParts();
    for (const char* name : {"torso", "head"}) {
        for (std::size_t i = 0; i < model->parts.size() && i < parts.size(); ++i) {
            if (model->parts[i].name != name) continue;
            const glm::vec3 centre(parts[i] * glm::vec4((model->partLow[i] + model->partHigh[i]) * 0.5f, 1.0f));
            glm::vec2 at;
            if (!camera->toScreen(centre, aspect, at) || at.x < 0.0f || at.x > 1.0f || at.y < 0.0f || at.y > 1.0f)
                continue;
            engine::RaycastHit hit;
            const glm::vec3 to = centre - from;
            if (glm::length(to) > kSightRange + 5.0f) continue;
            if (world_.part<engine::Physics>().raycast(from, to, kSightRange + 5.0f, &hit, &player) &&
                isWithin(hit.object, enemy)) {
                point = centre;
                return true;
            }
        }
    }
    return false;
}

glm::vec2 Autoplay::lookError(const kit::CharacterMotor& motor, glm::vec3 target, glm::vec2 offset) const {
    // The crosshair is the camera's centre: the turn that makes the camera look at the target.
    const engine::Camera* camera = kit::viewCamera(world_);
    const glm::vec3 wanted = target - (camera ? camera->object().worldPosition() : motor.eyePosition());
    if (glm::length(wanted) < 1e-3f) return {0.0f, 0.0f};
    const glm::vec3 dir = glm::normalize(wanted);
    // The motor's yaw turns forward (+z) towards +x; a positive pitch looks down.
    const float wantedYaw = glm::degrees(std::atan2(dir.x, dir.z)) + offset.x;
    const float wantedPitch = -glm::degrees(std::asin(glm::clamp(dir.y, -1.0f, 1.0f))) + offset.y;
    return {std::remainder(wantedYaw - motor.yaw(), 360.0f), motor.pitch() - wantedPitch};
}

void Autoplay::turnBy(const kit::CharacterMotor& motor, glm::vec2 degrees) {
    // The controller raises yaw (turns right) by "Mouse X" and lowers pitch
    // (looks up) by "Mouse Y", times their sensitivity.
    auto* controller = motor.object().getComponent<kit::PlayerController>();
    const float perUnit = controller ? std::max(controller->lookSensitivity, 1e-3f) : 1.0f;
    if (pad()) return padLook(motor, degrees);
    float sensitivity = 0.15f;
    for (const engine::UiNode& node : frames_.devices().layout().nodes())
        if (const auto* area = node.object->getComponent<touch::TouchLookArea>(); area && area->isActiveAndEnabled())
            sensitivity = area->sensitivity;
    look(degrees / perUnit, sensitivity);
}

void Autoplay::steerTo(kit::CharacterMotor& motor, glm::vec3 target, bool walk, glm::vec2* move) {
    const glm::vec2 left = lookError(motor, target, {0.0f, 0.0f});
    turnBy(motor, glm::clamp(left, -kExpertTurn, kExpertTurn));
    if (walk) walkOn(motor, left.x, move);
}

void Autoplay::walkOn(const kit::CharacterMotor& motor, float yawError, glm::vec2* move) {
    const double now = world_.time().time;
    const glm::vec3 position = motor.object().worldPosition();
    if (glm::distance(position, lastPosition_) < 0.01f) stuckFor_ += world_.time().delta;
    else stuckFor_ = 0.0;
    lastPosition_ = position;
    if (stuckFor_ > 1.0) {
        unstickUntil_ = now + 0.8;
        stuckFor_ = 0.0;
    }
    if (now < unstickUntil_) {
        *move = {1.0f, -0.3f};  // slide along what blocks the way
        return;
    }
    if (std::abs(yawError) < 35.0f) move->y = 1.0f;
}

void Autoplay::finishMission(const std::string& outcome) {
    liftFingers();
    MissionResult r;
    r.mission = mission_;
    r.outcome = outcome;
    r.gameSeconds = world_.time().time - missionStart_;
    r.kills = game::missionView(world_).kills - killsAtStart_;
    r.attempt = attempt_;
    results_.push_back(r);
    phaseTime_ = world_.time().unscaledTime;
    out_ << "mission " << r.mission << ": " << r.outcome << " after " << std::fixed << std::setprecision(1)
         << r.gameSeconds << " s of game time, " << r.kills << " kill" << (r.kills == 1 ? "" : "s") << " (attempt "
         << r.attempt << ")\n";
    out_.flush();
    if (outcome == "won") {
        ++mission_;
        attempt_ = 1;
    } else if (outcome != "lost") {
        phase_ = Phase::Done;
        return;
    } else {
        ++attempt_;
        if (attempt_ > kAttempts) {
            phase_ = Phase::Done;  // the next mission stays locked: the run ends here
            return;
        }
    }
    phase_ = Phase::Result;
}

void Autoplay::printSummary() const {
    int won = 0, lost = 0;
    double time = 0.0;
    int kills = 0;
    for (const auto& r : results_) {
        (r.outcome == "won" ? won : lost) += 1;
        time += r.gameSeconds;
        kills += r.kills;
    }
    out_ << "autoplay: " << won << " missions won, " << lost << " attempts lost, " << kills << " kills, " << std::fixed
         << std::setprecision(1) << time << " s of game time; "
         << (complete() ? "every mission played" : "stopped early") << "\n";
}

void printRunFigures(std::ostream& out, long run, engine::World& world) {
    const port::MemoryFigures memory = port::memoryFigures();
    out << "run " << run << ": resident " << std::fixed << std::setprecision(1) << memory.residentMiB << " MiB, peak "
        << memory.peakResidentMiB << " MiB, heap in use " << memory.heapInUseMiB << " MiB, " << world.objects().size()
        << " objects, " << engine::Handled::liveCount() << " objects and components alive, "
        << world.scheduler().liveCount() << " routines\n";
    out.flush();
}

}  // namespace app
