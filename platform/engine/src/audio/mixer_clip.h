#pragma once
// A clip converted once to the audio device's format, for the mixer output.
#include "engine/audio/audio_clip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct DeviceFormat {
    int frequency = 0;
    SDL_AudioFormat format = 0;
    int channels = 0;

    std::size_t frameBytes() const { return static_cast<std::size_t>(SDL_AUDIO_BITSIZE(format) / 8 * channels); }
};

// The device-format bytes of a clip and a chunk that plays all of them. The
// chunk points into the bytes; freeing it halts every channel still playing it,
// so a MixerClip must outlive the channels that use it (holders keep a
// shared_ptr).
class MixerClip {
public:
    // Null with `error` set when SDL cannot convert or the chunk cannot be made.
    static std::shared_ptr<MixerClip> convert(const AudioClip& clip, const DeviceFormat& device, std::string* error);

    MixerClip(const MixerClip&) = delete;
    MixerClip& operator=(const MixerClip&) = delete;
    ~MixerClip();

    bool empty() const { return bytes.empty(); }
    std::size_t size() const { return bytes.size(); }
    const Uint8* data() const { return bytes.data(); }
    Mix_Chunk* whole() const { return chunk; }

    // Byte offset of the frame at `seconds`, clamped to the clip; whole frames only.
    std::size_t offsetAt(double seconds) const;
    // Byte offset for a looping start at `seconds`, wrapped into the clip.
    std::size_t loopOffsetAt(double seconds) const;

private:
    MixerClip() = default;

    std::vector<Uint8> bytes;
    std::size_t frameBytes = 0;
    int frequency = 0;
    Mix_Chunk* chunk = nullptr;
};

} // namespace engine
