// Pausing all sound while the application is away, in both outputs: what
// played holds and goes on, what each voice paused itself stays paused.
#include "engine/audio/audio_output.h"

#include <SDL_mixer.h>

#include <gtest/gtest.h>

namespace {

// One second of mono sawtooth: 22050 samples at 22050 Hz. Each 50 samples climb from 0 to 49 * 400
// = 19600, which fits in 16 bits. The length is set by hand and must agree with the sample count
// and rate.
std::shared_ptr<const engine::AudioClip> tone() {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "tone";
    clip->sampleRate = 22050;
    clip->channels = 1;
    clip->samples.assign(22050, 0);
    for (std::size_t i = 0; i < clip->samples.size(); ++i) clip->samples[i] = static_cast<int16_t>((i % 50) * 400);
    clip->length = 1.0;
    return clip;
}

TEST(SilentOutputPauseAll, HoldsEveryVoiceAndLeavesTheirOwnPauseAlone) {
    engine::SilentAudioOutput out;
    const engine::VoiceId music = out.createVoice();
    const engine::VoiceId held = out.createVoice();
    // Starts at 0.25 so that a held position can be told from one that was reset to zero.
    out.start(music, tone(), true, 0.25, 1.0f);
    out.start(held, tone(), true, 0.0, 1.0f);
    out.pause(held);

    out.setAllPaused(true);
    EXPECT_TRUE(out.allPaused());
    out.update(0.5);
    EXPECT_DOUBLE_EQ(out.voice(music)->position, 0.25) << "nothing moves on while away";
    EXPECT_FALSE(out.voice(music)->paused) << "the voice's own state is untouched";

    out.setAllPaused(false);
    out.update(0.5);
    // 0.25 plus the half second after the return gives 0.75. Had the half second away counted too,
    // the one-second loop would have wrapped back to 0.25.
    EXPECT_DOUBLE_EQ(out.voice(music)->position, 0.75);
    EXPECT_TRUE(out.voice(held)->paused) << "paused on its own before, paused after";
    EXPECT_DOUBLE_EQ(out.voice(held)->position, 0.0);
}

// The mixer output on SDL's dummy audio driver (set for every test program).
TEST(MixerOutputPauseAll, ResumesOnlyWhatWasSounding) {
    std::string error;
    std::unique_ptr<engine::AudioOutput> out = engine::makeMixerAudioOutput(&error);
    if (!out) GTEST_SKIP() << "no audio device here: " << error;
    const engine::VoiceId music = out->createVoice();
    const engine::VoiceId own = out->createVoice();
    out->start(music, tone(), true, 0.0, 1.0f);
    out->start(own, tone(), true, 0.0, 1.0f);
    out->pause(own);
    // Mix_Paused(-1) returns how many channels are paused, so these checks count voices instead of
    // asking about one.
    ASSERT_EQ(Mix_Paused(-1), 1);

    out->setAllPaused(true);
    EXPECT_EQ(Mix_Paused(-1), 2) << "everything holds";
    const engine::VoiceId late = out->createVoice();
    out->start(late, tone(), true, 0.0, 1.0f);
    EXPECT_EQ(Mix_Paused(-1), 3) << "what starts while away waits";

    out->setAllPaused(false);
    // Of the three paused channels, music and late are released and own is left.
    EXPECT_EQ(Mix_Paused(-1), 1) << "the voice paused on its own stays paused";
    // A voice paused on its own needs its own resume, even after the output as a whole is running
    // again.
    out->resume(own);
    EXPECT_EQ(Mix_Paused(-1), 0);
}

} // namespace
