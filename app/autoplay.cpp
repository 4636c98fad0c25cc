#include "autoplay.h"

#include "mission/enemy_manager.h"
#include "mission/mission_actor.h"
#include "mission/use_btn_enabler.h"
#include "mission/waypoint_trigger.h"
#include "mission_ui/ui_manager.h"

#include "engine/physics/physics.h"
#include "engine/data/registry.h"
#include "engine/core/scheduler.h"
#include "engine/ui/animator.h"
#include "engine/ui/ui.h"
#include "kit/character_motor.h"
#include "kit/health.h"
#include "kit/player_controller.h"
#include "port/memory.h"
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
constexpr float kNoviceOnTarget = 2.0f;    // degrees from where it believes the enemy is: it fires
constexpr double kNoviceForget = 2.5;      // seconds out of view after which an enemy takes a new reaction

// Where the topmost shown, interactable button that calls `op` (with `arg`,
// when given) is drawn; null when none is on screen.
const engine::ScreenRect* buttonFor(const engine::UiLayout& layout, const std::string& op, const int* arg = nullptr) {
    for (auto it = layout.nodes().rbegin(); it != layout.nodes().rend(); ++it) {
        const engine::UiNode& node = *it;
        auto* b = node.object->getComponent<engine::Button>();
        if (!b || !b->interactable || !b->isActiveAndEnabled() || node.rect.w < 1.0f || node.rect.h < 1.0f) continue;
        for (const engine::Binding& binding : b->onClick) {
            if (!binding.op || binding.op->name != op) continue;
            if (arg && (!binding.arg.has_value() || binding.arg.type() != typeid(int) || std::any_cast<int>(binding.arg) != *arg))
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

} // namespace

Autoplay::Autoplay(engine::World& world, Frames& frames, std::ostream& out, int missions, Skill skill, std::uint32_t seed)
    : world_(world), frames_(frames), out_(out), missions_(missions), skill_(skill), rng_(seed) {}

bool Autoplay::tapButtonFor(const std::string& op, const int* arg) {
    PlayerDevices& devices = frames_.devices();
    const engine::ScreenRect* rect = buttonFor(devices.layout(), op, arg);
    if (!rect) return false;
    devices.tap(*rect);
    return true;
}

// --- the fingers on the touch controls ---------------------------------------------

void Autoplay::hold(std::int64_t finger, const engine::ScreenRect* rect, glm::vec2 offset) {
    PlayerDevices& devices = frames_.devices();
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
    shotsSeen_ = fired;
}

void Autoplay::liftFingers() {
    for (std::int64_t f : {kStickFinger, kLookFinger, kFireFinger, kAimFinger}) hold(f, nullptr);
}

bool Autoplay::findControls() {
    const engine::UiLayout& layout = frames_.devices().layout();
    controls_.stick = controlRect<touch::TouchStick>(layout, [](const auto&) { return true; });
    controls_.look = controlRect<touch::TouchLookArea>(layout, [](const auto&) { return true; });
    controls_.fire = controlRect<touch::TouchButton>(layout, [](const touch::TouchButton& b) { return b.button == touch::kFire; });
    controls_.aim = controlRect<touch::TouchButton>(layout, [](const touch::TouchButton& b) { return b.button == touch::kAim; });
    controls_.use = controlRect<touch::UseButton>(layout, [](const auto&) { return true; });
    const touch::TouchStick* stick = nullptr;
    for (const engine::UiNode& node : layout.nodes())
        if (const auto* s = node.object->getComponent<touch::TouchStick>(); s && s->isActiveAndEnabled()) stick = s;
    controls_.stickReach = stick ? stick->radius * layout.scale() : 0.0f;
    return controls_.stick && controls_.look && controls_.fire;
}

// The stick pushed to `move` (x right, y forward; -1..1); released at rest.
void Autoplay::moveStick(glm::vec2 move) {
    if (glm::length(move) < 1e-3f) return hold(kStickFinger, nullptr);
    hold(kStickFinger, controls_.stick, glm::vec2(move.x, -move.y) * controls_.stickReach * 0.95f);
}

// A thumb on the look area dragged by this frame's turn (in look-axis units);
// it lifts and lands again at the middle of the area before it runs off.
void Autoplay::look(glm::vec2 turn, float sensitivity) {
    PlayerDevices& devices = frames_.devices();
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

bool Autoplay::complete() const {
    if (static_cast<int>(results_.size()) == 0) return false;
    int reached = 0;
    for (const auto& r : results_)
        if (r.outcome == "won" || r.attempt == kAttempts) reached = std::max(reached, r.mission + 1);
    return reached >= missions_ && phase_ == Phase::Done;
}

void Autoplay::beforeFrame() {
    const double now = world_.time().unscaledTime;
    const std::string& scene = world_.activeSceneName();
    if (phase_ == Phase::Done) {
        liftFingers();
        finished_ = true;
        return;
    }
    // An ad over everything: its close cross, or its skip control once there.
    PlayerDevices& devices = frames_.devices();
    if (devices.ads().covering()) {
        liftFingers();
        if (const engine::ScreenRect* close = devices.ads().control(AdOverlay::kCloseLabel)) devices.tap(*close);
        else if (const engine::ScreenRect* skip = devices.ads().control(AdOverlay::kSkipLabel)) devices.tap(*skip);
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
    if (!UIManager::Instance || phase_ == Phase::Consent || phase_ == Phase::Menu) return;
    playMission();
}

void Autoplay::playMission() {
    UIManager& screens = *UIManager::Instance;
    const double now = world_.time().unscaledTime;
    PlayerDevices& devices = frames_.devices();
    // The briefing may come up after the fight's first frames (behind the intro).
    const bool briefing = screens.ObjectivePannel && screens.ObjectivePannel->activeInHierarchy();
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
                devices.key("Space", true);
                devices.key("Space", false);
            }
            return;
        }
        if (phase_ == Phase::Fighting) return;
        phase_ = Phase::Fighting;
        missionStart_ = world_.time().time;
        killsAtStart_ = EnemyManager::Instance ? EnemyManager::Instance->EnemiesDead : 0;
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
    if (screens.LevelCompletePannel && screens.LevelCompletePannel->activeSelf()) return finishMission("won");
    if (screens.LevelFailedPannel && screens.LevelFailedPannel->activeSelf()) return finishMission("lost");
    if (world_.time().time - missionStart_ > kMissionTimeout) return finishMission("timed out");
    if (screens.paused()) {  // paused by something else: resume with its button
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

void Autoplay::fight(engine::SceneObject& playerObject, kit::CharacterMotor& motor) {
    engine::SceneObject* player = &playerObject;
    const double now = world_.time().unscaledTime;

    // The nearest living enemy in view comes first, as a player fights what
    // is on screen; with none in view, the nearest one (to go and find).
    engine::SceneObject* enemy = nullptr;
    glm::vec3 aimAt{0.0f};
    bool seen = false;
    float best = 1e9f;
    engine::SceneObject* nearest = nullptr;  // in range or not
    float nearestAt = 1e9f;
    const glm::vec3 eye = motor.eyePosition();
    for (MissionActor* a : world_.findAll<MissionActor>()) {
        engine::SceneObject& o = a->object();
        if (o.tag == "Player" || o.tag == "Companion") continue;
        auto* h = o.getComponent<kit::Health>();
        if (!h || h->isDead()) continue;
        const float d = glm::distance(o.worldPosition(), player->worldPosition());
        if (d < nearestAt) {
            nearestAt = d;
            nearest = &o;
        }
        // The novice keeps to the enemy it fights until that one has been
        // out of view a while; the expert takes whichever is nearest.
        const bool kept = &o == engaged_.get() && (unseenSince_ < 0.0 || world_.time().time - unseenSince_ <= kNoviceForget);
        if (d >= kSightRange || (seen && d >= best && !kept)) continue;
        // Aimed at the middle of the body, standing or crouched; in view when
        // nothing stands between the player's eyes and that point.
        const auto* theirs = o.getComponent<kit::CharacterMotor>();
        const glm::vec3 at = theirs ? theirs->aimPoint() : o.worldPosition() + glm::vec3(0.0f, 1.2f, 0.0f);
        engine::RaycastHit hit;
        const glm::vec3 to = at - eye;
        const bool inView = glm::length(to) > 1e-3f &&
                            world_.part<engine::Physics>().raycast(eye, glm::normalize(to), kSightRange, &hit, player) &&
                            isWithin(hit.object, o);
        if (!inView && (seen || d >= best) && !kept) continue;
        best = d;
        enemy = &o;
        aimAt = at;
        seen = inView;
        if (kept) break;
    }
    if (!enemy || skill_ == Skill::Expert) engaged_ = nullptr;
    // Until it has reacted, the novice goes on with what it was doing.
    if (enemy && skill_ == Skill::Novice && noviceFight(motor, *enemy, aimAt, seen)) return;
    if (enemy && skill_ == Skill::Expert) {
        glm::vec2 move{0.0f};
        steerTo(motor, aimAt, false, &move);
        engine::RaycastHit hit;
        const bool clear = isWithin(motor.lookTarget(80.0f, &hit), *enemy);
        hold(kAimFinger, controls_.aim);  // the tighter spread lands more shots
        hold(kFireFinger, clear ? controls_.fire : nullptr);
        fightShot(motor, clear);
        // Keep moving sideways, as a player does, so the bursts miss more often.
        const double t = world_.time().time;
        move.x = std::fmod(t, 3.0) < 1.5 ? 1.0f : -1.0f;
        if (!clear) move.y = 1.0f;  // behind cover: go round it and close in
        moveStick(move);
        return;
    }
    hold(kFireFinger, nullptr);
    hold(kAimFinger, nullptr);
    // Then the next waypoint of the mission, then its mission object.
    engine::SceneObject* goal = nullptr;
    best = 1e9f;
    for (WaypointTrigger* t : world_.findAll<WaypointTrigger>()) {
        const float d = glm::distance(t->object().worldPosition(), player->worldPosition());
        if (d < best) {
            best = d;
            goal = &t->object();
        }
    }
    EnemyManager* manager = EnemyManager::Instance.get();
    if (!goal && manager && manager->winCondition == 1 && !manager->isMissionComplete && manager->useBtn) {
        goal = &manager->useBtn->object();
        // The USE button shows near the mission object: tap it where it is drawn.
        if (controls_.use && now - phaseTime_ > 1.0) {
            frames_.devices().tap(*controls_.use);
            phaseTime_ = now;
        }
    }
    if (!goal) goal = nearest;  // someone still out there
    glm::vec2 move{0.0f};
    if (goal) steerTo(motor, goal->worldPosition() + glm::vec3(0.0f, 1.2f, 0.0f), true, &move);
    else look({0.0f, 0.0f}, 1.0f);
    moveStick(move);
}

glm::vec2 Autoplay::turnTowards(kit::CharacterMotor& motor, glm::vec3 target, glm::vec2 offset, float maxTurn) {
    const glm::vec3 wanted = target - motor.eyePosition();
    if (glm::length(wanted) < 1e-3f) return {0.0f, 0.0f};
    const glm::vec3 dir = glm::normalize(wanted);
    // The motor's yaw turns forward (+z) towards +x; a positive pitch looks down.
    // The controller raises yaw (turns right) by "Mouse X" and lowers pitch
    // (looks up) by "Mouse Y", times their sensitivity.
    const float wantedYaw = glm::degrees(std::atan2(dir.x, dir.z)) + offset.x;
    const float wantedPitch = -glm::degrees(std::asin(glm::clamp(dir.y, -1.0f, 1.0f))) + offset.y;
    const float yawError = std::remainder(wantedYaw - motor.yaw(), 360.0f);
    const float pitchError = motor.pitch() - wantedPitch;
    auto* controller = motor.object().getComponent<kit::PlayerController>();
    const float perUnit = controller ? std::max(controller->lookSensitivity, 1e-3f) : 1.0f;
    float sensitivity = 0.15f;
    for (const engine::UiNode& node : frames_.devices().layout().nodes())
        if (const auto* area = node.object->getComponent<touch::TouchLookArea>(); area && area->isActiveAndEnabled())
            sensitivity = area->sensitivity;
    look(glm::vec2(glm::clamp(yawError, -maxTurn, maxTurn), glm::clamp(pitchError, -maxTurn, maxTurn)) / perUnit,
         sensitivity);
    return {yawError, pitchError};
}

void Autoplay::steerTo(kit::CharacterMotor& motor, glm::vec3 target, bool walk, glm::vec2* move) {
    if (glm::length(target - motor.eyePosition()) < 1e-3f) return;
    const float yawError = turnTowards(motor, target, {0.0f, 0.0f}, kExpertTurn).x;
    if (walk) walkOn(motor, yawError, move);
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

bool Autoplay::noviceFight(kit::CharacterMotor& motor, engine::SceneObject& enemy, glm::vec3 aimAt, bool seen) {
    const double now = world_.time().time;
    if (engaged_.get() != &enemy) {
        // A new enemy: its first aim at it will land somewhere around it.
        engaged_ = &enemy;
        reactedAt_ = -1.0;
        unseenSince_ = -1.0;
        const float angle = std::uniform_real_distribution<float>(0.0f, 6.2831853f)(rng_);
        const float size = kNoviceFirstError * std::uniform_real_distribution<float>(0.6f, 1.0f)(rng_);
        aimError_ = glm::vec2(std::cos(angle), std::sin(angle)) * size;
    }
    if (seen) {
        if (reactedAt_ < 0.0) reactedAt_ = now + kNoviceReaction;  // it notices the enemy now, acts on it later
        unseenSince_ = -1.0;
    } else if (unseenSince_ < 0.0) {
        unseenSince_ = now;
    } else if (now - unseenSince_ > kNoviceForget) {
        reactedAt_ = -1.0;  // gone from view: seeing it again takes another reaction
    }
    if (reactedAt_ < 0.0 || now < reactedAt_) {
        hold(kFireFinger, nullptr);
        return false;
    }
    // Aiming; the longer it aims, the nearer its aim comes to the enemy.
    hold(kAimFinger, controls_.aim);
    aimError_ *= std::exp(-static_cast<float>(world_.time().delta) / kNoviceSettle);
    const glm::vec2 left = turnTowards(motor, aimAt, aimError_, kNoviceTurn);
    hold(kFireFinger, seen && glm::length(left) < kNoviceOnTarget ? controls_.fire : nullptr);
    fightShot(motor, seen);
    // It stands to shoot; out of view, it walks on towards the enemy.
    glm::vec2 move{0.0f};
    if (!seen) walkOn(motor, left.x, &move);
    moveStick(move);
    return true;
}

void Autoplay::finishMission(const std::string& outcome) {
    liftFingers();
    MissionResult r;
    r.mission = mission_;
    r.outcome = outcome;
    r.gameSeconds = world_.time().time - missionStart_;
    r.kills = EnemyManager::Instance ? EnemyManager::Instance->EnemiesDead - killsAtStart_ : 0;
    r.attempt = attempt_;
    results_.push_back(r);
    phaseTime_ = world_.time().unscaledTime;
    out_ << "mission " << r.mission << ": " << r.outcome << " after " << std::fixed << std::setprecision(1) << r.gameSeconds
         << " s of game time, " << r.kills << " kill" << (r.kills == 1 ? "" : "s") << " (attempt " << r.attempt << ")\n";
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
         << std::setprecision(1) << time << " s of game time; " << (complete() ? "every mission played" : "stopped early")
         << "\n";
}

void printRunFigures(std::ostream& out, long run, engine::World& world) {
    const port::MemoryFigures memory = port::memoryFigures();
    out << "run " << run << ": resident " << std::fixed << std::setprecision(1) << memory.residentMiB << " MiB, peak "
        << memory.peakResidentMiB << " MiB, heap in use " << memory.heapInUseMiB << " MiB, " << world.objects().size()
        << " objects, " << engine::Handled::liveCount() << " objects and components alive, "
        << world.scheduler().liveCount() << " routines\n";
    out.flush();
}

} // namespace app
