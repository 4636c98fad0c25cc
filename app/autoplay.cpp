#include "autoplay.h"

#include "mission/enemy_manager.h"
#include "mission/mission_actor.h"
#include "mission/use_btn_enabler.h"
#include "mission/waypoint_trigger.h"
#include "mission_ui/ui_manager.h"

#include "engine/physics.h"
#include "engine/registry.h"
#include "engine/scheduler.h"
#include "engine/ui.h"
#include "kit/character_motor.h"
#include "kit/health.h"
#include "kit/player_controller.h"

#include <cmath>
#include <cstdio>

#include <malloc.h>
#include <algorithm>
#include <unistd.h>
#include <iomanip>

namespace app {

namespace {

constexpr double kMissionTimeout = 300.0;  // seconds of game time for one attempt
constexpr int kAttempts = 3;

// The first active, interactable button that calls `op` (with `arg`, when given).
engine::Button* buttonFor(engine::World& world, const std::string& op, const int* arg = nullptr) {
    for (engine::Button* b : world.findAll<engine::Button>()) {
        if (!b->interactable || !b->isActiveAndEnabled()) continue;
        for (const engine::Binding& binding : b->onClick) {
            if (!binding.op || binding.op->name != op) continue;
            if (arg && (!binding.arg.has_value() || binding.arg.type() != typeid(int) || std::any_cast<int>(binding.arg) != *arg))
                continue;
            return b;
        }
    }
    return nullptr;
}

bool isWithin(const engine::SceneObject* hit, const engine::SceneObject& target) {
    for (const engine::SceneObject* o = hit; o; o = o->parent())
        if (o == &target) return true;
    return false;
}

} // namespace

Autoplay::Autoplay(engine::World& world, std::ostream& out, int missions) : world_(world), out_(out), missions_(missions) {}

bool Autoplay::clickIfClickable(const std::string& op) {
    if (engine::Button* b = buttonFor(world_, op)) return b->click();
    return false;
}

bool Autoplay::complete() const {
    if (static_cast<int>(results_.size()) == 0) return false;
    int reached = 0;
    for (const auto& r : results_)
        if (r.outcome == "won" || r.attempt == kAttempts) reached = std::max(reached, r.mission + 1);
    return reached >= missions_ && phase_ == Phase::Done;
}

int Autoplay::enemiesAlive() const {
    int alive = 0;
    for (MissionActor* a : world_.findAll<MissionActor>())
        if (a->object().tag != "Player" && a->object().tag != "Companion")
            if (auto* h = a->object().getComponent<kit::Health>(); h && !h->isDead()) ++alive;
    return alive;
}

void Autoplay::beforeFrame() {
    engine::Input& input = world_.input();
    const double now = world_.time().unscaledTime;
    const std::string& scene = world_.activeSceneName();
    input.setAxis("Horizontal", 0.0f);
    input.setAxis("Vertical", 0.0f);
    input.setAxis("Mouse X", 0.0f);
    input.setAxis("Mouse Y", 0.0f);
    if (phase_ == Phase::Done) {
        finished_ = true;
        return;
    }
    if (scene == "Consent") {
        clickIfClickable("OnClickContinueButton");
        return;
    }
    if (scene == "MainMenu") {
        if (phase_ == Phase::Briefing) return;  // the mission is loading: one click is enough
        if (mission_ >= missions_) {
            phase_ = Phase::Done;
            return;
        }
        // The level panel first, then the mission's own button (open ones only).
        clickIfClickable("SelectLevelPanel");
        if (engine::Button* b = buttonFor(world_, "SelectedLevel", &mission_)) {
            b->click();
            phase_ = Phase::Briefing;
            phaseTime_ = now;
        }
        return;
    }
    // A mission scene still loading, or one left over from before the bot got to the menu.
    if (!UIManager::Instance || phase_ == Phase::Consent || phase_ == Phase::Menu) return;
    playMission();
}

void Autoplay::playMission() {
    engine::Input& input = world_.input();
    UIManager& screens = *UIManager::Instance;
    const double now = world_.time().unscaledTime;
    if (phase_ == Phase::Briefing) {
        if (screens.ObjectivePannel && screens.ObjectivePannel->activeInHierarchy()) {
            if (!clickIfClickable("ObjectPannelOKBtnClick")) input.press("Fire1");  // completes the typing
            return;
        }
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
            if (mission_ >= missions_) {
                phase_ = Phase::Done;
                return;
            }
            if (clickIfClickable("OnNextLevel")) {
                phase_ = Phase::Briefing;
                return;
            }
            if (results_.back().outcome != "won" && clickIfClickable("OnMainMenuButtonClick")) phase_ = Phase::Done;
        } else if (clickIfClickable("OnRestartLevel") || clickIfClickable("RestartLevel")) {
            phase_ = Phase::Briefing;
        }
        return;
    }
    // Fighting.
    if (screens.LevelCompletePannel && screens.LevelCompletePannel->activeSelf()) return finishMission("won");
    if (screens.LevelFailedPannel && screens.LevelFailedPannel->activeSelf()) return finishMission("lost");
    if (world_.time().time - missionStart_ > kMissionTimeout) return finishMission("timed out");
    if (screens.paused()) {  // paused by something else: resume with the back key
        input.press("Escape");
        return;
    }
    engine::SceneObject* player = world_.findWithTag("Player");
    kit::CharacterMotor* motor = player ? player->getComponent<kit::CharacterMotor>() : nullptr;
    if (!motor || !motor->isAlive()) return;

