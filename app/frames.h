#pragma once
// How scenario scripts and the autoplay bot run the game's frames: headless
// (stepped with the interface laid out on a phone's screen) or in the window
// (stepped, drawn, the window's own events handled). Either way the player's
// input goes through PlayerDevices, as the window's events do.
#include "player_devices.h"

#include <memory>
#include <string>

namespace app {

class Frames {
public:
    virtual ~Frames() = default;
    // The devices, with the interface laid out as it was last drawn.
    virtual PlayerDevices& devices() = 0;
    // One frame of `seconds`; the events delivered since the last one are its events.
    virtual void step(double seconds) = 0;
    // Saves what is on screen as a PNG file; false with *error when it cannot (headless: nothing is drawn).
    virtual bool screenshot(const std::string& file, std::string* error) = 0;
    // The player closed the window.
    virtual bool closed() const { return false; }
    // A script restarted the run: the devices go to the new world.
    virtual void worldReplaced(engine::World& world) = 0;
};

// Headless frames on a 2400x1080 phone screen (400 pixels per inch unless
// `pixelsPerMm` says otherwise, `safe` kept clear at its edges). The
// interface is laid out when something asks for the devices after a frame.
class HeadlessFrames : public Frames {
public:
    explicit HeadlessFrames(engine::World& world, float pixelsPerMm = kPhonePixelsPerInch / 25.4f,
                            engine::UiInsets safe = {});
    PlayerDevices& devices() override;
    void step(double seconds) override;
    bool screenshot(const std::string& file, std::string* error) override;
    void worldReplaced(engine::World& world) override;

private:
    engine::World* world_;
    std::unique_ptr<PlayerDevices> devices_;
    float pixelsPerMm_;
    engine::UiInsets safe_;
    bool laidOut_ = false;
};

}  // namespace app
