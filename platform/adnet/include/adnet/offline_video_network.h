#pragma once
// The offline video network: placements become ready `readyDelay` real
// seconds after initialising and again after each of their videos (and none
// is ready within the frequency cap of the last video shown); one video
// shows at a time. Headless a video finishes by itself after `length` (or ends
// as the scripted outcome says); in a window the player's skip comes in
// through skip(). The result is delivered through the scene object named in
// the show options.
#include "adnet/settings.h"
#include "adnet/video_network.h"

#include "engine/core/handle.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace adnet {

class AdNetworkPump;
class Timeline;

class OfflineVideoNetwork : public VideoNetwork {
public:
    explicit OfflineVideoNetwork(VideoSettings settings);
    ~OfflineVideoNetwork() override;

    void setMetaData(const MetaData& metaData) override;
    bool isSupported() const override { return settings_.supported; }
    void initialize(const std::string& gameId, bool testMode) override;
    bool isInitialized() const override { return initialized_; }
    bool isReady(const std::string& placement) const override;
    void show(const std::string& placement, ShowOptions options) override;
    void update(double realSeconds) override;

    // Whether the network has videos for `placement` (an unknown one is added, not skippable).
    void setFill(const std::string& placement, bool fill);

    // --- what a renderer draws
    struct Screen {
        bool showing = false;
        std::string_view placement;
        double timeLeft = 0.0;   // real seconds until it finishes
        bool skippable = false;  // the skip button is live now
    };
    Screen screen() const;
    // The player skips the showing video; false unless it is skippable now.
    bool skip();

    // --- for tests and tools
    const std::vector<MetaData>& metaData() const { return metaData_; }
    // How many metadata sets were handed over before initialising.
    std::size_t metaDataBeforeInitialize() const { return metaDataBeforeInit_; }
    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }
    int initializeCalls() const { return initializeCalls_; }
    // Placements shown, in order (not counting shows that failed for not being ready).
    const std::vector<std::string>& shown() const { return shown_; }
    double now() const;

private:
    struct Placement {
        VideoPlacement settings;
        double readyAt = 0.0;
    };
    const Placement* find(const std::string& name) const;
    bool capped() const;
    void end(ShowResult result);

    VideoSettings settings_;
    std::vector<Placement> placements_;
    std::deque<ShowResult> outcomes_;
    std::unique_ptr<Timeline> timeline_;
    std::vector<MetaData> metaData_;
    std::size_t metaDataBeforeInit_ = 0;
    bool initialized_ = false;
    int initializeCalls_ = 0;
    std::string gameId_;
    bool testMode_ = false;
    std::vector<std::string> shown_;
    double lastShown_ = -1.0;  // network time of the last video shown; below 0: none yet

    struct Showing {
        bool active = false;
        std::size_t placement = 0;
        std::function<void(ShowResult)> callback;
        engine::Ref<AdNetworkPump> host;
        double startedAt = 0.0;
        std::uint64_t serial = 0;
    } showing_;
    std::uint64_t serial_ = 0;
};

}  // namespace adnet
