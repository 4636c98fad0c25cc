#pragma once
// Listening to the real mixer output through SDL's disk audio driver, which
// writes what the device plays to a file (SDL_DISKAUDIOFILE) in real time:
// setting the environment for a test, stepping a world in real time, and
// finding a clip's own samples in the recording.
#include "engine/audio/audio_clip.h"
#include "engine/core/world.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name(name) {
        if (const char* old = std::getenv(name)) previous = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (previous) ::setenv(name, previous->c_str(), 1);
        else ::unsetenv(name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name;
    std::optional<std::string> previous;
};

// Steps the world with real elapsed time: the disk driver plays in real time.
inline void runFor(engine::World& world, double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    auto last = Clock::now();
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto now = Clock::now();
        world.step(std::chrono::duration<double>(now - last).count());
        last = now;
    }
}

// The clip as the device plays it: converted the way the mixer output converts clips.
inline std::vector<int16_t> inDeviceFormat(const engine::AudioClip& clip, int rate, int channels) {
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(clip.channels), clip.sampleRate,
                                                 AUDIO_S16SYS, static_cast<Uint8>(channels), rate);
    std::vector<int16_t> out;
    if (!stream) return out;
    SDL_AudioStreamPut(stream, clip.samples.data(), static_cast<int>(clip.samples.size() * sizeof(int16_t)));
    SDL_AudioStreamFlush(stream);
    out.resize(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(int16_t));
    const int got = SDL_AudioStreamGet(stream, out.data(), static_cast<int>(out.size() * sizeof(int16_t)));
    out.resize(got > 0 ? static_cast<std::size_t>(got) / sizeof(int16_t) : 0);
    SDL_FreeAudioStream(stream);
    return out;
}

// Where `clip` starts in `heard` at or after `from`, found by a stretch 10 ms into the clip.
inline std::optional<std::size_t> findClipStart(const std::vector<int16_t>& heard, const std::vector<int16_t>& clip,
                                                std::size_t from, std::size_t lead, std::size_t window) {
    for (std::size_t at = std::max(from, lead); at + window <= heard.size(); ++at)
        if (std::equal(clip.begin() + static_cast<std::ptrdiff_t>(lead),
                       clip.begin() + static_cast<std::ptrdiff_t>(lead + window),
                       heard.begin() + static_cast<std::ptrdiff_t>(at)))
            return at - lead;
    return std::nullopt;
}

// The recording as 16-bit samples.
inline std::vector<int16_t> readRecording(const std::string& file) {
    std::vector<int16_t> heard;
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
        int16_t s = 0;
        while (std::fread(&s, sizeof s, 1, f) == 1) heard.push_back(s);
        std::fclose(f);
    }
    return heard;
}

}  // namespace test
