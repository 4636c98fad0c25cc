#include "engine/audio/audio_output.h"

#include "mixer_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace engine {

namespace {

constexpr std::uint32_t slotBits = 16;
constexpr std::uint32_t slotMask = (1u << slotBits) - 1u;
constexpr std::size_t maxSlots = slotMask;
constexpr int firstChannelCount = 16;
// One-shots beyond this many at once are dropped rather than growing the
// mixer without bound when something fires a sound every frame.
constexpr std::size_t maxOneShotChannels = 32;

int mixerVolume(float volume)
{
    if (std::isnan(volume)) return 0;
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// SDL2_mixer keeps one device per process; two outputs would fight over its
// channels.
bool deviceHeld = false;

class MixerAudioOutput : public AudioOutput {
public:
    explicit MixerAudioOutput(const DeviceFormat& device) : device(device)
    {
        growChannels(firstChannelCount);
    }

    ~MixerAudioOutput() override
    {
        Mix_HaltChannel(-1);
        for (Voice& v : voices) releaseChunk(v);
        channels.clear();
        voices.clear();
        cache.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        deviceHeld = false;
    }

    VoiceId createVoice() override
    {
        const int channel = takeChannel();
        if (channel < 0) return 0;
        std::uint32_t index = 0;
        if (!freeSlots.empty()) {
            index = freeSlots.back();
            freeSlots.pop_back();
        } else {
            if (voices.size() >= maxSlots) return 0;
            index = static_cast<std::uint32_t>(voices.size());
            voices.emplace_back();
            freeSlots.reserve(voices.capacity());
        }
        Voice& v = voices[index];
        v.used = true;
        v.volume = 1.0f;
        v.channel = channel;
        ++liveVoices;
        channels[static_cast<std::size_t>(v.channel)].voice = static_cast<int>(index);
        Mix_Volume(v.channel, listener ? MIX_MAX_VOLUME : 0);
        return (v.generation << slotBits) | (index + 1);
    }

    void destroyVoice(VoiceId id) override
    {
        Voice* v = find(id);
        if (!v) return;
        const int index = static_cast<int>(v - voices.data());
        Mix_HaltChannel(v->channel);
        releaseChunk(*v);
        channels[static_cast<std::size_t>(v->channel)].voice = -1;
        // One-shots die with their source.
        for (std::size_t ch = 0; ch < channels.size(); ++ch) {
            if (channels[ch].oneShotVoice == index) {
                Mix_HaltChannel(static_cast<int>(ch));
                channels[ch].oneShot.reset();
                channels[ch].oneShotVoice = -1;
            }
        }
        v->used = false;
        v->channel = -1;
        --liveVoices;
        v->generation = (v->generation + 1) & slotMask;
        freeSlots.push_back(static_cast<std::uint32_t>(index));
    }

    void start(VoiceId id, const std::shared_ptr<const AudioClip>& clip, bool loop, double position,
               float volume) override
    {
        Voice* v = find(id);
        if (!v) return;
        Mix_HaltChannel(v->channel);
        releaseChunk(*v);
        v->volume = volume;
        Mix_Volume(v->channel, listener ? mixerVolume(volume) : 0);
        if (!clip) return;
        v->clip = converted(clip);
        if (!v->clip || v->clip->empty()) return;

        Mix_Chunk* chunk = v->clip->whole();
        if (loop) {
            const std::size_t offset = v->clip->loopOffsetAt(position);
            if (offset > 0) {
                // Looping from the middle: play the clip rotated so it starts at the
                // offset; repeating that is the same as looping the whole clip.
                const Uint8* bytes = v->clip->data();
                const std::size_t size = v->clip->size();
                v->rotated.resize(size);
                std::memcpy(v->rotated.data(), bytes + offset, size - offset);
                std::memcpy(v->rotated.data() + (size - offset), bytes, offset);
                chunk = v->ownChunk = Mix_QuickLoad_RAW(v->rotated.data(), static_cast<Uint32>(size));
            }
        } else {
            const std::size_t offset = v->clip->offsetAt(position);
            if (offset >= v->clip->size()) return;  // started at or past the end: nothing left to hear
            if (offset > 0) {
                chunk = v->ownChunk = Mix_QuickLoad_RAW(const_cast<Uint8*>(v->clip->data()) + offset,
                                                        static_cast<Uint32>(v->clip->size() - offset));
            }
        }
        if (chunk && Mix_PlayChannel(v->channel, chunk, loop ? -1 : 0) >= 0) holdIfAllPaused(v->channel);
    }

    void pause(VoiceId id) override
    {
        if (Voice* v = find(id)) {
            Mix_Pause(v->channel);
            std::erase(held, v->channel);  // stays paused when all resumes
        }
    }

    void resume(VoiceId id) override
    {
        Voice* v = find(id);
        if (!v) return;
        if (allPaused) {
            holdIfAllPaused(v->channel);
        } else {
            Mix_Resume(v->channel);
        }
    }

    void stop(VoiceId id) override
    {
        if (Voice* v = find(id)) {
            Mix_HaltChannel(v->channel);
            releaseChunk(*v);
        }
    }

    void setVolume(VoiceId id, float volume) override
    {
        if (Voice* v = find(id)) {
            v->volume = volume;
            if (listener) Mix_Volume(v->channel, mixerVolume(volume));
        }
    }

    void playOneShot(VoiceId id, const std::shared_ptr<const AudioClip>& clip, float volume, float pan) override
    {
        Voice* v = find(id);
        if (!v || !clip) return;
        std::shared_ptr<MixerClip> sound = converted(clip);
        if (!sound || sound->empty()) return;
        const int ch = firstFreeOrGrow(channels.size() - liveVoices < maxOneShotChannels);
        if (ch < 0) return;  // every one-shot channel is busy: drop the sound
        Channel& c = channels[static_cast<std::size_t>(ch)];
        c.oneShot = std::move(sound);
        c.oneShotVoice = static_cast<int>(v - voices.data());
        c.oneShotVolume = volume;
        Mix_Volume(ch, listener ? mixerVolume(volume) : 0);
        // Set on every one-shot: the channel may have carried a panned one before (255, 255 clears it).
        const float side = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
        Mix_SetPanning(ch, static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - side))),
                       static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + side))));
        if (Mix_PlayChannel(ch, c.oneShot->whole(), 0) >= 0) holdIfAllPaused(ch);
    }

    void setAllPaused(bool paused) override
    {
        if (paused == allPaused) return;
        allPaused = paused;
        if (paused) {
            // Only what is sounding now: channels paused on their own stay so.
            for (std::size_t ch = 0; ch < channels.size(); ++ch) {
                const int c = static_cast<int>(ch);
                if (Mix_Playing(c) && !Mix_Paused(c)) holdIfAllPaused(c);
            }
        } else {
            for (int c : held) Mix_Resume(c);
            held.clear();
        }
    }

    void setListenerEnabled(bool enabled) override
    {
        listener = enabled;
        for (std::size_t ch = 0; ch < channels.size(); ++ch) {
            const Channel& c = channels[ch];
            float volume = 0.0f;
            if (c.voice >= 0) {
                volume = voices[static_cast<std::size_t>(c.voice)].volume;
            } else if (c.oneShot) {
                volume = c.oneShotVolume;
            }
            Mix_Volume(static_cast<int>(ch), enabled ? mixerVolume(volume) : 0);
        }
    }

    void update(double) override
    {
        // Let go of one-shots that have finished and of converted clips nobody
        // holds any more.
        for (std::size_t ch = 0; ch < channels.size(); ++ch) {
            Channel& c = channels[ch];
            if (c.oneShot && !Mix_Playing(static_cast<int>(ch))) {
                c.oneShot.reset();
                c.oneShotVoice = -1;
            }
        }
        std::erase_if(cache, [](const auto& entry) { return entry.second.source.expired(); });
    }

