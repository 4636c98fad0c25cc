/*
 * Makes the audio components and the clip asset known to the registry under the type names used in
 * data, turning a failed clip load into a DataError.
 */
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/data/registry.h"

namespace engine {

void registerAudioTypes(Registry& registry) {
    registry.component<AudioSource>("AudioSource");
    registry.component<AudioListener>("AudioListener");
    // Clips are shared read-only; the loader's messages name the file.
    registry.asset<AudioClip>("AudioClip",
                              [](const std::filesystem::path& root, const std::string& file, LoadContext&) {
                                  std::string error;
                                  std::shared_ptr<const AudioClip> clip = loadClip(root, file, &error);
                                  if (!clip) throw DataError(error);
                                  // The registry's loader hands out a non-const pointer;
                                  // loadClip() creates the clip as a non-const object, so the cast
                                  // is well defined.
                                  return std::const_pointer_cast<AudioClip>(clip);
                              });
}

}  // namespace engine
