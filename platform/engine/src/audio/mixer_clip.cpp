/*
 * Converts a clip's 16-bit samples to the device format in one pass through an SDL audio stream,
 * then wraps the resulting bytes in a mixer chunk. The byte buffer has its final size before the
 * chunk is made, because the chunk points into it. The two offset functions turn seconds into
 * frame-aligned byte positions in that buffer, one stopping at the end and the other wrapping
 * round.
 */
#include "mixer_clip.h"

#include <cmath>
#include <limits>

namespace engine {

std::shared_ptr<MixerClip> MixerClip::convert(const AudioClip& clip, const DeviceFormat& device, std::string* error)
{
    auto fail = [&](const std::string& what) -> std::shared_ptr<MixerClip> {
        if (error) *error = "audio clip '" + clip.name + "': " + what;
        return nullptr;
    };
    const std::size_t inputBytes = clip.samples.size() * sizeof(int16_t);
    if (clip.channels <= 0 || clip.sampleRate <= 0) return fail("has no sample format");
    // The limit of 268435455 bytes also keeps the cast of inputBytes to int below from
    // overflowing.
    if (inputBytes > static_cast<std::size_t>(std::numeric_limits<int>::max() / 8)) return fail("is too long to play");

    std::shared_ptr<MixerClip> result(new MixerClip);
    result->frameBytes = device.frameBytes();
    result->frequency = device.frequency;
    if (inputBytes > 0) {
        SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(clip.channels), clip.sampleRate,
                                                     device.format, static_cast<Uint8>(device.channels),
                                                     device.frequency);
        if (!stream) return fail(std::string("cannot be converted to the device format: ") + SDL_GetError());
        // Flushing tells the stream that no more input follows, so samples it holds back for
        // resampling come out too; without it the tail would be missing.
        const bool put = SDL_AudioStreamPut(stream, clip.samples.data(), static_cast<int>(inputBytes)) == 0 &&
                         SDL_AudioStreamFlush(stream) == 0;
        if (put) {
            result->bytes.resize(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)));
            const int got = SDL_AudioStreamGet(stream, result->bytes.data(), static_cast<int>(result->bytes.size()));
            result->bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        }
        SDL_FreeAudioStream(stream);
        if (!put) return fail(std::string("cannot be converted to the device format: ") + SDL_GetError());
        // The mixer refuses chunks that end inside a frame.
        result->bytes.resize(result->bytes.size() - result->bytes.size() % result->frameBytes);
    }
    if (!result->bytes.empty()) {
        result->chunk = Mix_QuickLoad_RAW(result->bytes.data(), static_cast<Uint32>(result->bytes.size()));
        if (!result->chunk) return fail(std::string("cannot be handed to the mixer: ") + Mix_GetError());
    }
    return result;
}

MixerClip::~MixerClip()
{
    // Runs before the members are destroyed, so the bytes are still there while the chunk is
    // freed.
    if (chunk) Mix_FreeChunk(chunk);
}

std::size_t MixerClip::offsetAt(double seconds) const
{
    // Written as a negation so that NaN also gives 0.
    if (!(seconds > 0.0) || frameBytes == 0) return 0;
    const std::size_t frames = bytes.size() / frameBytes;
    const double frame = std::floor(seconds * frequency);
    if (!(frame < static_cast<double>(frames))) return bytes.size();
    return static_cast<std::size_t>(frame) * frameBytes;
}

std::size_t MixerClip::loopOffsetAt(double seconds) const
{
    if (!(seconds > 0.0) || frameBytes == 0 || bytes.empty() || !std::isfinite(seconds)) return 0;
    const std::size_t frames = bytes.size() / frameBytes;
    // With 10 frames of 4 bytes at a frequency of 10, 1.25 seconds is frame 12, which wraps to
    // frame 2, byte 8.
    const double frame = std::fmod(std::floor(seconds * frequency), static_cast<double>(frames));
    return static_cast<std::size_t>(frame) * frameBytes;
}

} // namespace engine
