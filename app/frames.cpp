/*
 * Steps the world without drawing and lays the interface out on demand: a step marks the layout
 * stale, and the next request for the devices redoes it once.
 */
#include "frames.h"

#include "engine/core/world.h"

namespace app {

HeadlessFrames::HeadlessFrames(engine::World& world, float pixelsPerMm, engine::UiInsets safe)
    : world_(&world), devices_(std::make_unique<PlayerDevices>(world)), pixelsPerMm_(pixelsPerMm), safe_(safe) {
    devices_->setDisplay(pixelsPerMm_, safe_);
}

void HeadlessFrames::worldReplaced(engine::World& world) {
    world.setLockstepLoads(true);
    world_ = &world;
    // Fresh devices start without the display settings, so the stored ones are applied again.
    devices_ = std::make_unique<PlayerDevices>(world);
    devices_->setDisplay(pixelsPerMm_, safe_);
    laidOut_ = false;
}

PlayerDevices& HeadlessFrames::devices() {
    if (!laidOut_) {
        devices_->layOut();
        laidOut_ = true;
    }
    return *devices_;
}

void HeadlessFrames::step(double seconds) {
    world_->step(seconds);
    // Comes after the world's step, so input delivered since the last frame still counts for this
    // one.
    devices_->beginEvents();
    laidOut_ = false;
}

bool HeadlessFrames::screenshot(const std::string& file, std::string* error) {
    *error = "no picture of '" + file + "': a headless run draws nothing (run the script in a window)";
    return false;
}

}  // namespace app
