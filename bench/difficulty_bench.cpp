// Difficulty table: each mission played by the autoplay bot as a novice, as
// a thumb (two thumbs on a phone) and as an expert, ten seeded runs each,
// every run in a fresh game started in that mission and judged on its first
// attempt. Prints mission x profile -> wins of 10 and the mean game time of
// the attempts, with the seeds. What the content aims at: the thumb wins
// missions 0-2 in at least 8 of 10 runs, from mission 3 on no more of a
// mission than of the one before, and the last in at least 2 of 10; the
// novice's missions last 45 to 120 s on average (a fight, not a sprint); the
// expert wins every run.
//
// Usage: difficulty_bench [first seed, default 1] [one mission only]; DIFF_VERBOSE=1 prints every run
// (outcome, kills, the health the player has left; at a time-out who is still standing), DIFF_LOG=1 the game's log,
// DIFF_CONTENT=DIR plays the content in DIR (a copy being tuned) instead of content/.
#include "autoplay.h"
#include "bench_world.h"

#include "mission/player_data.h"

#include "kit/actor.h"
#include "kit/ai_firing.h"
#include "kit/health.h"

#include "engine/core/transform.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <typeindex>

namespace {

constexpr int kMissions = 10;
constexpr int kRuns = 10;
constexpr long kFrameLimit = 60L * 60 * 20;  // the bot times out after 300 s of game time

struct Cell {
    int wins = 0;
    double seconds = 0.0;  // summed over the attempts
    int attempts = 0;
};

// One run: a new game on a fresh preference folder, started in the mission
// scene with `mission` chosen (as its button in the menu would; the menu
// never opens the last one), played once by the bot.
app::MissionResult playOnce(int mission, app::Skill skill, std::uint32_t seed) {
    const char* content = std::getenv("DIFF_CONTENT");
    bench::BenchWorld bw(nullptr, content ? content : NIGHTJAR_CONTENT_DIR);
    engine::World& world = bw.world();
    world.random().seed(seed);
    if (std::getenv("DIFF_LOG")) world.log().addSink(std::make_shared<engine::ConsoleSink>(engine::LogLevel::Info));
    std::string error;
    // The consent scene's first frame sets up the run-wide objects (the ad
    // orchestrator among them) that the mission relies on.
    if (!world.readBuildOrder(&error) || !world.loadSceneNow("Consent", &error)) {
        std::fprintf(stderr, "difficulty bench: %s\n", error.c_str());
        std::exit(1);
    }
    world.setLockstepLoads(true);
    app::HeadlessFrames steps(world);
    steps.step(1.0 / 60.0);
    std::type_index type = typeid(void);
    auto* record = static_cast<PlayerData*>(world.loadedAsset("assets/player_data.json", &type));
    if (!record || type != typeid(PlayerData)) {
        std::fprintf(stderr, "difficulty bench: the consent scene holds no player data record\n");
        std::exit(1);
    }
    record->levelChosen = mission;
    if (!world.loadSceneNow("Mission", &error)) {
        std::fprintf(stderr, "difficulty bench: %s\n", error.c_str());
        std::exit(1);
    }
    std::ostringstream quiet;
    app::Autoplay bot(world, steps, quiet, mission + 1, skill, seed);
    bot.startAt(mission);
    for (long i = 0; i < kFrameLimit && !bot.finished() && bot.results().empty(); ++i) {
        bot.beforeFrame();
        steps.step(1.0 / 60.0);
    }
    // A run that timed out: who is still standing, where, and in what state
    // (an AI in cover that never sees the player, a player stuck at a crate).
    if (std::getenv("DIFF_VERBOSE") && !bot.results().empty() && bot.results().front().outcome == "timed out")
        for (kit::Actor* a : world.findAll<kit::Actor>()) {
            if (!a->alive) continue;
            const glm::vec3 at = a->object().worldPosition();
            const auto* ai = a->object().getComponent<kit::AIFiring>();
            std::fprintf(stderr, "  standing: %s at %.1f %.1f %.1f, AI state %d\n", a->object().name.c_str(), at.x,
                         at.y, at.z, ai ? static_cast<int>(ai->state()) : -1);
        }
    if (std::getenv("DIFF_VERBOSE"))
        if (engine::SceneObject* p = world.findWithTag("Player"))
            if (auto* h = p->getComponent<kit::Health>()) std::fprintf(stderr, "  health left %.0f\n", h->health);
    world.shutdown();
    if (bot.results().empty()) return {mission, "never started", 0.0, 0, 1};
    return bot.results().front();
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint32_t firstSeed = argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 1u;
    // A second argument plays that one mission only (while tuning it).
    const int only = argc > 2 ? std::atoi(argv[2]) : -1;
    constexpr int kSkills = 3;
    const app::Skill skills[kSkills] = {app::Skill::Novice, app::Skill::Thumb, app::Skill::Expert};
    const char* names[kSkills] = {"novice", "thumb", "expert"};
    Cell table[kMissions][kSkills];
    for (int m = 0; m < kMissions; ++m) {
        if (only >= 0 && m != only) continue;
        for (int p = 0; p < kSkills; ++p) {
            for (int r = 0; r < kRuns; ++r) {
                const app::MissionResult result = playOnce(m, skills[p], firstSeed + static_cast<std::uint32_t>(r));
                Cell& c = table[m][p];
                if (std::getenv("DIFF_VERBOSE"))
                    std::fprintf(stderr, "mission %d %s seed %u: %s after %.1f s, %d kills\n", m, names[p],
                                 firstSeed + static_cast<std::uint32_t>(r), result.outcome.c_str(), result.gameSeconds,
                                 result.kills);
                c.wins += result.outcome == "won" ? 1 : 0;
                c.seconds += result.gameSeconds;
                ++c.attempts;
            }
        }
        std::fprintf(stderr, "mission %d played\n", m);
    }
    std::printf("Difficulty: %d runs a mission and profile, seeds %u to %u, first attempts\n", kRuns, firstSeed,
                firstSeed + kRuns - 1);
    std::printf("%-8s %-22s %-22s %-22s\n", "mission", "novice: wins, mean s", "thumb: wins, mean s",
                "expert: wins, mean s");
    bool expertWinsAll = true, thumbWinsEarly = true;
    double noviceSeconds = 0.0;
    int noviceAttempts = 0;
    for (int m = 0; m < kMissions; ++m) {
        char cells[kSkills][32];
        for (int p = 0; p < kSkills; ++p) {
            const Cell& c = table[m][p];
            std::snprintf(cells[p], sizeof cells[p], "%2d/%d  %6.1f", c.wins, kRuns,
                          c.attempts ? c.seconds / c.attempts : 0.0);
        }
        std::printf("%-8d %-22s %-22s %-22s\n", m, cells[0], cells[1], cells[2]);
        expertWinsAll = expertWinsAll && table[m][2].wins == kRuns;
        if (m <= 2) thumbWinsEarly = thumbWinsEarly && table[m][1].wins >= 8;
        noviceSeconds += table[m][0].seconds;
        noviceAttempts += table[m][0].attempts;
    }
    // From mission 3 on the missions get no easier for the thumb, and the last is still won at times.
    bool thumbFalls = true;
    for (int m = 4; m < kMissions; ++m) thumbFalls = thumbFalls && table[m][1].wins <= table[m - 1][1].wins;
    const bool thumbWinsLast = table[kMissions - 1][1].wins >= 2;
    const double noviceMean = noviceAttempts ? noviceSeconds / noviceAttempts : 0.0;
    const bool noviceFights = noviceMean >= 45.0 && noviceMean <= 120.0;
    std::printf("thumb wins missions 0-2 in >= 8 of 10: %s; thumb's wins never rise from mission 3 to 9: %s; "
                "thumb wins mission 9 in >= 2 of 10: %s\n",
                thumbWinsEarly ? "yes" : "NO", thumbFalls ? "yes" : "NO", thumbWinsLast ? "yes" : "NO");
    std::printf("novice's mean mission %.1f s, within 45-120 s: %s; expert wins every run: %s\n", noviceMean,
                noviceFights ? "yes" : "NO", expertWinsAll ? "yes" : "NO");
    return 0;
}