private:
    struct Voice {
        std::uint32_t generation = 0;
        bool used = false;
        int channel = -1;
        float volume = 1.0f;
        std::shared_ptr<MixerClip> clip;  // what the channel plays from; keeps its bytes alive
        Mix_Chunk* ownChunk = nullptr;    // a part or rotation of the clip, when not the whole
        std::vector<Uint8> rotated;
    };
    struct Channel {
        int voice = -1;  // the voice that owns the channel, or -1 when free for one-shots
        std::shared_ptr<MixerClip> oneShot;
        int oneShotVoice = -1;
        float oneShotVolume = 0.0f;
    };
    struct CacheEntry {
        std::weak_ptr<const AudioClip> source;
        std::shared_ptr<MixerClip> clip;
    };

    Voice* find(VoiceId id)
    {
        const std::uint32_t slot = id & slotMask;
        if (slot == 0 || slot > voices.size()) return nullptr;
        Voice& v = voices[slot - 1];
        return v.used && v.generation == (id >> slotBits) ? &v : nullptr;
    }

    // Halts nothing itself: callers halt the channel first, then free what it played.
    void releaseChunk(Voice& v)
    {
        if (v.ownChunk) {
            Mix_FreeChunk(v.ownChunk);
            v.ownChunk = nullptr;
        }
        v.clip.reset();
    }

    // Each clip is converted to the device format once and shared while it lives.
    std::shared_ptr<MixerClip> converted(const std::shared_ptr<const AudioClip>& clip)
    {
        auto it = cache.find(clip.get());
        if (it != cache.end() && it->second.source.lock() == clip) return it->second.clip;
        std::shared_ptr<MixerClip> made = MixerClip::convert(*clip, device, nullptr);
        cache[clip.get()] = CacheEntry{clip, made};
        return made;
    }

    // While all is paused, pauses the channel and remembers to resume it.
    void holdIfAllPaused(int channel)
    {
        if (!allPaused) return;
        Mix_Pause(channel);
        if (std::find(held.begin(), held.end(), channel) == held.end()) held.push_back(channel);
    }

    void growChannels(int count)
    {
        const int allocated = Mix_AllocateChannels(count);
        if (allocated > static_cast<int>(channels.size())) channels.resize(static_cast<std::size_t>(allocated));
    }

    bool channelFree(std::size_t ch) const
    {
        return channels[ch].voice < 0 && !Mix_Playing(static_cast<int>(ch));
    }

    int firstFreeOrGrow(bool mayGrow = true)
    {
        for (std::size_t ch = 0; ch < channels.size(); ++ch) {
            if (channelFree(ch)) return static_cast<int>(ch);
        }
        if (!mayGrow) return -1;
        const int first = static_cast<int>(channels.size());
        growChannels(first + firstChannelCount);
        return first < static_cast<int>(channels.size()) ? first : -1;
    }

    // A channel of its own for a new voice, or -1. (Mix_* calls read -1 as
    // "every channel", so it must never reach them.)
    int takeChannel()
    {
        const int ch = firstFreeOrGrow();
        if (ch < 0) return -1;
        Channel& c = channels[static_cast<std::size_t>(ch)];
        c.oneShot.reset();
        c.oneShotVoice = -1;
        return ch;
    }

    DeviceFormat device;
    std::vector<Voice> voices;
    std::vector<std::uint32_t> freeSlots;
    std::vector<Channel> channels;
    std::size_t liveVoices = 0;
    std::unordered_map<const AudioClip*, CacheEntry> cache;
    bool listener = true;
    bool allPaused = false;
    std::vector<int> held;  // channels paused by setAllPaused(true), resumed by setAllPaused(false)
};

} // namespace

std::unique_ptr<AudioOutput> makeMixerAudioOutput(std::string* error)
{
    auto fail = [&](const std::string& what) -> std::unique_ptr<AudioOutput> {
        if (error) *error = "audio output: " + what;
        return nullptr;
    };
    if (deviceHeld) return fail("the audio device is already open in another mixer output");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return fail(std::string("cannot start SDL audio: ") + SDL_GetError());
    }
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        const std::string why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail("cannot open the audio device: " + why);
    }
    DeviceFormat device;
    Uint16 format = 0;
    if (Mix_QuerySpec(&device.frequency, &format, &device.channels) == 0 || device.frequency <= 0 ||
        device.channels <= 0) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail("the audio device reports no usable format");
    }
    device.format = format;
    deviceHeld = true;
    return std::make_unique<MixerAudioOutput>(device);
}

} // namespace engine
