// The menu music through the real mixer output, with SDL's disk driver
// writing what the device plays to a file: the clip's own samples arrive,
// stop when the music is switched off, start again from the clip's beginning
// when it is switched on, and stop again when the music is paused.
#include "engine/data/scene_loader.h"
#include "audio_fixture.h"
#include "disk_audio.h"

#include "register.h"

#include <SDL_mixer.h>

#include <fstream>

using namespace test;

namespace {

// How many samples from `at` on are the clip's own, from its beginning.
std::size_t matchingRun(const std::vector<int16_t>& heard, const std::vector<int16_t>& clip, std::size_t at) {
    std::size_t n = 0;
    while (at + n < heard.size() && n < clip.size() && heard[at + n] == clip[n]) ++n;
    return n;
}

std::size_t silentRun(const std::vector<int16_t>& heard, std::size_t at) {
    std::size_t n = 0;
    while (at + n < heard.size() && heard[at + n] == 0) ++n;
    return n;
}

}  // namespace

TEST(MixerMusic, MenuMusicReachesTheDeviceAndStopsWhenSwitchedOffOrPaused) {
    TempDir dir;
    const std::filesystem::path raw = dir.path() / "device.raw";
    const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    const ScopedEnv file("SDL_DISKAUDIOFILE", raw.string());
    std::string error;
    std::unique_ptr<engine::AudioOutput> out = engine::makeMixerAudioOutput(&error);
    if (!out) GTEST_SKIP() << "SDL's disk audio driver cannot open here: " << error;
    int rate = 0;
    int channels = 0;
    Uint16 format = 0;
    ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
    ASSERT_EQ(format, AUDIO_S16SYS);

    resetAudioClassState();
    std::vector<int16_t> clip;
    {
        engine::Registry registry;
        game::registerTypes(registry);
        engine::HeadlessWorld::Options options;
        options.audio = out.get();
        options.devBuild = false;
        engine::HeadlessWorld headless(registry, audioContentDir(), std::move(options));
        engine::World& world = headless.world();
        ASSERT_EQ(headless.buildOrderError(), "");
        ASSERT_TRUE(world.loadSceneNow("Menu", &error)) << error;
        AudioManager& manager = *AudioManager::Instance;
        clip = inDeviceFormat(*manager.MainMenuClip, rate, channels);
        auto& musicButton = world.findPath("Canvas/Music")->requireComponent<engine::Button>();

        manager.PlaySingleBg(manager.MainMenuClip, 100.0f, true);
        runFor(world, 0.5);
        ASSERT_TRUE(musicButton.click());  // music off
        runFor(world, 0.4);
        ASSERT_TRUE(musicButton.click());  // music on: from the beginning
        runFor(world, 0.5);
        manager.StopSingle();
        runFor(world, 0.4);
    }
    out.reset();  // closes the device, which finishes the file
    ASSERT_FALSE(clip.empty());

    std::vector<int16_t> heard;
    std::ifstream in(raw, std::ios::binary);
    int16_t s = 0;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) heard.push_back(s);

    const auto perSecond = static_cast<std::size_t>(rate * channels);
    const std::size_t lead = perSecond / 100;
    const std::size_t window = perSecond / 50;
    ASSERT_GT(heard.size(), perSecond) << "the disk driver wrote only " << heard.size() << " samples";

    std::size_t at = 0;
    for (const char* stretch : {"first start", "start after music on"}) {
        SCOPED_TRACE(stretch);
        const std::optional<std::size_t> start = findClipStart(heard, clip, at, lead, window);
        ASSERT_TRUE(start) << "the clip's samples never arrive";
        const std::size_t played = matchingRun(heard, clip, *start);
        EXPECT_GE(played, perSecond * 3 / 10) << "the clip should be heard, sample for sample, for most of 0.5 s";
        EXPECT_LE(played, perSecond * 7 / 10);
        const std::size_t quiet = silentRun(heard, *start + played);
        EXPECT_GE(quiet, perSecond / 4) << "silence should follow for most of the 0.4 s the music was off";
        at = *start + played + quiet;
    }
    EXPECT_EQ(at, heard.size()) << "silent to the end after the pause";
}
