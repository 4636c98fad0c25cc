#pragma once
// The player's controls: movement from the move axes (-1 to 1) relative to
// where the character looks; turning and looking up and down from the look
// axes, which hold one frame's turn (the touch layer's drag or the mouse's
// motion; up and right positive) in units of lookSensitivity degrees; aiming
// while the aim button is held (slower look, tighter spread, the scope
// overlay shown); firing while the fire button is held or pressed, one shot
// per fireInterval. Nothing happens while the game is paused or after the
// character died.
#include "engine/image.h"
#include "engine/registry.h"
#include "engine/scene_object.h"

#include <string>

namespace kit {

class CharacterMotor;

class PlayerController : public engine::Component {
public:
    std::string moveAxisX = "Horizontal";
    std::string moveAxisY = "Vertical";
    std::string lookAxisX = "Mouse X";
    std::string lookAxisY = "Mouse Y";
    std::string fireButton = "Fire1";
    std::string aimButton = "Aim";
    float lookSensitivity = 1.0f;   // degrees per unit of the look axes
    float aimLookFactor = 0.5f;     // look speed while aiming, as a share
    float minPitch = -40.0f;
    float maxPitch = 60.0f;
    float fireInterval = 0.12f;
    float damage = 20.0f;
    float hipSpread = 2.5f;         // degrees
    float aimSpread = 0.5f;
    float range = 80.0f;
    // The scope overlay, shown (enabled) only while aiming.
    engine::Ref<engine::Image> scope;

    bool aiming() const { return aiming_; }
    int shotsFired() const { return shotsFired_; }

    static void describe(engine::TypeBuilder<PlayerController>& t);

    void onCreate() override;
    void onUpdate() override;

private:
    void showScope(bool shown);
    CharacterMotor* motor() const;
    mutable engine::Ref<CharacterMotor> motor_;  // looked up when first needed
    bool aiming_ = false;
    float cooldown_ = 0.0f;
    int shotsFired_ = 0;
};

} // namespace kit
