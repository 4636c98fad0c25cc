// Effects state: flashes burn for their lifetime of game time, and the
// animator's fade states give a cover's opacity over a second of real time.
#include "harness.h"

#include "engine/ui/animator.h"
#include "engine/render/effects.h"

#include <gtest/gtest.h>

namespace {

// The lifetime is 0.1 s, so progress is elapsed game time divided by 0.1. Opacity falls from 1 as
// progress rises, and the size factor starts at 1 and gains growth times progress.
TEST(Flash, BurnsForItsLifetimeOfGameTimeFadingAndGrowing) {
    test::Harness h;
    h.loadText(R"({"objects": [{"name": "Muzzle", "components": [
        {"type": "Flash", "lifetime": 0.1, "growth": 2}]}]})");
    auto& flash = h.object("Muzzle").requireComponent<engine::Flash>();
    h.step();
    EXPECT_FALSE(flash.burning()) << "a muzzle flash waits for its shot";
    EXPECT_FLOAT_EQ(flash.opacity(), 0.0f);

    // No step runs between firing and the next three checks: the shot has to show at full strength
    // at once, at progress 0.
    flash.Fire();
    EXPECT_TRUE(flash.burning());
    EXPECT_FLOAT_EQ(flash.opacity(), 1.0f);
    EXPECT_FLOAT_EQ(flash.sizeFactor(), 1.0f);
    // Three steps of 1/60 s make 0.05 s, half the lifetime. Opacity is then 1 - 0.5 = 0.5 and size
    // 1 + 2 * 0.5 = 2.
    h.step(3, 1.0 / 60.0);
    EXPECT_NEAR(flash.progress(), 0.5f, 1e-4f);
    EXPECT_NEAR(flash.opacity(), 0.5f, 1e-4f);
    EXPECT_NEAR(flash.sizeFactor(), 2.0f, 1e-4f);

    h.world().time().timeScale = 0.0f;
    h.step(30);
    EXPECT_NEAR(flash.progress(), 0.5f, 1e-4f) << "a paused game holds its flashes";
    h.world().time().timeScale = 1.0f;
    // Four steps, not three: with the 0.05 s already burnt, three would land exactly on 0.1 s,
    // where rounding could decide the result. Four reach about 0.117 s.
    h.step(4, 1.0 / 60.0);
    EXPECT_FALSE(flash.burning());
    EXPECT_TRUE(h.object("Muzzle").activeSelf()) << "a weapon's flash stays for the next shot";

    flash.Fire();
    EXPECT_TRUE(flash.burning()) << "each shot fires it again";
}

TEST(Flash, AnExplosionPlaysOnSpawnAndRemovesItself) {
    test::Harness h;
    h.loadText(R"({"objects": [{"name": "Blast", "components": [
        {"type": "Flash", "lifetime": 0.5, "playOnStart": true, "removeWhenDone": true}]}]})");
    // Checked straight after loading, before any step, so playOnStart cannot wait for the first
    // update.
    EXPECT_TRUE(h.object("Blast").requireComponent<engine::Flash>().burning()) << "drawn in the frame it appears";
    h.runSeconds(0.45);
    EXPECT_NE(h.world().findPath("Blast"), nullptr);
    // The two runs bracket the 0.5 s lifetime: 0.45 s is still inside it, 0.55 s is past it. The
    // object is looked up by path each time because a kept reference would dangle once it removes
    // itself.
    h.runSeconds(0.1);
    EXPECT_EQ(h.world().findPath("Blast"), nullptr);
}

TEST(Fade, CoversGoFromOpaqueToClearAndBackOverASecondOfRealTime) {
    test::Harness h;
    h.loadText(R"({"objects": [{"name": "Cover", "components": [{"type": "Image"}, {"type": "Animator"}]}]})");
    auto& animator = h.object("Cover").requireComponent<engine::Animator>();
    EXPECT_FLOAT_EQ(engine::fadeOpacity(nullptr), 1.0f);
    EXPECT_FLOAT_EQ(engine::fadeOpacity(&animator), 1.0f) << "no state yet: drawn as it is";

    h.world().time().timeScale = 0.0f;  // real time: fades play while the game is paused
    struct Case {
        const char* trigger;
        double after;
        float opacity;
    };
    // The cases share one animator and run in order, each setting its trigger anew. A fade-in
    // gives 1 - t and a fade-out t, held at the end value after one second, so 3 s still reads 0.
    const Case cases[] = {{"fadein", 0.0, 1.0f},  {"fadein", 0.5, 0.5f},  {"fadein", 1.0, 0.0f},
                          {"fadein", 3.0, 0.0f},  {"fadeout", 0.0, 0.0f}, {"fadeout", 0.25, 0.25f},
                          {"fadeout", 2.0, 1.0f}, {"wave", 0.5, 1.0f}};
    for (const Case& c : cases) {
        animator.SetTrigger(c.trigger);
        h.runSeconds(c.after, 1.0 / 120.0);
        // One step of 1/120 s moves a fade by about 0.008, so the tolerance of 0.01 allows for
        // being a single step off.
        EXPECT_NEAR(engine::fadeOpacity(&animator), c.opacity, 0.01f) << c.trigger << " after " << c.after << " s";
    }
    // A fade-out may stop short of covering, leaving what is under it dimmed;
    // a fade-in still starts from fully covered.
    animator.fadeOutTo = 0.6f;
    // The limit scales the whole fade-out: half a second gives 0.6 * 0.5 = 0.3, and the end value
    // is 0.6.
    for (const Case& c : {Case{"fadeout", 0.5, 0.3f}, Case{"fadeout", 2.0, 0.6f}, Case{"fadein", 0.0, 1.0f}}) {
        animator.SetTrigger(c.trigger);
        h.runSeconds(c.after, 1.0 / 120.0);
        EXPECT_NEAR(engine::fadeOpacity(&animator), c.opacity, 0.01f)
            << c.trigger << " after " << c.after << " s, to 0.6";
    }
}

}  // namespace
