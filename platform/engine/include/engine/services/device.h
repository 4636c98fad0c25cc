#pragma once
// Facts about the device and requests the game makes of it. The window layer
// applies the requests (screen sleep, quit); headless they are only recorded.

namespace engine {

enum class Orientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

// The screen-sleep value that keeps the screen on while the game runs.
inline constexpr int kNeverSleep = -1;
// The screen-sleep value that leaves the system's own setting alone.
inline constexpr int kSystemSleepSetting = -2;

// A shake the game asks of the player's hands: what caused it (a pad rumbles
// for both; a phone's browser vibrates only for a hit), how hard (0..1) and
// for how long.
enum class RumbleCause { Hit, Blast };
struct Rumble {
    RumbleCause cause = RumbleCause::Hit;
    float strength = 0.0f;
    int milliseconds = 0;
};

struct Device {
    bool devBuild = false;  // development build: ads use test placements
    Orientation orientation = Orientation::LandscapeLeft;
    int screenSleepTimeout = kSystemSleepSetting;
    bool quitRequested = false;
    // The last shake asked for, and how many were asked for so far: the window
    // layer applies each new one (where the device can, and the player's
    // vibration setting lets it).
    Rumble rumble;
    int rumblesAsked = 0;
    void askRumble(RumbleCause cause, float strength, int milliseconds) {
        rumble = {cause, strength, milliseconds};
        ++rumblesAsked;
    }
};

}  // namespace engine
