#pragma once
// The fight's heads-up display, as interface components: a crosshair that
// shows the weapon's spread, hit and kill markers; a marker pointing at what
// the mission wants next, with its distance; a red edge and a pointer towards
// whoever hit the player. They hold state only: the game and the character kit
// write it every frame, the renderer draws it in the object's place in the
// interface order (so panels laid out later cover it), through the active camera.
#include "engine/core/component.h"
#include "engine/data/field_codec.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_layout.h"

namespace engine {

template <class T>
class TypeBuilder;
class Registry;

// Four bars around the screen centre, as far out as the shots may leave
// (`spread` degrees off the aim, turned into pixels by the camera's field of
// view); `hostileColor` while the aim rests on an enemy, `blockedColor`
// with a small box at the centre while something near the shooter stands in
// the way of the shot (a crate's edge before the muzzle). A hit marker (an X)
// shows for `markerSeconds` after hit(), a larger red one after kill().
// Scene data: {"type": "Crosshair", "color": {...}, "hostileColor": {...},
// "barLength": 10, "thickness": 2, "markerSeconds": 0.25}
class Crosshair : public Component {
public:
    Color color{1.0f, 1.0f, 1.0f, 0.9f};
    Color hostileColor{1.0f, 0.2f, 0.15f, 1.0f};
    Color blockedColor{0.55f, 0.55f, 0.55f, 0.8f};
    float barLength = 10.0f;  // reference pixels
    float thickness = 2.0f;   // reference pixels
    float markerSeconds = 0.25f;

    // Written by the player's controls each frame.
    float spread = 2.0f;   // degrees
    bool hostile = false;  // a shot fired now would hit an enemy
    bool blocked = false;  // a shot fired now would stop short of what the crosshair covers
    bool shown = true;     // false: nothing drawn (the player died)

    // Window pixels from the screen centre to the far end of the bars (and of
    // the kill marker's X), on a screen `height` pixels high drawn at `scale`
    // through a camera of `fieldOfView` degrees.
    float reach(float height, float scale, float fieldOfView) const;
    // Window pixels from the screen centre to the bars' inner ends: the spread.
    float gap(float height, float scale, float fieldOfView) const;

    void hit();
    void kill();
    // Hits and kills marked since the crosshair was made: the player's shots that hit.
    int hits() const { return hits_; }
    // 1 just after a hit (or kill), falling to 0 over markerSeconds (scaled time).
    float hitMarker() const;
    float killMarker() const;

    void onUpdate() override;
    static void describe(TypeBuilder<Crosshair>& t);

private:
    float hitAge_ = 1e9f;
    float killAge_ = 1e9f;
    int hits_ = 0;
};

// A marker over a point of the world with its distance under it ("42 m"),
// held inside the screen's edge when the point is off screen or behind the
// camera, and below `topInset`; the label moves off the crosshair (see
// markerLabelRect). Scene data: {"type": "TargetMarker", "color": {...},
// "size": 14, "topInset": 0}
class TargetMarker : public Component {
public:
    Color color{1.0f, 0.82f, 0.25f, 1.0f};
    float size = 14.0f;     // reference pixels
    float topInset = 0.0f;  // share of the screen's height kept clear at the top (the HUD's lines there)

    // Written by the game each frame.
    bool shown = false;
    glm::vec3 target{0.0f};  // world position
    float distance = 0.0f;   // metres, as the label says

    static void describe(TypeBuilder<TargetMarker>& t);
};

// A red edge around the screen that flares when the player is hurt and fades
// over `seconds`, with a pointer on a ring around the centre towards where the
// shot came from. Scene data: {"type": "DamageIndicator", "color": {...},
// "seconds": 0.8, "edge": 40}
class DamageIndicator : public Component {
public:
    Color color{0.85f, 0.05f, 0.05f, 0.55f};
    float seconds = 0.8f;
    float edge = 40.0f;  // reference pixels: width of the red edge

    // `from`: where the shot came from, in the world.
    void hurt(glm::vec3 from);
    // 1 at the hurt, 0 once faded.
    float strength() const;
    glm::vec3 from() const { return from_; }

    void onUpdate() override;
    static void describe(TypeBuilder<DamageIndicator>& t);

private:
    float age_ = 1e9f;
    glm::vec3 from_{0.0f};
};

// Where a marker's distance label goes (window pixels): under the marker of
// `radius` at `marker`, or above it when under would cover `keepClear` (the
// crosshair's square), or beside that square's top or bottom edge (the one
// nearer the marker) when both would: the player aiming at the goal still
// sees the crosshair.
ScreenRect markerLabelRect(glm::vec2 marker, float radius, float scale, const ScreenRect& keepClear);

void registerHudTypes(Registry& registry);

}  // namespace engine
