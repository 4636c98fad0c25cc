#pragma once
// What a shot leaves to see for a moment: the muzzle's flash, the tracer's
// streak from the muzzle to where the shot stopped, and the impact's puff
// (dust on a wall, red on a character). One ShotEffects in the scene keeps
// them in a fixed ring, so a fight makes no allocations; when the ring is
// full the oldest effect gives way. They age by scaled time (they hold still
// while the game is paused) and the renderer draws the live ones additively.
// Scene data: {"type": "ShotEffects", "tracerSeconds": 0.06, ...}
#include "engine/core/component.h"
#include "engine/data/field_codec.h"
#include "engine/ui/image.h"

#include <array>
#include <cstddef>

namespace engine {

template <class T>
class TypeBuilder;

class ShotEffects : public Component {
public:
    enum class Kind { Flash, Tracer, Dust, Blood };
    struct Effect {
        Kind kind = Kind::Flash;
        glm::vec3 from{0.0f};  // the flash's or puff's centre; the tracer's start
        glm::vec3 to{0.0f};    // the tracer's end
        float age = 0.0f;
        float life = 0.0f;  // 0: a free slot
        bool live() const { return age < life; }
        float progress() const { return life > 0.0f ? age / life : 1.0f; }
    };
    static constexpr std::size_t kCapacity = 128;

    float flashSeconds = 0.05f;
    float flashSize = 0.22f;
    Color flashColor{1.0f, 0.78f, 0.35f, 1.0f};
    float tracerSeconds = 0.06f;
    float tracerWidth = 0.025f;
    Color tracerColor{1.0f, 0.9f, 0.55f, 0.9f};
    float impactSeconds = 0.25f;
    float impactSize = 0.18f;
    Color dustColor{0.75f, 0.7f, 0.6f, 0.8f};
    Color bloodColor{0.8f, 0.05f, 0.05f, 0.9f};

    // One shot's effects: a flash at `muzzle`, a tracer to `end`, and a puff
    // at `end` when the shot hit something (`onCharacter`: red).
    void shot(glm::vec3 muzzle, glm::vec3 end, bool hitSomething, bool onCharacter);
    void add(Kind kind, glm::vec3 from, glm::vec3 to);
    const std::array<Effect, kCapacity>& effects() const { return effects_; }
    Color colorOf(Kind kind) const;

    void onUpdate() override;
    static void describe(TypeBuilder<ShotEffects>& t);

private:
    std::array<Effect, kCapacity> effects_{};
    std::size_t next_ = 0;
};

}  // namespace engine
