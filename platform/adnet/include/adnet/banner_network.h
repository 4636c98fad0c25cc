#pragma once
// The banner ad network as the game sees it: banner views and full-screen
// interstitials, each made for a placement, attached to a scene object, asked
// to load, and answering through callbacks.
//
// Callbacks run on the main thread between frames (the events phase of a
// frame), delivered through the scene object the view or interstitial is
// attached to; when that object is gone they are dropped. An object that was
// never attached delivers nothing. After dispose() an object delivers nothing
// more. The offline network stands in for a real one; an adapter to a real
// SDK implements the same classes and marshals the SDK's callbacks onto the
// main thread in update().
#include <functional>
#include <memory>
#include <string>

namespace engine {
class SceneObject;
}

namespace adnet {

// Banner sizes the network offers; the game uses the 50-high strip.
enum class AdSize { BannerHeight50, BannerHeight90, Rectangle250 };
// Height in density-independent pixels.
int heightOf(AdSize size);

// Where a banner is displayed.
enum class AdPosition { Custom, Top, Bottom };

class BannerView {
public:
    virtual ~BannerView() = default;

    std::function<void()> onLoaded;
    std::function<void(const std::string& error)> onFailed;
    std::function<void()> onImpression;  // the network counted the banner as seen
    std::function<void()> onClicked;

    // The scene object its callbacks are delivered through.
    virtual void attachTo(engine::SceneObject& object) = 0;
    // Asks for an ad; answered by onLoaded or onFailed.
    virtual void loadAd() = 0;
    // Displays the loaded ad; false (nothing shown) when none has loaded.
    virtual bool show(AdPosition position) = 0;
    // Takes the view off the screen and releases it.
    virtual void dispose() = 0;
};

class Interstitial {
public:
    virtual ~Interstitial() = default;

    std::function<void()> onLoaded;
    std::function<void(const std::string& error)> onFailed;
    std::function<void()> onImpression;
    std::function<void()> onClicked;
    std::function<void()> onClosing;  // just before it closes
    std::function<void()> onClosed;   // the player closed it
    // Its screen went away; after a close this follows onClosed, and it also
    // comes alone when the screen was destroyed without being closed.
    std::function<void()> onScreenDestroyed;

    virtual void attachTo(engine::SceneObject& object) = 0;
    virtual void loadAd() = 0;
    // Shows the loaded ad full screen; false when none has loaded or it was shown already.
    virtual bool show() = 0;
    virtual void dispose() = 0;
};

class BannerNetwork {
public:
    virtual ~BannerNetwork() = default;
    virtual std::shared_ptr<BannerView> createBannerView(const std::string& placement, AdSize size) = 0;
    virtual std::shared_ptr<Interstitial> createInterstitial(const std::string& placement) = 0;
    // Once per frame on the main thread, with the frame's real (unscaled) seconds.
    virtual void update(double realSeconds) = 0;
};

}  // namespace adnet
