#pragma once
// The player's controls: movement from the move axes (-1 to 1) relative to
// where the character looks; turning and looking up and down from the look
// axes, which hold one frame's turn (the touch layer's drag or the mouse's
// motion; up and right positive) in units of lookSensitivity degrees, and
// from the pad's look axes, a rate (-1..1: padLookSpeed degrees a second at
// full push, times the padLookSetting's percent); aiming
// while the aim button is held (slower look, tighter spread, the scope
// overlay shown); firing while the fire button is held or pressed, one shot
// per fireInterval, where the aim query (aim.h) says: from the rifle's tip
// through what the crosshair covers, a head hit counting headMultiplier
// times the damage; crouching, or standing up again, at each press of the
// crouch button. Nothing happens while the game is paused or after the
// character died.
//
// Each frame it turns and moves the character, brings the camera (the
// CameraController following it) to the new look, then asks the aim query
// once; the crosshair, the shot and aim assist all use that answer. It keeps
// the scene's heads-up display up to date: the Crosshair's spread (eased
// between hip and aim over spreadSeconds; the shots use the same), its red
// exactly when a shot would hit an enemy and its blocked look when something
// near stands in the way, hit and kill markers (with the hit tick), and the
// DamageIndicator and a rumble (engine::Device) when the character is hurt.
// While the touch look area is held (the touchLookButton) or a pad's stick
// looks, and the crosshair rests on an enemy, the look slows to
// aimAssistSlowdown and pulls towards the enemy by up to aimAssistPull
// degrees a second; a mouse gets no help. Played by touch (the
// touchPlayButton held), with the autoFireSetting on, it fires by itself
// while the aim query says a shot would hit an enemy (the crosshair is red).
// Walking plays a footstep every footstepSeconds.
#include "kit/aim.h"

#include "engine/render/hud.h"
#include "engine/ui/image.h"
#include "engine/data/registry.h"
#include "engine/core/scene_object.h"

#include <string>

namespace kit {

class CameraController;
class CharacterMotor;

class PlayerController : public engine::Component {
public:
    std::string moveAxisX = "Horizontal";
    std::string moveAxisY = "Vertical";
    std::string lookAxisX = "Mouse X";
    std::string lookAxisY = "Mouse Y";
    std::string fireButton = "Fire1";
    std::string aimButton = "Aim";
    std::string crouchButton = "Crouch";
    float lookSensitivity = 1.0f;  // degrees per unit of the look axes
    float aimLookFactor = 0.5f;    // look speed while aiming, as a share
    float minPitch = -40.0f;
    float maxPitch = 60.0f;
    float fireInterval = 0.12f;
    float damage = 20.0f;
    float headMultiplier = 2.0f;  // a head hit's damage, as a multiple
    float hipSpread = 2.5f;       // degrees
    float aimSpread = 0.5f;
    float range = 80.0f;
    float spreadSeconds = 0.15f;              // to ease between hip and aim spread
    std::string padLookAxisX = "Pad Look X";  // a pad's look: a rate, -1..1
    std::string padLookAxisY = "Pad Look Y";
    float padLookSpeed = 200.0f;                        // degrees a second at full push
    std::string padLookSetting = "controls_lookPad";    // a percent key of the settings table; empty: 100
    std::string touchLookButton = "TouchLook";          // held while a finger drags the look area
    std::string touchPlayButton = "TouchPlay";          // held while the player plays by touch
    std::string autoFireSetting = "controls_autoFire";  // a key of the settings table; empty: never
    std::string aimAssistSetting =
        "controls_aimAssist";  // reads 1: a thumb's or a pad's look is assisted; empty: always
    std::string invertLookSetting = "controls_invertLook";  // reads 1: up looks down; empty: never
    float aimAssistSlowdown = 0.6f;                         // look speed over an enemy, as a share
    float aimAssistPull = 8.0f;                             // degrees per second towards the enemy's chest
    float footstepSeconds = 0.42f;
    // The scope overlay, shown (enabled) only while aiming.
    engine::Ref<engine::Image> scope;

    bool aiming() const { return aiming_; }
    int shotsFired() const { return shotsFired_; }
    // The spread the next shot leaves with, in degrees.
    float spread() const { return spread_; }
    // The aim query's answer of the last frame step (its pointers hold
    // until the end of that frame; aimedEnemy() holds longer).
    const Aim& aim() const { return aim_; }
    // The living enemy a shot fired now would hit, if any.
    CharacterMotor* aimedEnemy() const { return aimedEnemy_.get(); }

    static void describe(engine::TypeBuilder<PlayerController>& t);

    void onCreate() override;
    void onUpdate() override;

private:
    void showScope(bool shown);
    void findHud();
    // The camera to the new look, then the aim query.
    void takeAim(const CharacterMotor& m);
    void assistAim(CharacterMotor& m, float dt, bool looking);
    void fire(CharacterMotor& m);
    void showHurt();
    CharacterMotor* motor() const;
    mutable engine::Ref<CharacterMotor> motor_;  // looked up when first needed
    engine::Ref<engine::Crosshair> crosshair_;
    engine::Ref<engine::DamageIndicator> damage_;
    engine::Ref<CharacterMotor> aimedEnemy_;
    engine::Ref<CameraController> camera_;
    Aim aim_;
    bool aiming_ = false;
    float cooldown_ = 0.0f;
    int shotsFired_ = 0;
    float spread_ = -1.0f;  // below 0 until the first frame sets it
    float stepTimer_ = 0.0f;
    int hitsSeen_ = 0;
};

}  // namespace kit
