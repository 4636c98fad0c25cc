// The engine's mixer, driven directly (no device): what a voice and a one-shot
// put into the mix, the limiter that keeps a loud sum under full scale, the
// low-pass that dulls a distant sound, and pausing all.
#include "engine/audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

using engine::AudioClip;
using engine::Mixer;

constexpr int kRate = 8000;

std::shared_ptr<const AudioClip> clipOf(std::vector<int16_t> samples, int channels = 1) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "clip";
    clip->sampleRate = kRate;
    clip->channels = channels;
    clip->samples = std::move(samples);
    clip->length = static_cast<double>(clip->frameCount()) / kRate;
    return clip;
}

std::shared_ptr<const AudioClip> tone(double hz, double seconds, double amplitude) {
    std::vector<int16_t> s(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] =
            static_cast<int16_t>(std::lround(amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * hz * i / kRate)));
    return clipOf(std::move(s));
}

std::vector<int16_t> mix(Mixer& m, std::size_t frames) {
    std::vector<int16_t> out(frames * static_cast<std::size_t>(m.channels()));
    m.mix(out.data(), frames);
    return out;
}

double rms(const std::vector<int16_t>& s, std::size_t from = 0) {
    double sum = 0.0;
    for (std::size_t i = from; i < s.size(); ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(s.size() - from));
}

int peak(const std::vector<int16_t>& s) {
    int p = 0;
    for (int16_t v : s) p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
}

TEST(Mixer, AVoiceBelowTheCeilingComesOutSampleForSample) {
    Mixer m(kRate, 2);
    const auto clip = clipOf({100, -200, 300, -400, 500});
    const engine::VoiceId looped = m.createVoice();
    m.start(looped, clip, true, 3.0 / kRate, 1.0f);  // from the fourth frame, round and round
    EXPECT_EQ(mix(m, 4), (std::vector<int16_t>{-400, -400, 500, 500, 100, 100, -200, -200}));

    m.stop(looped);
    const engine::VoiceId once = m.createVoice();
    m.start(once, clip, false, 0.0, 0.5f);
    EXPECT_EQ(mix(m, 7), (std::vector<int16_t>{50, 50, -100, -100, 150, 150, -200, -200, 250, 250, 0, 0, 0, 0}))
        << "half volume, then silence after the end";

    m.start(once, clip, false, 2.0, 1.0f);
    EXPECT_EQ(mix(m, 1), (std::vector<int16_t>{0, 0})) << "started past the end: nothing";
    m.start(once, clipOf({1000, -1000, 2000, 2000}, 2), true, 0.0, 1.0f);
    m.pause(once);
    EXPECT_EQ(mix(m, 1), (std::vector<int16_t>{0, 0}));
    m.resume(once);
    EXPECT_EQ(mix(m, 2), (std::vector<int16_t>{1000, -1000, 2000, 2000})) << "a stereo clip keeps its sides";

    m.destroyVoice(once);
    const engine::VoiceId reused = m.createVoice();
    m.start(once, clip, true, 0.0, 1.0f);
    EXPECT_EQ(mix(m, 1), (std::vector<int16_t>{0, 0})) << "an old id must not reach the voice that reuses its slot";
    EXPECT_NE(reused, once);
}

