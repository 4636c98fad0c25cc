/*
 * Checks the clip loader and both audio outputs, from the bytes of a file up to the samples a
 * device receives. Small builders assemble WAV files in memory, TempDir puts them on disk, and
 * loadClip reads them back for comparison with what was written. The silent output is judged by
 * the voice state it records. The mixer output is judged from outside: SDL's disk driver writes
 * the sound to a file, whose loudness is measured once the output is closed. Tests that read the
 * game's own content are built only when NIGHTJAR_CONTENT_DIR is defined.
 */
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using engine::AudioClip;
using engine::loadClip;

namespace fs = std::filesystem;

// --- writing WAV files byte by byte, so broken ones can be made too ---------

std::string u16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }

// Low half first, as RIFF numbers are little-endian: 44100 is 0xAC44 and becomes the bytes 44 AC
// 00 00.
std::string u32(std::uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); }

// The size field holds the body's length without the pad byte that keeps chunks on even offsets:
// chunk("junk", "abc") states 3 but takes 4 + 4 + 3 + 1 = 12 bytes. A claimedSize replaces only
// the stated number, so a header can promise more bytes than follow it.
std::string chunk(const std::string& id, const std::string& body, std::optional<std::uint32_t> claimedSize = {}) {
    std::string out = id + u32(claimedSize.value_or(static_cast<std::uint32_t>(body.size()))) + body;
    if (body.size() % 2) out += '\0';
    return out;
}

// Derives the two dependent fields so that a case differs from a valid file only in the values it
// passes. Stereo at 16 bits and 44100 Hz gives an align of 4 bytes per frame and 176400 bytes per
// second.
std::string fmtChunk(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits) {
    const unsigned align = channels * bits / 8;
    return chunk("fmt ", u16(tag) + u16(channels) + u32(rate) + u32(rate * align) + u16(align) + u16(bits));
}

