#pragma once
// Facts about the device and requests the game makes of it. The window layer
// applies the requests (screen sleep, quit); headless they are only recorded.

namespace engine {

enum class Orientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

// The screen-sleep value that keeps the screen on while the game runs.
inline constexpr int kNeverSleep = -1;
// The screen-sleep value that leaves the system's own setting alone.
inline constexpr int kSystemSleepSetting = -2;

struct Device {
    bool devBuild = false;            // development build: ads use test placements
    Orientation orientation = Orientation::LandscapeLeft;
    int screenSleepTimeout = kSystemSleepSetting;
    bool quitRequested = false;
};

} // namespace engine
