#pragma once
// A clip resampled once to the mixer's rate, for the mixer. It keeps the
// clip's own channels (a mono clip stays mono and is spread over both sides
// while mixing), so a long music loop takes half the memory of a stereo copy.
#include "engine/audio/audio_clip.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class MixerClip {
public:
    // Null with `error` set when SDL cannot resample the clip.
    static std::shared_ptr<MixerClip> convert(const AudioClip& clip, int rate, std::string* error);

    MixerClip(const MixerClip&) = delete;
    MixerClip& operator=(const MixerClip&) = delete;

    int channels() const { return channels_; }
    std::size_t frames() const { return channels_ > 0 ? samples.size() / static_cast<std::size_t>(channels_) : 0; }
    bool empty() const { return frames() == 0; }
    const std::int16_t* frame(std::size_t at) const {
        return samples.data() + at * static_cast<std::size_t>(channels_);
    }

    // The frame at `seconds`, clamped to the clip (frames() past the end).
    std::size_t frameAt(double seconds) const;
    // The frame for a looping start at `seconds`, wrapped into the clip.
    std::size_t loopFrameAt(double seconds) const;

private:
    MixerClip() = default;

    std::vector<std::int16_t> samples;  // interleaved when stereo
    int channels_ = 0;
    int rate = 0;
};

}  // namespace engine
