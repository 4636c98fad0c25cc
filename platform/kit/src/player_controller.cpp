/*
 * Turns the player's input into looking, walking, aiming and shooting through the CharacterMotor
 * on the same object, and shows the result on the HUD. onUpdate runs the steps in a fixed order:
 * cooldown and hurt feedback, then look, walk, a fresh aim, and last the shot and the crosshair.
 * takeAim fills aim_, which fire and the crosshair read later in the same frame, while aimedEnemy_
 * carries over to the next frame's aim assist. The motor, camera and HUD pieces are looked up when
 * needed and cached; a missing camera or HUD piece is skipped.
 */
#include "kit/player_controller.h"

#include "kit/actor.h"
#include "kit/camera_controller.h"
#include "kit/character_motor.h"
#include "kit/combat_sounds.h"
#include "kit/health.h"
#include "kit/weapon.h"

#include "engine/core/transform.h"
#include "engine/render/render_components.h"
#include "engine/core/world.h"
#include "engine/services/device.h"
#include "engine/services/settings.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {
// A hit taken: a short, middling shake.
constexpr float kHitRumble = 0.5f;
constexpr int kHitRumbleMs = 180;

// Turns `from` towards `to` (degrees) by at most `step`, the short way round.
float approachAngle(float from, float to, float step) {
    // The remainder lies in -180..180, so from 350 to 10 gives +20, not -340. The result is not
    // wrapped: a step of 30 from there ends at 370.
    const float d = std::remainder(to - from, 360.0f);
    return from + std::clamp(d, -step, step);
}
}  // namespace

void PlayerController::describe(engine::TypeBuilder<PlayerController>& t) {
    t.field("moveAxisX", &PlayerController::moveAxisX)
        .field("moveAxisY", &PlayerController::moveAxisY)
        .field("lookAxisX", &PlayerController::lookAxisX)
        .field("lookAxisY", &PlayerController::lookAxisY)
        .field("fireButton", &PlayerController::fireButton)
        .field("aimButton", &PlayerController::aimButton)
        .field("crouchButton", &PlayerController::crouchButton)
        .field("lookSensitivity", &PlayerController::lookSensitivity)
        .field("aimLookFactor", &PlayerController::aimLookFactor)
        .field("minPitch", &PlayerController::minPitch)
        .field("maxPitch", &PlayerController::maxPitch)
        .field("fireInterval", &PlayerController::fireInterval)
        .field("damage", &PlayerController::damage)
        .field("headMultiplier", &PlayerController::headMultiplier)
        .field("hipSpread", &PlayerController::hipSpread)
        .field("aimSpread", &PlayerController::aimSpread)
        .field("range", &PlayerController::range)
        .field("spreadSeconds", &PlayerController::spreadSeconds)
        .field("padLookAxisX", &PlayerController::padLookAxisX)
        .field("padLookAxisY", &PlayerController::padLookAxisY)
        .field("padLookSpeed", &PlayerController::padLookSpeed)
        .field("padLookSetting", &PlayerController::padLookSetting)
        .field("touchLookButton", &PlayerController::touchLookButton)
        .field("touchPlayButton", &PlayerController::touchPlayButton)
        .field("autoFireSetting", &PlayerController::autoFireSetting)
        .field("aimAssistSetting", &PlayerController::aimAssistSetting)
        .field("invertLookSetting", &PlayerController::invertLookSetting)
        .field("aimAssistSlowdown", &PlayerController::aimAssistSlowdown)
        .field("aimAssistPull", &PlayerController::aimAssistPull)
        .field("footstepSeconds", &PlayerController::footstepSeconds)
        .field("scope", &PlayerController::scope);
}

void PlayerController::onCreate() { motor(); }

CharacterMotor* PlayerController::motor() const {
    // A failed lookup is not remembered, so a motor added after onCreate is still found by a later
    // call.
    if (!motor_) motor_ = object().getComponent<CharacterMotor>();
    return motor_.get();
}

void PlayerController::showScope(bool shown) {
    if (engine::Image* s = scope.get()) s->setEnabled(shown);
}

void PlayerController::findHud() {
    if (crosshair_ && damage_) return;
    // The world keeps its answers until objects change, so a scene without a
    // HUD costs nothing to ask every frame.
    engine::World& w = world();
    if (!crosshair_) crosshair_ = w.findFirst<engine::Crosshair>();
    if (!damage_) damage_ = w.findFirst<engine::DamageIndicator>();
}