    // The nearest living enemy in sight range comes first.
    engine::SceneObject* enemy = nullptr;
    float best = 1e9f;
    for (MissionActor* a : world_.findAll<MissionActor>()) {
        engine::SceneObject& o = a->object();
        if (o.tag == "Player" || o.tag == "Companion") continue;
        auto* h = o.getComponent<kit::Health>();
        if (!h || h->isDead()) continue;
        const float d = glm::distance(o.worldPosition(), player->worldPosition());
        if (d < best) {
            best = d;
            enemy = &o;
        }
    }
    if (enemy && best < 45.0f) {
        const glm::vec3 aimAt = enemy->worldPosition() + glm::vec3(0.0f, 1.2f, 0.0f);
        steerTo(*motor, aimAt, false);
        engine::RaycastHit hit;
        engine::SceneObject* seen = motor->lookTarget(80.0f, &hit);
        const bool clear = isWithin(seen, *enemy);
        input.setHeld("Aim", true);  // the tighter spread lands more shots
        input.setHeld("Fire1", clear);
        // Keep moving sideways, as a player does, so the bursts miss more often.
        const double t = world_.time().time;
        input.setAxis("Horizontal", std::fmod(t, 3.0) < 1.5 ? 1.0f : -1.0f);
        if (!clear) input.setAxis("Vertical", 1.0f);  // behind cover: go round it and close in
        return;
    }
    input.setHeld("Fire1", false);
    input.setHeld("Aim", false);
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
        useBtnEnabler& use = *manager->useBtn;
        goal = &use.object();
        if (use.useBtn && use.useBtn->activeInHierarchy() && now - phaseTime_ > 1.0) {
            input.press("Use");
            phaseTime_ = now;
        }
    }
    if (!goal && enemy) goal = enemy;  // someone still out there
    if (goal) steerTo(*motor, goal->worldPosition() + glm::vec3(0.0f, 1.2f, 0.0f), true);
}

void Autoplay::steerTo(kit::CharacterMotor& motor, glm::vec3 target, bool walk) {
    engine::Input& input = world_.input();
    const glm::vec3 wanted = target - motor.eyePosition();
    if (glm::length(wanted) < 1e-3f) return;
    const glm::vec3 dir = glm::normalize(wanted);
    // The motor's yaw turns forward (+z) towards +x; a positive pitch looks down.
    // The controller raises yaw (turns right) by "Mouse X" and lowers pitch
    // (looks up) by "Mouse Y", times their sensitivity.
    const float wantedYaw = glm::degrees(std::atan2(dir.x, dir.z));
    const float wantedPitch = -glm::degrees(std::asin(glm::clamp(dir.y, -1.0f, 1.0f)));
    const float yawError = std::remainder(wantedYaw - motor.yaw(), 360.0f);
    auto* controller = motor.object().getComponent<kit::PlayerController>();
    const float perUnit = controller ? std::max(controller->lookSensitivity, 1e-3f) : 1.0f;
    const std::string lookX = controller ? controller->lookAxisX : "Mouse X";
    const std::string lookY = controller ? controller->lookAxisY : "Mouse Y";
    // At most 20 degrees a frame, like a quick thumb.
    input.setAxis(lookX, glm::clamp(yawError, -20.0f, 20.0f) / perUnit);
    input.setAxis(lookY, glm::clamp(motor.pitch() - wantedPitch, -20.0f, 20.0f) / perUnit);
    if (!walk) return;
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
        input.setAxis("Horizontal", 1.0f);  // slide along what blocks the way
        input.setAxis("Vertical", -0.3f);
        return;
    }
    if (std::abs(yawError) < 35.0f) input.setAxis("Vertical", 1.0f);
}

void Autoplay::finishMission(const std::string& outcome) {
    world_.input().setHeld("Fire1", false);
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
    } else if (outcome == "timed out") {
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
    // Both figures from one reading of the kernel's counters: the resident
    // size (statm) and the peak (getrusage) come from different counters
    // that the kernel brings up to date at different moments, so the peak
    // could read below the resident size.
    long residentKiB = 0, peakKiB = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            std::sscanf(line, "VmRSS: %ld", &residentKiB);
            std::sscanf(line, "VmHWM: %ld", &peakKiB);
        }
        std::fclose(f);
    }
    peakKiB = std::max(peakKiB, residentKiB);
    const struct mallinfo2 heap = mallinfo2();
    out << "run " << run << ": resident " << std::fixed << std::setprecision(1) << static_cast<double>(residentKiB) / 1024.0
        << " MiB, peak " << static_cast<double>(peakKiB) / 1024.0 << " MiB, heap in use "
        << static_cast<double>(heap.uordblks) / (1024.0 * 1024.0) << " MiB, " << world.objects().size() << " objects, "
        << engine::Handled::liveCount() << " objects and components alive, " << world.scheduler().liveCount()
        << " routines\n";
    out.flush();
}

} // namespace app
