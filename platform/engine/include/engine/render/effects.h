#pragma once
// Simple effects the renderer draws: short-lived bright shapes (a muzzle
// flash, an explosion) and screen fades.
#include "engine/core/component.h"
#include "engine/data/field_codec.h"
#include "engine/ui/image.h"
#include "engine/render/render_components.h"

namespace engine {

template <class T>
class TypeBuilder;

// A bright, unlit shape that burns for `lifetime` seconds of game time after
// Fire(), fading and growing as it goes; drawn additively, so overlapping
// flashes add up. A weapon keeps one (not playing on start) on its muzzle and
// calls Fire() per shot; an explosion template carries one that plays on start
// and removes its object when done. Scene data:
//   {"type": "Flash", "shape": "sphere", "size": [0.3, 0.3, 0.3],
//    "color": {"r": 1, "g": 0.8, "b": 0.3}, "intensity": 3, "lifetime": 0.06,
//    "growth": 0, "playOnStart": false, "removeWhenDone": false}
class Flash : public Component {
public:
    Shape shape = Shape::Sphere;  // "box", "sphere", "capsule" or "plane", sized as MeshRenderer's
    glm::vec3 size{0.25f};
    Color color{1.0f, 0.85f, 0.4f, 1.0f};
    float intensity = 3.0f;       // brightness over the colour; the colour's alpha is its opacity
    float lifetime = 0.06f;       // seconds of scaled game time
    float growth = 0.0f;          // extra size at the end, as a share of `size` (2: three times as big)
    bool playOnStart = false;     // fire when the object is first activated
    bool removeWhenDone = false;  // remove the object when a burn ends

    // Starts (or restarts) a burn.
    void Fire();
    bool burning() const { return burning_; }
    // 0 when fired, 1 at the end of the burn.
    float progress() const;
    // Opacity and size multiplier now: fading out and growing over the burn.
    float opacity() const;
    float sizeFactor() const;

    void onCreate() override;
    void onUpdate() override;
    static void describe(TypeBuilder<Flash>& t);

private:
    float age_ = 0.0f;
    bool burning_ = false;
};

}  // namespace engine