void PlayerController::takeAim(const CharacterMotor& m) {
    CameraController* camera = camera_.get();
    // The search runs again once the cached camera is gone or follows another motor. If several
    // cameras follow this one, the last in the list wins.
    if (!camera || camera->target.get() != &m) {
        camera = nullptr;
        for (CameraController* c : world().findAll<CameraController>())
            if (c->target.get() == &m) camera = c;
        camera_ = camera;
    }
    // The camera moves before the aim is queried, so a query that goes through the view does not
    // start from last frame's place.
    if (camera) camera->follow();
    aim_ = aimQuery(m, range);
    aimedEnemy_ = aim_.enemy;
}

void PlayerController::assistAim(CharacterMotor& m, float dt, bool looking) {
    CharacterMotor* enemy = aimedEnemy_.get();
    // Without look input there is no pull, so the view does not drift after an enemy by itself.
    if (!enemy || !looking || aimAssistPull <= 0.0f) return;
    // Towards where the crosshair would cover his chest: the view's ray starts
    // at the camera beside the shoulder, not at the eyes.
    const engine::Camera* view = viewCamera(world());
    const glm::vec3 from = view ? view->object().worldPosition() : m.eyePosition();
    const glm::vec3 to = enemy->aimPoint() - from;
    const float flat = std::sqrt(to.x * to.x + to.z * to.z);
    // An enemy straight above or below has no usable yaw.
    if (flat < 1e-3f) return;
    // Yaw 0 looks along +Z and grows towards +X; pitch grows looking down.
    const float yaw = glm::degrees(std::atan2(to.x, to.z));
    const float pitch = std::clamp(glm::degrees(std::atan2(-to.y, flat)), minPitch, maxPitch);
    // The pull is in degrees per second, limited for yaw and pitch separately: 30 at a dt of 0.02
    // turns each by at most 0.6 degrees.
    const float step = aimAssistPull * dt;
    m.setLook(approachAngle(m.yaw(), yaw, step), approachAngle(m.pitch(), pitch, step));
}

// Needs takeAim earlier in the same frame, since muzzle and direction come from aim_. The caller
// checks the cooldown.
void PlayerController::fire(CharacterMotor& m) {
    const Actor* me = m.actor();
    const ShotProfile profile{spread_, range, damage, headMultiplier, true};
    // A shooter without an Actor fires as team -1, so only a victim whose own team is -1 would be
    // spared.
    const Shot shot = fireShot(world(), object(), me ? me->team : -1, aim_.muzzle, aim_.direction, profile);
    ++shotsFired_;
    // Set, not added to: with an interval of 0.1 and frames of 0.03 s, a held button fires on
    // every fourth frame, 0.12 s apart.
    cooldown_ = fireInterval;
    if (!shot.damaged) return;
    if (engine::Crosshair* c = crosshair_.get()) shot.killed ? c->kill() : c->hit();
    if (CombatSounds* sounds = CombatSounds::find(world())) sounds->hitConfirmed();
}

void PlayerController::showHurt() {
    const Health* h = motor() ? motor()->health() : nullptr;
    // Compares hit counts, so several hits within one frame give one shake, with the direction of
    // the latest.
    if (!h || h->hitsTaken() == hitsSeen_) return;
    hitsSeen_ = h->hitsTaken();
    if (engine::DamageIndicator* d = damage_.get()) d->hurt(h->lastHitFrom());
    world().device().askRumble(engine::RumbleCause::Hit, kHitRumble, kHitRumbleMs);
}