TEST(Mixer, OneShotsPanAndDieWithTheirVoice) {
    Mixer m(kRate, 2);
    const auto click = clipOf({8000, 8000, 8000});
    const engine::VoiceId a = m.createVoice();
    const engine::VoiceId b = m.createVoice();
    m.playOneShot(a, click, 1.0f, -1.0f, 0.0f);
    m.playOneShot(b, click, 0.5f, 0.5f, 0.0f);
    EXPECT_EQ(mix(m, 1), (std::vector<int16_t>{8000 + 2000, 4000})) << "left only; right with the left at half";
    m.destroyVoice(a);
    EXPECT_EQ(mix(m, 1), (std::vector<int16_t>{2000, 4000}));

    // Past the limit a new one-shot takes the place of the one nearest its end
    // (here the click, with one frame left), and slots come back once they end.
    const auto quiet = clipOf({10, 10});
    for (std::size_t i = 0; i < Mixer::kMaxOneShots; ++i) m.playOneShot(b, quiet, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(mix(m, 1)[0], static_cast<int16_t>(10 * Mixer::kMaxOneShots));
    m.playOneShot(b, clipOf({1000, 1000}), 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(mix(m, 1)[0], static_cast<int16_t>(1000 + 10 * (Mixer::kMaxOneShots - 1)));
    mix(m, 1);
    m.update(0.0);
    m.playOneShot(b, quiet, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(mix(m, 1)[0], 10);
}

TEST(Mixer, ALoudSumIsLimitedUnderFullScaleAndRecovers) {
    Mixer m(kRate, 2);
    const engine::VoiceId music = m.createVoice();
    m.start(music, tone(220.0, 1.0, 0.5), true, 0.0, 1.0f);
    const auto blast = tone(60.0, 0.2, 0.9);
    const engine::VoiceId shots = m.createVoice();
    for (int i = 0; i < 6; ++i) m.playOneShot(shots, blast, 1.0f, 0.0f, 0.0f);  // six at once: 5.9 times full scale

    const std::vector<int16_t> loud = mix(m, kRate / 5);
    EXPECT_LE(peak(loud), static_cast<int>(Mixer::kCeiling * 32768.0f) + 1);
    EXPECT_GT(m.meter().samplesOver, 1000u) << "unlimited, this sum would have clipped";
    EXPECT_GT(m.meter().peakIn, 5.0f);
    EXPECT_LT(m.meter().lowestGain, 0.2f);
    EXPECT_GT(peak(loud), 25000) << "limited to the ceiling, not silenced";

    // Once the shots are over the music comes back up to its own level.
    mix(m, kRate);
    const std::vector<int16_t> after = mix(m, kRate / 2);
    EXPECT_NEAR(rms(after), 0.5 * 32767.0 / std::sqrt(2.0), 50.0);
    m.resetMeter();
    mix(m, kRate / 2);
    EXPECT_EQ(m.meter().samplesOver, 0u);
    EXPECT_FLOAT_EQ(m.meter().lowestGain, 1.0f) << "a mix under the ceiling is never touched";
}

TEST(Mixer, TheLowpassDullsHighsAndKeepsLows) {
    struct Case {
        double hz;
        float lowpass;
        double minKept, maxKept;  // the one-shot's loudness as a share of the unfiltered
    };
    const Case cases[] = {
        {100.0, 0.0f, 0.99, 1.01},      // no filter
        {100.0, 1000.0f, 0.95, 1.0},    // well under the cut-off: kept
        {3000.0, 1000.0f, 0.0, 0.25},   // well over it: mostly gone
        {3000.0, 3900.0f, 0.99, 1.01},  // a cut-off near the top of the band is no filter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz through " << c.lowpass << " Hz");
        const auto clip = tone(c.hz, 0.5, 0.5);
        Mixer plain(kRate, 1);
        Mixer dull(kRate, 1);
        plain.playOneShot(plain.createVoice(), clip, 1.0f, 0.0f, 0.0f);
        dull.playOneShot(dull.createVoice(), clip, 1.0f, 0.0f, c.lowpass);
        const double kept = rms(mix(dull, kRate / 2), kRate / 10) / rms(mix(plain, kRate / 2), kRate / 10);
        EXPECT_GE(kept, c.minKept);
        EXPECT_LE(kept, c.maxKept);
    }
}

TEST(Mixer, PausedAllHoldsEverythingAndTheListenerOnlySilences) {
    Mixer m(kRate, 1);
    const auto ramp = clipOf({1, 2, 3, 4, 5, 6});
    const engine::VoiceId v = m.createVoice();
    m.start(v, ramp, false, 0.0, 1.0f);
    EXPECT_EQ(mix(m, 1), (std::vector<int16_t>{1}));

    const engine::VoiceId own = m.createVoice();
    m.start(own, ramp, true, 0.0, 1.0f);
    m.pause(own);
    m.setAllPaused(true);
    m.start(m.createVoice(), ramp, false, 0.0, 1.0f);  // what starts while all is paused waits
    EXPECT_EQ(mix(m, 2), (std::vector<int16_t>{0, 0}));
    m.setAllPaused(false);
    EXPECT_EQ(mix(m, 1), (std::vector<int16_t>{2 + 1}))
        << "both go on from where they were; the one paused on its own stays paused";
    m.stop(own);

    m.setListenerEnabled(false);
    EXPECT_EQ(mix(m, 2), (std::vector<int16_t>{0, 0}));
    m.setListenerEnabled(true);
    EXPECT_EQ(mix(m, 1), (std::vector<int16_t>{5 + 4})) << "unheard, the clips moved on";
}

}  // namespace