// The RIFF size counts the four bytes of "WAVE" and the chunks, but not the eight bytes of "RIFF"
// and the size itself.
std::string riff(const std::string& chunks) {
    return "RIFF" + u32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// The cast to unsigned keeps the two's complement bits, so -1000 becomes 0xFC18 and is written as
// 18 FC.
std::string samples16(const std::vector<int16_t>& values) {
    std::string out;
    for (int16_t v : values) out += u16(static_cast<std::uint16_t>(v));
    return out;
}

// A scratch directory that lives as long as the object. The process id keeps test runs in parallel
// processes apart; within one process the path is the same each time, so two objects alive at once
// would share it and the first to go would delete the other's files.
class TempDir {
public:
    TempDir() : root(fs::temp_directory_path() / ("nightjar_audio_test_" + std::to_string(::getpid()))) {
        fs::create_directories(root);
    }
    // The error_code overload reports a failed removal instead of throwing, since an exception
    // leaving a destructor would end the test program.
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before a
    // loader can open the file. Binary mode keeps the bytes exactly as given.
    fs::path write(const std::string& name, const std::string& bytes) const {
        const fs::path file = root / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    fs::path root;
};

// --- WAV loader ---------------------------------------------------------------

struct GoodWav {
    const char* label;
    std::string bytes;
    int rate;
    int channels;
    // Expected samples after conversion to 16 bits, with the channels interleaved.
    std::vector<int16_t> samples;
};

TEST(WavLoader, DecodesPcmFiles) {
    // An extensible header carries a marker as its format tag, and the real tag, here 1 for PCM,
    // comes first in the sub-format at its end. The 14 bytes after it are filler, so this case
    // passes only if the loader goes by that tag and accepts such a tail.
    const std::string extensiblePcm = chunk("fmt ", u16(0xFFFE) + u16(1) + u32(8000) + u32(16000) + u16(2) + u16(16) +
                                                        u16(22) + u16(16) + u32(4) + u16(1) + std::string(14, '\x10'));
    // 8-bit WAV samples are unsigned around 128 and are expected as (v - 128) * 256: 0x00 gives
    // -32768, 0x80 gives 0 and 0xFF gives 127 * 256 = 32512. Their string needs its explicit
    // length 3, because its first byte is a NUL that would otherwise end it.
    const std::vector<GoodWav> cases = {
        // An odd-sized chunk before "fmt " and one between it and "data" must be skipped, pad byte included.
        {"stereo16",
         riff(chunk("junk", "abc") + fmtChunk(1, 2, 44100, 16) + chunk("LIST", "INFOx") +
              chunk("data", samples16({1000, -1000, 32767, -32768}))),
         44100,
         2,
         {1000, -1000, 32767, -32768}},
        {"mono8",
         riff(fmtChunk(1, 1, 11025, 8) + chunk("data", std::string("\x00\x80\xff", 3))),
         11025,
         1,
         {-32768, 0, 32512}},
        {"extensible", riff(extensiblePcm + chunk("data", samples16({7, -7}))), 8000, 1, {7, -7}},
    };
    TempDir dir;
    for (const GoodWav& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        dir.write(std::string(c.label) + ".wav", c.bytes);
        const auto clip = loadClip(dir.root, std::string(c.label) + ".wav", &error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(clip->name, c.label);
        EXPECT_EQ(clip->sampleRate, c.rate);
        EXPECT_EQ(clip->channels, c.channels);
        EXPECT_EQ(clip->samples, c.samples);
        // Length counts frames, not samples: the stereo case has 4 samples, so 2 frames, and lasts
        // 2 / 44100 s.
        EXPECT_DOUBLE_EQ(clip->length, static_cast<double>(c.samples.size() / c.channels) / c.rate);
    }
}

struct BadWav {
    const char* label;
    std::string bytes;
    const char* problem;  // part of the expected message
};

TEST(WavLoader, RejectsBadFilesNamingTheFile) {
    // Four samples make whole frames for the mono 16-bit header and for the 32-bit one, so in
    // those cases the leftover size cannot be the reason for rejection.
    const std::string data = chunk("data", samples16({1, 2, 3, 4}));
    // Each case aims at one reason for rejection. "data_past_end" holds 4 bytes but claims 4000.
    // "chunk_past_end" claims 0x7FFFFFFF, the largest signed 32-bit value, so a bounds check that
    // adds it to an offset in 32-bit signed arithmetic would overflow. "partial_frame" has 6 bytes
    // where a stereo frame takes 4.
    const std::vector<BadWav> cases = {
        {"empty", "", "empty"},
        {"not_riff", "fLaC" + std::string(40, '\0'), "not a RIFF WAVE"},
        {"wave_missing", "RIFF" + u32(4) + "AVI " + fmtChunk(1, 1, 8000, 16), "not a RIFF WAVE"},
        {"truncated_header", "RIFF" + u32(100), "truncated header"},
        {"data_past_end", riff(fmtChunk(1, 1, 8000, 16) + chunk("data", samples16({1, 2}), 4000)), "'data'"},
        {"chunk_past_end", riff(fmtChunk(1, 1, 8000, 16) + chunk("LIST", "ab", 0x7FFFFFFF) + data), "'LIST'"},
        {"zero_channels", riff(fmtChunk(1, 0, 8000, 16) + data), "zero channels"},
        {"zero_rate", riff(fmtChunk(1, 1, 0, 16) + data), "sample rate of zero"},
        {"six_channels", riff(fmtChunk(1, 6, 8000, 16) + data), "channel count 6"},
        {"24_bit", riff(fmtChunk(1, 1, 8000, 24) + chunk("data", std::string(6, '\1'))), "24 bits"},
        {"float", riff(fmtChunk(3, 1, 8000, 32) + data), "sample format 3"},
        {"adpcm", riff(fmtChunk(2, 1, 8000, 4) + data), "sample format 2"},
        {"short_fmt", riff(chunk("fmt ", u16(1) + u16(1)) + data), "too short"},
        {"no_fmt", riff(data), "no fmt chunk"},
        {"no_data", riff(fmtChunk(1, 1, 8000, 16)), "no data chunk"},
        {"partial_frame", riff(fmtChunk(1, 2, 8000, 16) + chunk("data", samples16({1, 2, 3}))), "whole number"},
    };
    TempDir dir;
    for (const BadWav& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = std::string(c.label) + ".wav";
        dir.write(file, c.bytes);
        std::string error;
        EXPECT_EQ(loadClip(dir.root, file, &error), nullptr);
        // The name must appear in quotes, so that a message about one bad file among many can be
        // traced to it.
        EXPECT_NE(error.find("'" + file + "'"), std::string::npos) << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(loadClip(dir.root, "missing.wav", &error), nullptr);
    EXPECT_NE(error.find("missing.wav"), std::string::npos) << error;
    // The error pointer is optional: a failed load without one must still return null and not
    // write through it.
    EXPECT_EQ(loadClip(dir.root, "missing.wav", nullptr), nullptr);
}

#ifdef NIGHTJAR_CONTENT_DIR
TEST(OggLoader, DecodesASongAndRejectsBrokenStreamsNamingTheFile) {
    std::string error;
    const auto song = loadClip(NIGHTJAR_CONTENT_DIR, "audio/main_menu.ogg", &error);
    ASSERT_NE(song, nullptr) << error;
    EXPECT_EQ(song->name, "main_menu");
    EXPECT_EQ(song->channels, 1);
    EXPECT_EQ(song->sampleRate, 16000);
    EXPECT_NEAR(song->length, 66.56, 0.01);

    std::ifstream in(fs::path(NIGHTJAR_CONTENT_DIR) / "audio/main_menu.ogg", std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as the
    // declaration of a function named whole.
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Bad {
        const char* label;
        std::string bytes;
    };
    // The second case is the start of a real song, so its first bytes are valid and the decoder
    // gets some way in before the data ends.
    const Bad cases[] = {
        {"page_of_zeros", "OggS" + std::string(200, '\0')},
        {"cut_in_its_headers", whole.substr(0, 100)},
        {"only_the_magic", "OggS"},
    };
    TempDir dir;
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = std::string(c.label) + ".ogg";
        dir.write(file, c.bytes);
        EXPECT_EQ(loadClip(dir.root, file, &error), nullptr);
        EXPECT_NE(error.find("'" + file + "'"), std::string::npos) << error;
        // The file name ends in lower-case ".ogg", so a capitalised "Ogg" has to come from the
        // message itself. As error is shared by all the cases, the check for the file name also
        // proves that it was rewritten this time.
        EXPECT_NE(error.find("Ogg"), std::string::npos) << error;
    }
}
#endif

// --- silent output ----------------------------------------------------------

std::shared_ptr<const AudioClip> clipOfLength(const std::string& name, double seconds, int rate = 100) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = rate;
    clip->channels = 1;
    // At the default rate of 100 a 4 s clip needs just 400 zero samples; the silent output is
    // tested on positions and state, not on sound.
    clip->samples.assign(static_cast<std::size_t>(seconds * rate), 0);
    clip->length = seconds;
    return clip;
}

TEST(SilentAudioOutput, RecordsWhatItIsTold) {
    engine::SilentAudioOutput out;
    const auto music = clipOfLength("music", 4.0);
    const auto click = clipOfLength("click", 0.1);

    const engine::VoiceId a = out.createVoice();
    const engine::VoiceId b = out.createVoice();
    // 0 stands for "no voice" and must not be handed out as an id.
    ASSERT_NE(a, 0u);
    ASSERT_NE(a, b);
    EXPECT_EQ(out.voiceCount(), 2u);

    out.start(a, music, true, 1.5, 0.25f);
    // This pointer is read again after each later call on the voice, so the state has to stay in
    // place while the voice exists. Once the voice is destroyed the test asks the output afresh
    // instead.
    const engine::VoiceState* v = out.voice(a);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->clip, music);
    EXPECT_TRUE(v->loop);
    EXPECT_TRUE(v->playing);
    EXPECT_FALSE(v->paused);
    EXPECT_DOUBLE_EQ(v->position, 1.5);
    EXPECT_FLOAT_EQ(v->volume, 0.25f);

    out.pause(a);
    EXPECT_TRUE(v->paused);
    out.start(a, music, false, 0.0, 2.0f);  // a start un-pauses; volumes out of range are clamped
    EXPECT_FALSE(v->paused);
    EXPECT_FALSE(v->loop);
    EXPECT_FLOAT_EQ(v->volume, 1.0f);
    EXPECT_EQ(v->starts, 2);
    out.setVolume(a, 0.5f);
    EXPECT_FLOAT_EQ(v->volume, 0.5f);

    out.playOneShot(a, click, 0.8f, -3.0f, 1500.0f);  // a pan past the left edge is held at it
    out.playOneShot(b, click, 0.3f, 0.0f, 0.0f);
    EXPECT_EQ(v->clip, music) << "a one-shot leaves the voice's own clip alone";
    EXPECT_EQ(v->oneShots, 1);
    EXPECT_EQ(v->lastOneShot, click);
    EXPECT_FLOAT_EQ(v->lastOneShotVolume, 0.8f);
    EXPECT_FLOAT_EQ(v->lastOneShotPan, -1.0f);
    EXPECT_FLOAT_EQ(v->lastOneShotLowpass, 1500.0f);
    // Counts over all voices: one on a and one on b.
    EXPECT_EQ(out.oneShotCount(), 2);

    EXPECT_TRUE(out.listenerEnabled());
    out.setListenerEnabled(false);
    EXPECT_FALSE(out.listenerEnabled());

    out.stop(a);
    EXPECT_FALSE(v->playing);
    out.pause(a);
    EXPECT_FALSE(v->paused) << "a stopped voice has nothing to pause";

    out.destroyVoice(a);
    EXPECT_EQ(out.voice(a), nullptr);
    EXPECT_EQ(out.voiceCount(), 1u);
    const engine::VoiceId c = out.createVoice();  // takes the freed slot
    EXPECT_NE(c, a);
    EXPECT_EQ(out.voice(a), nullptr) << "an old id must not reach the voice that reuses its slot";
    // Starting through the old id must do nothing at all, so the voice now in the slot stays idle.
    out.start(a, music, true, 0.0, 1.0f);
    EXPECT_FALSE(out.voice(c)->playing);
    EXPECT_EQ(out.voice(0), nullptr);
    out.stop(0);  // unknown voices are ignored
}

// Both outputs keep their voices in one table; through the silent one: an id
// kept after its voice ended never reaches a later voice in the same slot,
// not even once the slot's 16-bit generation has run out (the slot retires).
TEST(SilentAudioOutput, AKeptIdNeverReachesALaterVoiceInItsSlot) {
    engine::SilentAudioOutput out;
    const engine::VoiceId first = out.createVoice();
    ASSERT_NE(first, 0u);
    out.destroyVoice(first);
    engine::VoiceId last = 0;
    // With the first voice this makes 65535 uses of the slot, which covers generations 1 to
    // 0xffff.
    for (int i = 0; i < 65534; ++i) {  // the same slot, again and again
        last = out.createVoice();
        // The low 16 bits of an id name the slot. These are ASSERTs so that a fault stops the loop
        // at once instead of reporting tens of thousands of times.
        ASSERT_EQ(last & 0xffffu, first & 0xffffu);
        ASSERT_EQ(out.voice(first), nullptr) << "after " << i << " reuses";
        out.destroyVoice(last);
    }
    EXPECT_EQ(out.voiceCount(), 0u);
    const engine::VoiceId next = out.createVoice();  // generation 0xffff was the last: a new slot
    EXPECT_NE(next & 0xffffu, first & 0xffffu);
    EXPECT_NE(out.voice(next), nullptr);
    EXPECT_EQ(out.voice(first), nullptr);
    EXPECT_EQ(out.voice(last), nullptr);
}

// All three voices start at 0.5 s in a 1 s clip. After 0.25 s they would be at 0.75; after 0.5 s
// more at 1.25, where the one-time voice ends held at 1.0, the looped one wraps to 0.25, and the
// paused one has not moved from 0.5.
TEST(SilentAudioOutput, UpdateMovesPlayingVoicesAndEndsOneTimeClips) {
    engine::SilentAudioOutput out;
    const auto clip = clipOfLength("tone", 1.0);
    const engine::VoiceId once = out.createVoice();
    const engine::VoiceId looped = out.createVoice();
    const engine::VoiceId held = out.createVoice();
    out.start(once, clip, false, 0.5, 1.0f);
    out.start(looped, clip, true, 0.5, 1.0f);
    out.start(held, clip, true, 0.5, 1.0f);
    out.pause(held);

    out.update(0.25);
    EXPECT_DOUBLE_EQ(out.voice(once)->position, 0.75);
    EXPECT_TRUE(out.voice(once)->playing);
    out.update(0.5);
    EXPECT_FALSE(out.voice(once)->playing);
    EXPECT_DOUBLE_EQ(out.voice(once)->position, 1.0);
    EXPECT_TRUE(out.voice(looped)->playing);
    EXPECT_NEAR(out.voice(looped)->position, 0.25, 1e-9);
    EXPECT_DOUBLE_EQ(out.voice(held)->position, 0.5);
}

// --- mixer output through SDL's disk driver -------------------------------

class ScopedEnv {
public:
    // The old value is copied before setenv runs, as the pointer from getenv may not survive the
    // change. The name is kept as a bare pointer, so it must outlive the object; string literals
    // do.
    ScopedEnv(const char* name, const std::string& value) : name(name) {
        if (const char* old = std::getenv(name)) previous = old;
        ::setenv(name, value.c_str(), 1);
    }
    // A variable that was not set is removed again, because one set to an empty text is not the
    // same to a program reading it.
    ~ScopedEnv() {
        if (previous) {
            ::setenv(name, previous->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

// Amplitude is a share of full scale, so 0.5 peaks near 16383. The mixer test's 0.2 s at 440 Hz
// holds 88 whole cycles, so the loop joins without a jump.
std::shared_ptr<const AudioClip> sine(double seconds, int rate, double hz, double amplitude) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "sine";
    clip->sampleRate = rate;
    clip->channels = 1;
    const auto frames = static_cast<std::size_t>(seconds * rate);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        clip->samples.push_back(static_cast<int16_t>(amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * hz * t)));
    }
    clip->length = seconds;
    return clip;
}

// Runs frames for `seconds` of real time; the disk driver writes in real time.
void runFor(engine::AudioOutput& out, double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        // Each pass reports a nominal 10 ms although the sleep may take longer, so a position
        // counted from these updates can lag behind real time. The caller measures the device's
        // file instead.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        out.update(0.01);
    }
}

// The order of the locals matters. The variables must be set before the output opens the device,
// and since locals are destroyed in reverse, the output is gone before the environment is restored
// and the directory deleted.
TEST(MixerAudioOutput, DiskDriverHearsAClipAndSilenceAfterPause) {
    TempDir dir;
    const fs::path raw = dir.root / "device.raw";
    const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    const ScopedEnv file("SDL_DISKAUDIOFILE", raw.string());

    std::string error;
    std::unique_ptr<engine::AudioOutput> out = engine::makeMixerAudioOutput(&error);
    if (!out) GTEST_SKIP() << "SDL's disk audio driver cannot open here: " << error;

    int rate = 0;
    int channels = 0;
    Uint16 format = 0;
    // Asks what the device really opened with, as rate and channel count may vary; the size of the
    // loudness blocks below is worked out from the answer.
    ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
    ASSERT_EQ(format, AUDIO_S16SYS) << "the output asks the device for signed 16-bit samples";
    EXPECT_EQ(engine::makeMixerAudioOutput(&error), nullptr);
    EXPECT_NE(error.find("already open"), std::string::npos) << error;

    const engine::VoiceId voice = out->createVoice();
    // A 22050 Hz mono clip also checks the conversion to the device's format.
    out->start(voice, sine(0.2, 22050, 440.0, 0.5), true, 0.05, 1.0f);
    // The clip lasts 0.2 s and starts 0.05 s in, so staying loud for 0.5 s also needs the loop to
    // work.
    runFor(*out, 0.5);
    out->pause(voice);
    runFor(*out, 0.3);
    out.reset();  // closes the device, which finishes the file

    std::ifstream in(raw, std::ios::binary);
    std::vector<int16_t> samples;
    int16_t s = 0;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);

    // Loudness per 10 ms block. A 0.5 sine has an RMS near 11600; silence is 0.
    const std::size_t block = static_cast<std::size_t>(rate / 100 * channels);
    std::vector<double> rms;
    // A last block that is not full is left out, since its mean would be taken over too few
    // samples.
    for (std::size_t at = 0; at + block <= samples.size(); at += block) {
        double sum = 0.0;
        for (std::size_t i = at; i < at + block; ++i) sum += static_cast<double>(samples[i]) * samples[i];
        rms.push_back(std::sqrt(sum / static_cast<double>(block)));
    }
    // About 0.8 s were run, or some 80 blocks of 10 ms; 50 leaves room for a slow machine.
    ASSERT_GE(rms.size(), 50u) << "the disk driver wrote only " << samples.size() << " samples";

    // Expected: a short lead-in of silence at most, a loud stretch while the
    // clip plays, then silence to the end once it is paused.
    std::size_t i = 0;
    while (i < rms.size() && rms[i] < 5000.0) ++i;
    EXPECT_LE(i, 10u) << "sound should start within 0.1 s of the device opening";
    // The limit of 5000 lies well between the tone's 11600 and silence, so blocks fall clearly on
    // one side. The 25 blocks asked for are half of the 0.5 s played.
    const std::size_t loudStart = i;
    while (i < rms.size() && rms[i] > 5000.0) ++i;
    EXPECT_GE(i - loudStart, 25u) << "the clip should be heard for most of the 0.5 s it played";
    if (i < rms.size()) ++i;  // the block in which the pause landed may hold both
    const std::size_t quietStart = i;
    for (; i < rms.size(); ++i) EXPECT_LT(rms[i], 1.0) << "block " << i << " after the pause is not silent";
    EXPECT_GE(rms.size() - quietStart, 10u) << "the paused stretch should last most of 0.3 s";
}

// --- the game's own clips ---------------------------------------------------

#ifdef NIGHTJAR_CONTENT_DIR
TEST(AudioContent, GameClipsLoadAndFitTheirUse) {
    struct Expected {
        const char* name;
        int rate;
        double minLength, maxLength;  // seconds
    };
    const Expected clips[] = {
        // Every clip is compressed (Ogg Vorbis): the page a phone downloads carries them.
        // The music the game plays: a minute or more, in sections.
        {"main_menu", 16000, 60.0, 90.0},
        {"background_music", 16000, 60.0, 90.0},
        // Screens' loops no operation plays.
        {"level_selection", 22050, 4.0, 8.0},
        {"game_play", 22050, 4.0, 8.0},
        {"weapon_selection", 22050, 4.0, 8.0},
        // Effects.
        {"play_button_click", 22050, 0.01, 1.0},
        {"close_button", 22050, 0.01, 1.0},
        {"generic_button", 22050, 0.01, 1.0},
        {"level_failed", 22050, 0.01, 1.0},
        {"level_success", 22050, 0.01, 1.0},
        {"achievement_unlocked", 22050, 0.01, 1.0},
        {"jump_scare", 22050, 0.01, 1.0},
        {"typewriter", 22050, 0.01, 1.0},
        {"grab", 22050, 0.01, 1.0},
        // The fight: a shot carries a tail; the blast rolls on longer.
        {"gunshot_player", 22050, 0.6, 1.2},
        {"gunshot_enemy", 22050, 0.6, 1.2},
        {"impact", 22050, 0.01, 1.0},
        {"hit_marker", 22050, 0.01, 1.0},
        {"footstep", 22050, 0.01, 1.0},
        {"bomb_beep", 22050, 0.01, 1.0},
        {"explosion", 22050, 1.0, 3.0},
    };
    for (const Expected& c : clips) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto clip = loadClip(NIGHTJAR_CONTENT_DIR, "audio/" + std::string(c.name) + ".ogg", &error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(clip->name, c.name);
        EXPECT_EQ(clip->channels, 1) << "mono keeps the page small; the mixer pans";
        EXPECT_EQ(clip->sampleRate, c.rate);
        EXPECT_GE(clip->length, c.minLength);
        EXPECT_LE(clip->length, c.maxLength);
        // Alone, every clip passes the limiter untouched.
        int peak = 0;
        // Taken as int, where 32768, the magnitude of the lowest sample, still fits.
        for (int16_t s : clip->samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        // kCeiling is a share of full scale, so it is turned into a sample value first. The peak
        // has to stay strictly below it.
        EXPECT_LT(peak, static_cast<int>(engine::Mixer::kCeiling * 32768.0f));
    }
}
#endif

}  // namespace
