// The per-frame work of the ads (the readiness refresh and the networks'
// pump) allocates nothing once warm. Counts every global operator new of
// this test program while a window is open.
#include "ads_fixture.h"

#include "adnet/pump.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* allocate(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

// Allocations made by `work`.
template <class F>
long allocationsOf(F&& work) {
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return allocations.load();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

TEST(AdsPerFrame, ReadinessRefreshAndPumpDoNotAllocate) {
    test::AdsWorld w;
    w.settings.video.readyDelay = 0.0;
    w.start();
    w.ads().ShowBanner();
    w.h.step(10);  // warm: banner shown, interstitial loaded, both placements ready
    ASSERT_TRUE(w.ads().vidraAdAvailable);
    ASSERT_EQ(allocationsOf([] {}), 0) << "the counter works";
    ASSERT_GT(allocationsOf([] { delete new int(1); }), 0) << "the counter works";

    MorlendAds& ads = w.ads();
    EXPECT_EQ(allocationsOf([&] {
                  for (int i = 0; i < 1000; ++i) ads.CheckVidraAdsAvailibilty();
              }),
              0);
    // What the pump does each frame, with nothing coming due.
    EXPECT_EQ(allocationsOf([&] {
                  for (int i = 0; i < 1000; ++i) {
                      w.banner->update(test::kStep);
                      w.video->update(test::kStep);
                  }
              }),
              0);
    auto& pump = w.h.object("Ads").requireComponent<adnet::AdNetworkPump>();
    EXPECT_EQ(allocationsOf([&] { pump.onUpdate(); }), 0);
    // Not ready reads the same way.
    w.video->setFill("video", false);
    w.video->setFill("rewardedVideo", false);
    EXPECT_EQ(allocationsOf([&] { ads.CheckVidraAdsAvailibilty(); }), 0);
    EXPECT_FALSE(ads.vidraAdAvailable);
}
