/*
 * Turns a 16-bit clip into one at the mixer's rate and maps times in seconds to frames of the
 * result. convert() does the SDL work once, up front. After that frameAt() and loopFrameAt() need
 * only the stored rate and the frame count, the first clamping and the second wrapping.
 */
#include "mixer_clip.h"

#include <SDL.h>

#include <cmath>
#include <limits>

namespace engine {

std::shared_ptr<MixerClip> MixerClip::convert(const AudioClip& clip, int rate, std::string* error) {
    auto fail = [&](const std::string& what) -> std::shared_ptr<MixerClip> {
        if (error) *error = "audio clip '" + clip.name + "': " + what;
        return nullptr;
    };
    const std::size_t inputBytes = clip.samples.size() * sizeof(std::int16_t);
    if (clip.channels < 1 || clip.channels > 2 || clip.sampleRate <= 0) return fail("has no sample format");
    // SDL takes lengths as int, so this bound keeps the cast of inputBytes below in range.
    if (inputBytes > static_cast<std::size_t>(std::numeric_limits<int>::max() / 8)) return fail("is too long to play");

    std::shared_ptr<MixerClip> result(new MixerClip);
    result->channels_ = clip.channels;
    result->rate = rate;
    if (clip.sampleRate == rate) {
        result->samples = clip.samples;
        return result;
    }
    if (inputBytes == 0) return result;
    const auto channels = static_cast<Uint8>(clip.channels);
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, channels, clip.sampleRate, AUDIO_S16SYS, channels, rate);
    if (!stream) return fail(std::string("cannot be resampled: ") + SDL_GetError());
    // The flush pushes out samples the resampler still holds back; without it the end of the clip
    // would be missing.
    const bool put = SDL_AudioStreamPut(stream, clip.samples.data(), static_cast<int>(inputBytes)) == 0 &&
                     SDL_AudioStreamFlush(stream) == 0;
    if (put) {
        result->samples.resize(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(std::int16_t));
        const int got = SDL_AudioStreamGet(stream, result->samples.data(),
                                           static_cast<int>(result->samples.size() * sizeof(std::int16_t)));
        result->samples.resize(got > 0 ? static_cast<std::size_t>(got) / sizeof(std::int16_t) : 0);
    }
    SDL_FreeAudioStream(stream);
    if (!put) return fail(std::string("cannot be resampled: ") + SDL_GetError());
    // Whole frames only.
    result->samples.resize(result->frames() * static_cast<std::size_t>(result->channels_));
    return result;
}

std::size_t MixerClip::frameAt(double seconds) const {
    // The negated comparison sends NaN to frame 0 as well.
    if (!(seconds > 0.0)) return 0;
    const double at = std::floor(seconds * rate);
    return at < static_cast<double>(frames()) ? static_cast<std::size_t>(at) : frames();
}

std::size_t MixerClip::loopFrameAt(double seconds) const {
    // An empty clip or an infinite time would make fmod return NaN, which has no valid integer
    // cast.
    if (!(seconds > 0.0) || empty() || !std::isfinite(seconds)) return 0;
    // With 48000 frames at rate 48000, 2.5 seconds is frame 120000, which wraps to 24000.
    return static_cast<std::size_t>(std::fmod(std::floor(seconds * rate), static_cast<double>(frames())));
}

}  // namespace engine
