#pragma once
// The video ad network as the game sees it: consent metadata, a support test,
// initialisation with the game's identifier, readiness per placement and
// showing a video with a result callback.
#include "engine/core/handle.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class SceneObject;
}

namespace adnet {

// How a shown video ended. The values are the network's own codes.
enum class ShowResult : int { Failed = 0, Skipped = 1, Finished = 2 };
const char* toString(ShowResult result);  // "failed", "skipped", "finished", "unknown"

// Settings handed to the network before it starts, grouped by category
// ("gdpr" with "consent" = "true").
struct MetaData {
    std::string category;
    std::vector<std::pair<std::string, std::string>> entries;

    explicit MetaData(std::string category) : category(std::move(category)) {}
    void set(std::string key, std::string value);
    // The value under `key`, or null.
    const std::string* get(const std::string& key) const;
};

struct ShowOptions {
    // Called once when the video ends, on the main thread between frames.
    std::function<void(ShowResult)> resultCallback;
    // The scene object the result is delivered through; when it is empty or
    // gone by then, the result is dropped.
    engine::Ref<engine::SceneObject> deliverThrough;
};

class VideoNetwork {
public:
    virtual ~VideoNetwork() = default;
    virtual void setMetaData(const MetaData& metaData) = 0;
    virtual bool isSupported() const = 0;
    // Does nothing when unsupported or already initialised.
    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool isInitialized() const = 0;
    // Called every frame: must not allocate.
    virtual bool isReady(const std::string& placement) const = 0;
    // A placement that is not ready ends at once as failed.
    virtual void show(const std::string& placement, ShowOptions options) = 0;
    // Once per frame on the main thread, with the frame's real (unscaled) seconds.
    virtual void update(double realSeconds) = 0;
};

}  // namespace adnet