void PlayerController::onUpdate() {
    const float dt = static_cast<float>(world().time().delta);
    CharacterMotor* m = motor();
    cooldown_ = std::max(0.0f, cooldown_ - dt);
    findHud();
    // Comes after findHud, which supplies the damage indicator, and before the alive check, so the
    // hit that kills is shown too.
    showHurt();
    engine::Crosshair* crosshair = crosshair_.get();
    if (!m || !m->isAlive()) {
        aiming_ = false;
        showScope(false);
        if (crosshair) crosshair->shown = false;
        return;
    }
    if (dt <= 0.0f) return;  // paused: no look, no shots
    engine::Input& input = world().input();

    if (input.pressedThisFrame(crouchButton)) m->setCrouching(!m->crouching());
    aiming_ = input.held(aimButton);
    m->setAiming(aiming_);
    showScope(aiming_);
    const float wantedSpread = aiming_ ? aimSpread : hipSpread;
    // Sized so that a full change between the two spreads takes spreadSeconds: from 3 to 1 degrees
    // in 0.2 s at a dt of 0.02 is 0.2 per frame, ten frames in all. With no time set, the huge
    // step makes the change at once.
    const float ease = spreadSeconds > 0.0f ? std::abs(hipSpread - aimSpread) * dt / spreadSeconds : 1e9f;
    // A negative spread_ means none has been set yet, so the first value is taken without easing.
    spread_ = spread_ < 0.0f ? wantedSpread : approachAngle(spread_, wantedSpread, ease);

    // Look: this frame's turn. Turning right (towards kRight on screen) raises
    // the yaw; up looks up. A pad's stick is a rate, turned into this frame's
    // share of it. Aim assist (thumbs on the look area, a thumb on the stick)
    // goes by last frame's aim, what the player saw.
    const engine::PreferenceStore& prefs = world().prefs();
    const float padX = input.axis(padLookAxisX), padY = input.axis(padLookAxisY);
    const bool padLooking = padX != 0.0f || padY != 0.0f;
    // An empty setting name leaves the assist on; a named one must read 1.
    const bool assisted = (input.held(touchLookButton) || padLooking) && aimedEnemy_ &&
                          (aimAssistSetting.empty() || engine::readSetting(prefs, aimAssistSetting) == 1);
    const float turn = lookSensitivity * (aiming_ ? aimLookFactor : 1.0f) * (assisted ? aimAssistSlowdown : 1.0f);
    float lookX = input.axis(lookAxisX), lookY = input.axis(lookAxisY);
    if (padLooking) {
        const int percent = padLookSetting.empty() ? 100 : engine::readSetting(prefs, padLookSetting);
        // Dividing by lookSensitivity cancels the factor in turn, so stick speed does not depend
        // on the mouse setting: a speed of 180 at 50 percent and a dt of 0.02 turns 1.8 degrees at
        // full stick, before the aim and assist factors. The floor avoids dividing by zero.
        const float units = padLookSpeed * static_cast<float>(percent) / 100.0f * dt / std::max(lookSensitivity, 1e-3f);
        lookX += padX * units;
        lookY += padY * units;
    }
    // Flipped after the stick's share is added, so inversion covers both kinds of input.
    if (!invertLookSetting.empty() && engine::readSetting(prefs, invertLookSetting) == 1) lookY = -lookY;
    const float yaw = m->yaw() + lookX * turn;
    const float pitch = std::clamp(m->pitch() - lookY * turn, minPitch, maxPitch);
    m->setLook(yaw, pitch);
    // Runs after setLook because it pulls from the yaw and pitch the player has just reached.
    if (assisted) assistAim(*m, dt, lookX != 0.0f || lookY != 0.0f);

    // Built from yaw alone, so looking up or down neither slows the walk nor tilts it off the
    // ground plane.
    const glm::quat heading = engine::fromEulerDegrees({0.0f, m->yaw(), 0.0f});
    const glm::vec3 forward = heading * engine::kForward;
    const glm::vec3 right = heading * engine::kRight;
    const glm::vec3 walk = right * input.axis(moveAxisX) + forward * input.axis(moveAxisY);
    m->move(walk);
    if (glm::length(walk) > 0.2f) {
        stepTimer_ -= dt;
        if (stepTimer_ <= 0.0f) {
            // Standing still resets the timer to zero, so the first step of a walk sounds at once
            // and later ones follow footstepSeconds apart.
            stepTimer_ = footstepSeconds;
            if (CombatSounds* sounds = CombatSounds::find(world())) sounds->step(object().worldPosition(), true);
        }
    } else {
        stepTimer_ = 0.0f;
    }

    // Must follow the look and the walk and precede the shot: both the shot and the crosshair use
    // the aim_ it sets.
    takeAim(*m);
    // Auto-fire goes by this frame's aim, as the crosshair drawn now shows it.
    const bool autoFire = aim_.enemy && input.held(touchPlayButton) && !autoFireSetting.empty() &&
                          engine::readSetting(world().prefs(), autoFireSetting) == 1;
    // The pressedThisFrame test also catches a tap already released within the frame. A tap during
    // the cooldown is not stored for later.
    const bool firing = input.held(fireButton) || input.pressedThisFrame(fireButton) || autoFire;
    if (firing && cooldown_ <= 0.0f) fire(*m);

    if (crosshair) {
        crosshair->shown = true;
        crosshair->spread = spread_;
        crosshair->hostile = aim_.enemy != nullptr;
        crosshair->blocked = aim_.blocked;
    }
}

}  // namespace kit
