#pragma once
// The player's settings beyond the game's own switches (sound, ads): one
// table of entries, each kept in the preference store under its own key as
// an int. Everything that reads a setting reads it through readSetting(),
// entry by entry: a stored value out of range is clamped to the range, one of
// another type or none at all gives the entry's default. The settings panel,
// when there is one, lists this table (the panel column says where).
#include <string_view>

namespace engine {

class PreferenceStore;

struct Setting {
    std::string_view key;
    int defaultValue;
    int min;
    int max;
    std::string_view panel;  // the settings panel's page that shows it
    std::string_view label;  // what the settings panel calls it
    // What the panel shows for each value from `min` on, '|' between them;
    // empty: the number (a switch: On or Off).
    std::string_view valueNames = {};
};

inline constexpr std::string_view kSettingAimToggle = "controls_aimToggle";
inline constexpr std::string_view kSettingAutoFire = "controls_autoFire";
inline constexpr std::string_view kSettingLookTouch = "controls_lookTouch";
inline constexpr std::string_view kSettingLookMouse = "controls_lookMouse";
inline constexpr std::string_view kSettingInvertLook = "controls_invertLook";
inline constexpr std::string_view kSettingAimAssist = "controls_aimAssist";
inline constexpr std::string_view kSettingLeftHanded = "controls_leftHanded";
inline constexpr std::string_view kSettingLookPad = "controls_lookPad";
inline constexpr std::string_view kSettingVibration = "controls_vibration";
inline constexpr std::string_view kSettingResolution = "graphics_resolution";
// graphics_resolution's values: the scene's share of the screen found each
// moment by the frame rate, or fixed low, medium or full.
inline constexpr int kResolutionAutomatic = 0;
inline constexpr int kResolutionLow = 1;
inline constexpr int kResolutionMedium = 2;
inline constexpr int kResolutionFull = 3;

// 0..1 entries are switches (1 on).
inline constexpr Setting kSettings[] = {
    // A tap on the touch AIM button aims until the next tap (1), or the
    // button aims only while a thumb holds it (0).
    {kSettingAimToggle, 1, 0, 1, "controls", "Tap to aim"},
    // Playing by touch, the rifle fires by itself while a shot fired now
    // would hit an enemy (1), or only from the fire button (0). A mouse and
    // keys always fire by hand.
    {kSettingAutoFire, 1, 0, 1, "controls", "Auto-fire"},
    // How fast a finger's drag (the look area, fire dragged) turns the view,
    // in percent of the game's own speed.
    {kSettingLookTouch, 100, 25, 400, "controls", "Look speed (touch)"},
    // How fast the mouse turns the view, in percent.
    {kSettingLookMouse, 100, 25, 400, "controls", "Look speed (mouse)"},
    // Up looks down (1), for every device.
    {kSettingInvertLook, 0, 0, 1, "controls", "Invert look"},
    // Over an enemy a thumb's or a pad stick's look slows and is pulled
    // towards him (1).
    {kSettingAimAssist, 1, 0, 1, "controls", "Aim assist"},
    // The fight's stick on the right and its buttons on the left (1).
    {kSettingLeftHanded, 0, 0, 1, "controls", "Left-handed"},
    // How fast a pad's right stick turns the view, in percent of its normal speed.
    {kSettingLookPad, 100, 25, 400, "controls", "Look speed (pad)"},
    // A pad rumbles (and a phone's browser vibrates) when the player is hit
    // and when the bomb goes off (1), or never (0).
    {kSettingVibration, 1, 0, 1, "controls", "Vibration"},
    // The 3D scene's resolution: automatic (0) holds the frame rate by
    // drawing the scene smaller when frames run slow; low (1), medium (2)
    // and full (3) fix it at 0.35, 0.5 and the whole screen's.
    {kSettingResolution, kResolutionAutomatic, kResolutionAutomatic, kResolutionFull, "graphics", "Resolution",
     "Auto|Low|Mid|Full"},
};

// The step the settings panel's - and + move an entry by: 1 for a switch or
// a short range, else the largest round step (2, 5, 10, 25, ...) that
// takes ten or more steps across the range.
int settingStep(const Setting& setting);

// The entry of `key`; null when the table has none.
const Setting* findSetting(std::string_view key);
// The setting's value from `prefs`, clamped to its range; 0 for a key the
// table does not hold.
int readSetting(const PreferenceStore& prefs, std::string_view key);

}  // namespace engine
