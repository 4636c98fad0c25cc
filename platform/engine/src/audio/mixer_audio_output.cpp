#include "engine/audio/audio_output.h"
#include "engine/audio/mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <mutex>

namespace engine {

namespace {

// SDL2_mixer keeps one device per process; two outputs would fight over it.
bool deviceHeld = false;

// SDL2_mixer opens the device and calls us for every buffer it plays; the
// engine's Mixer fills the buffer whole (SDL2_mixer's own channels stay
// empty), so the limiter sees everything that plays. The audio thread and the
// main thread's commands meet at one lock; clips are resampled before it is
// taken, so the audio thread never waits on a conversion.
class MixerAudioOutput : public AudioOutput {
public:
    MixerAudioOutput(int rate, int channels) : mixer(rate, channels) { Mix_HookMusic(&MixerAudioOutput::fill, this); }

    ~MixerAudioOutput() override {
        Mix_HookMusic(nullptr, nullptr);  // returns once the audio thread is out of fill()
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        deviceHeld = false;
    }

    VoiceId createVoice() override {
        const std::lock_guard lock(mutex);
        return mixer.createVoice();
    }
    void destroyVoice(VoiceId voice) override {
        const std::lock_guard lock(mutex);
        mixer.destroyVoice(voice);
    }
    void start(VoiceId voice, const std::shared_ptr<const AudioClip>& clip, bool loop, double position,
               float volume) override {
        mixer.prepare(clip);
        const std::lock_guard lock(mutex);
        mixer.start(voice, clip, loop, position, volume);
    }
    void pause(VoiceId voice) override {
        const std::lock_guard lock(mutex);
        mixer.pause(voice);
    }
    void resume(VoiceId voice) override {
        const std::lock_guard lock(mutex);
        mixer.resume(voice);
    }
    void stop(VoiceId voice) override {
        const std::lock_guard lock(mutex);
        mixer.stop(voice);
    }
    void setVolume(VoiceId voice, float volume) override {
        const std::lock_guard lock(mutex);
        mixer.setVolume(voice, volume);
    }
    void playOneShot(VoiceId voice, const std::shared_ptr<const AudioClip>& clip, float volume, float pan,
                     float lowpassHz) override {
        mixer.prepare(clip);
        const std::lock_guard lock(mutex);
        mixer.playOneShot(voice, clip, volume, pan, lowpassHz);
    }
    void setListenerEnabled(bool enabled) override {
        const std::lock_guard lock(mutex);
        mixer.setListenerEnabled(enabled);
    }
    void update(double unscaledDt) override {
        const std::lock_guard lock(mutex);
        mixer.update(unscaledDt);
    }
    void setAllPaused(bool paused) override {
        const std::lock_guard lock(mutex);
        mixer.setAllPaused(paused);
    }

private:
    static void SDLCALL fill(void* self, Uint8* stream, int bytes) {
        auto& out = *static_cast<MixerAudioOutput*>(self);
        const auto frames =
            static_cast<std::size_t>(bytes) / (sizeof(std::int16_t) * static_cast<std::size_t>(out.mixer.channels()));
        const std::lock_guard lock(out.mutex);
        out.mixer.mix(reinterpret_cast<std::int16_t*>(stream), frames);
    }

    std::mutex mutex;
    Mixer mixer;
};

}  // namespace

std::unique_ptr<AudioOutput> makeMixerAudioOutput(std::string* error) {
    auto fail = [&](const std::string& what) -> std::unique_ptr<AudioOutput> {
        if (error) *error = "audio output: " + what;
        return nullptr;
    };
    if (deviceHeld) return fail("the audio device is already open in another mixer output");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return fail(std::string("cannot start SDL audio: ") + SDL_GetError());
    }
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, AUDIO_S16SYS, 2, 1024) != 0) {
        const std::string why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail("cannot open the audio device: " + why);
    }
    int rate = 0;
    int channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0 || rate <= 0 || channels <= 0 || format != AUDIO_S16SYS) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail("the audio device offers no signed 16-bit format");
    }
    deviceHeld = true;
    return std::make_unique<MixerAudioOutput>(rate, channels);
}

}  // namespace engine
