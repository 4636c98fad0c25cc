/*
 * Registers the engine's own component types, a record type and two asset loaders with a registry,
 * each under the name it is looked up by. The loaders report failure as a null pointer plus a
 * message, and the lambdas here turn that into a thrown DataError.
 */
#include "engine/audio_clip.h"
#include "engine/audio_source.h"
#include "engine/image.h"
#include "engine/registry.h"
#include "engine/ui.h"

namespace engine {

void registerEngineTypes(Registry& registry) {
    registry.component<Text>("Text");
    registry.component<Button>("Button");
    registry.component<Image>("Image");
    registry.component<AudioSource>("AudioSource");
    registry.component<AudioListener>("AudioListener");
    registry.record<Color>("Color");

    // Clips and sprites are shared read-only; the loaders' messages name the file.
    registry.asset<AudioClip>("AudioClip", [](const std::filesystem::path& root, const std::string& file, LoadContext&) {
        std::string error;
        std::shared_ptr<const AudioClip> clip = loadWavClip(root, file, &error);
        if (!clip) throw DataError(error);
        // The cast takes const off the pointer type only: the clip is still shared, so nothing may
        // write through it.
        return std::const_pointer_cast<AudioClip>(clip);
    });
    registry.asset<Sprite>("Sprite", [](const std::filesystem::path& root, const std::string& file, LoadContext&) {
        std::string error;
        std::shared_ptr<Sprite> sprite = loadSprite(root, file, &error);
        if (!sprite) throw DataError(error);
        return sprite;
    });
}

} // namespace engine
