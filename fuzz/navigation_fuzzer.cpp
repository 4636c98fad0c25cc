// The fuzzer's bytes become a level of solid boxes (centre, size, turn, and
// now and then a raw float, NaN and infinity among them) that the navigation
// bakes; routes are then asked between points of the level. Checked: the
// bake ends (libFuzzer's time-out) within its memory (-rss_limit_mb) for any
// boxes, a level it refuses says so in the log, and a route's corners are
// finite and no more than asked for.
#include "fuzz_world.h"

#include "engine/physics/physics.h"
#include "engine/core/transform.h"
#include "kit/navigation.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// Mostly plausible numbers (within the content's range), sometimes any bits.
float number(FuzzedDataProvider& in, float low, float high) {
    if (in.ConsumeIntegralInRange<int>(0, 15) == 0) return std::bit_cast<float>(in.ConsumeIntegral<std::uint32_t>());
    return in.ConsumeFloatingPointInRange<float>(low, high);
}

glm::vec3 vector(FuzzedDataProvider& in, float low, float high) {
    const float x = number(in, low, high), y = number(in, low, high);
    return {x, y, number(in, low, high)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    fuzz::FuzzWorld fw(NIGHTJAR_CONTENT_DIR);
    engine::World& world = fw.world();
    const int boxes = in.ConsumeIntegralInRange<int>(1, 48);
    for (int i = 0; i < boxes && in.remaining_bytes() > 0; ++i) {
        engine::SceneObject& o = world.createObject("Box");
        o.transform.position = vector(in, -10000.0f, 10000.0f);
        o.transform.rotation = engine::fromEulerDegrees(vector(in, -360.0f, 360.0f));
        if (in.ConsumeBool()) o.transform.scale = vector(in, -10000.0f, 10000.0f);
        auto& box = o.addComponent<engine::BoxCollider>();
        box.size = vector(in, 0.0f, 10000.0f);
        box.isTrigger = in.ConsumeIntegralInRange<int>(0, 7) == 0;
    }
    world.step(1.0 / 60.0);
    kit::Navigation& nav = world.part<kit::Navigation>();
    const std::size_t errorsBefore = fw.errorsLogged();
    (void)nav.ready();
    if (fw.errorsLogged() > errorsBefore && fw.lastError().find("navigation: ") != 0)
        fuzz::fail("baking logged an error that does not say it is the navigation's", fw.lastError());
    std::array<glm::vec3, 16> corners{};
    for (int r = 0; r < 4 && in.remaining_bytes() > 0; ++r) {
        std::size_t count = 99;
        const glm::vec3 from = vector(in, -200.0f, 200.0f), to = vector(in, -200.0f, 200.0f);
        const kit::Navigation::Route route = nav.findRoute(from, to, corners.data(), corners.size(), count);
        if (count > corners.size()) fuzz::fail("a route wrote more corners than asked for", "");
        if (route != kit::Navigation::Route::None)
            for (std::size_t k = 0; k < count; ++k)
                if (!std::isfinite(corners[k].x) || !std::isfinite(corners[k].y) || !std::isfinite(corners[k].z))
                    fuzz::fail("a route has a corner that is not a finite point", "");
    }
    world.step(1.0 / 60.0);
    return 0;
}
