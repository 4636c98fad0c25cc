#pragma once
// The fight's sounds, played once each over an AudioSource on the same object
// (the camera rig's, so they go silent with its listener): the player's
// gunshot flat and full; everyone else's gunshot, impacts and footsteps heard
// from where they happen, louder and brighter when near (full up to
// nearDistance, silent from farDistance, dulled on the way down to farLowpass)
// and panned to the side they lie on from the listener; the
// hit marker's tick flat; a bomb's beep and its explosion from where the bomb
// is. Disabled (the game's effects switch): nothing plays.
#include "engine/audio/audio_clip.h"
#include "engine/data/field_codec.h"
#include "engine/data/registry.h"
#include "engine/core/scene_object.h"

namespace engine {
class AudioSource;
}

namespace kit {

class CombatSounds : public engine::Component {
public:
    engine::AssetRef<engine::AudioClip> playerShot;
    engine::AssetRef<engine::AudioClip> enemyShot;
    engine::AssetRef<engine::AudioClip> impact;
    engine::AssetRef<engine::AudioClip> hitMarker;
    engine::AssetRef<engine::AudioClip> footstep;
    engine::AssetRef<engine::AudioClip> bombBeep;
    engine::AssetRef<engine::AudioClip> explosion;
    float nearDistance = 4.0f;  // metres
    float farDistance = 60.0f;
    float farLowpass = 900.0f;  // Hz: what is left of a sound's highs at farDistance
    float shotVolume = 0.5f;    // every gunshot's, the player's at full closeness: headroom for a fight's many
    float impactVolume = 0.45f;
    float footstepVolume = 0.35f;
    float hitMarkerVolume = 0.6f;

    struct Heard {
        float volume = 0.0f;     // 0..1
        float pan = 0.0f;        // -1 left .. 1 right
        float lowpassHz = 0.0f;  // dulled above this frequency; 0 as it is
    };
    // How a sound at `at` reaches the listener (the first enabled AudioListener, else this object).
    Heard heard(glm::vec3 at) const;

    void shot(glm::vec3 at, bool byPlayer);
    void impactAt(glm::vec3 at);
    void hitConfirmed();
    void step(glm::vec3 at, bool byPlayer);
    void beepAt(glm::vec3 at);
    void explosionAt(glm::vec3 at);

    // The one in the scene, if any.
    static CombatSounds* find(engine::World& world);

    static void describe(engine::TypeBuilder<CombatSounds>& t);

private:
    void play(const engine::AssetRef<engine::AudioClip>& clip, Heard heard);
    engine::AudioSource* source();
    engine::Ref<engine::AudioSource> source_;
};

}  // namespace kit
