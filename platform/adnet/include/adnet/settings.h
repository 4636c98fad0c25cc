#pragma once
// How the offline ad networks behave, read from content/adnet.json:
//
//   {"banner":       {"fill": true, "error": "No fill", "loadDelay": 1.0,
//                     "impressionDelay": 1.0, "answers": [answer, ...]},
//    "interstitial": {"fill": true, "error": "No fill", "loadDelay": 1.5,
//                     "showSeconds": 5.0, "ending": "closed", "frequencyCap": 60,
//                     "answers": [...]},
//    "video":        {"supported": true, "readyDelay": 2.0, "length": 15.0,
//                     "skippableAfter": 5.0, "frequencyCap": 90,
//                     "placements": [{"name": "video", "skippable": true, "fill": true}, ...],
//                     "outcomes": ["finished", "skipped", "failed"]}}
//
// An answer is {"fill": bool, "error": text, "delay": seconds, "impression": bool,
// "ending": "closed" | "screenDestroyed"}; missing keys take the section's values.
// Every key and section is optional; unknown keys are errors. Times are real
// seconds: ads go on while the game is paused.
//
// A frequency cap is the shortest time from one shown ad of the kind to the
// next, as a real network's settings hold it: within it an interstitial's
// request is answered with no fill (kCappedError) and a loaded one does not
// show; no video placement is ready. 0 (the default) is no cap.
#include "adnet/video_network.h"

#include <filesystem>
#include <string>
#include <vector>

namespace adnet {

// How a shown interstitial ends when the player does nothing.
enum class InterstitialEnding { Closed, ScreenDestroyed };

// The network's answer to one load request.
struct Answer {
    bool fill = true;
    std::string error = "No fill";  // the failure text when fill is false
    double delay = 0.0;             // real seconds until the loaded or failed callback
    bool impression = true;         // whether displaying (banner) or showing (interstitial) logs an impression
    InterstitialEnding ending = InterstitialEnding::Closed;

    static Answer filled(double delay = 0.0);
    static Answer failed(std::string error, double delay = 0.0);
    Answer withoutImpression() const;
    Answer endingWith(InterstitialEnding how) const;
};

struct BannerSettings {
    Answer answer = Answer::filled(1.0);  // for requests beyond the scripted answers
    double impressionDelay = 1.0;         // real seconds on screen before the impression
    std::vector<Answer> answers;          // for the first requests, in order
};

struct InterstitialSettings {
    Answer answer = Answer::filled(1.5);
    double showSeconds = 5.0;   // a shown interstitial ends by itself after this
    double frequencyCap = 0.0;  // real seconds from one shown interstitial to the next; 0: none
    std::vector<Answer> answers;
};

// The failure text of an interstitial request answered within the cap.
inline constexpr const char* kCappedError = "No fill (frequency cap)";

struct VideoPlacement {
    std::string name;
    bool skippable = false;
    bool fill = true;  // the network has videos for it
};

struct VideoSettings {
    bool supported = true;
    double readyDelay = 2.0;      // after initialising, and after each video of a placement
    double length = 15.0;         // a video runs this long, then finishes by itself
    double skippableAfter = 5.0;  // a skippable video can be skipped after this
    double frequencyCap = 0.0;    // real seconds from one shown video to the next; 0: none
    std::vector<VideoPlacement> placements = {{"video", true, true}, {"rewardedVideo", false, true}};
    std::vector<ShowResult> outcomes;  // how the first shown videos end; then finished
};

struct Settings {
    BannerSettings banner;
    InterstitialSettings interstitial;
    VideoSettings video;
};

// Reads settings from JSON text; `label` names the file in messages. False with
// *error set ("adnet.json: interstitial.answers[1]: field \"delay\": ...") on bad input.
bool parseSettings(const std::string& text, const std::string& label, Settings& out, std::string* error);
// The settings file's content path.
inline constexpr const char* kSettingsFile = "adnet.json";
// Reads kSettingsFile from the content folder; a missing file is an error too.
bool loadSettings(const std::filesystem::path& contentRoot, Settings& out, std::string* error);

}  // namespace adnet
