#pragma once
// The player's devices as the game sees them: the screen (the interface as
// last laid out, the ad screens over it), the touch screen, the mouse, the
// keyboard and game controllers (pads). Every input event enters the game through deliver(): the
// window's SDL events, and the events scenario scripts and the autoplay bot
// make. Scripts and the bot name positions as fractions of the screen and
// keys by their names; the events they make are the ones SDL would send, so
// a control that is missing, hidden or somewhere else fails them as it fails
// a player. Their pad is SDL's virtual pad: SDL makes its events, as a real
// pad's, and they are delivered as the window's are.
//
// The devices apply the game's rumble requests (engine::Device) each frame:
// on the pads that have it, and for a hit on a phone's browser, unless the
// vibration setting is off.
#include "ad_overlay.h"

#include "engine/ui/ui_layout.h"
#include "port/host.h"
#include "touch/device_input.h"

#include <SDL_events.h>
#include <SDL_joystick.h>

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
class World;
}  // namespace engine

namespace app {

// The screen headless runs lay the interface out on: a phone held in
// landscape, so positions and sizes are those a thumb meets.
inline constexpr int kPhoneWidth = 2400;
inline constexpr int kPhoneHeight = 1080;
inline constexpr float kPhonePixelsPerInch = 400.0f;

class PlayerDevices {
public:
    explicit PlayerDevices(engine::World& world);
    ~PlayerDevices();
    PlayerDevices(const PlayerDevices&) = delete;
    PlayerDevices& operator=(const PlayerDevices&) = delete;
    // A window: every pad plugged in plays (headless, only the virtual one below).
    void useEveryPad();

    // The screen in drawable pixels, and the window's drawable pixels per
    // point of its mouse coordinates (high-density displays; 1 headless).
    void setScreen(glm::ivec2 pixels, glm::vec2 pixelsPerPoint);
    glm::ivec2 screen() const { return screen_; }
    // The display's density (drawable pixels per millimetre as a phone's
    // player sees them; 0: not known) and the margins its cut-outs and bars
    // may cover: the interface is sized and placed by them (ui_layout.h).
    // Until told: a phone's 400 pixels per inch and no margins.
    void setDisplay(float pixelsPerMm, engine::UiInsets safe);

    // Before a frame's events.
    void beginEvents();
    // Lays the interface and the ad screens out as they are now (as drawn),
    // and gives the fight the mouse (captured) while nothing else on screen
    // asks for a click and the window has the focus.
    void layOut();
    void setFocused(bool focused) { focused_ = focused; }
    // A touch screen first (a phone or a browser, the default there): the
    // fight takes the mouse only once a mouse button was pressed. A browser
    // grants the pointer lock inside the next event it handles, a touch too,
    // and then reports the jump from that touch's place as the mouse's turn.
    void setTouchScreenFirst(bool first) { touchScreenFirst_ = first; }
    // One event, as the window gets it. True when something took it.
    bool deliver(const SDL_Event& event);
    // Focus lost: nothing stays held.
    void releaseAll() { input_.releaseAll(); }

    const engine::UiLayout& layout() const { return layout_; }
    AdOverlay& ads() { return ads_; }
    touch::DeviceInput& input() { return input_; }

    // --- events made the way SDL makes them (positions: fractions of the screen)
    enum class Touch { Down, Move, Up };
    bool touch(Touch phase, std::int64_t finger, glm::vec2 at);
    // False when the name is no key SDL knows.
    bool key(const std::string& name, bool down);
    bool mouseMove(glm::vec2 at);
    // BUTTON: left, middle or right; false for another name.
    bool mouseButton(const std::string& button, bool down);
    // The browser build's test plays with the browser's own touch events: the
    // touches made here then go to `out` (null: into the game) for the page
    // to send back as the browser's, which come in through deliver().
    struct SentTouch {
        Touch phase;
        std::int64_t finger;
        glm::vec2 at;
    };
    void sendTouchesTo(std::vector<SentTouch>* out) { sendTo_ = out; }
    // Touches sent out that have not come back yet (the page sends them a
    // frame or more later): a finger down or up whose event has not come, or
    // a finger the page has not yet moved to where it was sent. Until they
    // have, the screen does not show what they did.
    bool touchesInFlight() const;
    // A pad plugged in (SDL's virtual one, with rumble) or pulled out: SDL
    // sends its device events as for a real one. False with *error when SDL
    // cannot make one, or when one is already in (out).
    bool padConnect(std::string* error);
    bool padDisconnect(std::string* error);
    bool padConnected() const { return pad_ != nullptr; }
    // A button or axis by SDL's name for it ("a", "dpup", "leftx",
    // "righttrigger"); sticks -1..1 (right and down positive), triggers 0..1.
    // False when no pad is in or the name is none of SDL's.
    bool padButton(const std::string& name, bool down);
    bool padAxis(const std::string& name, float value);
    // SDL's names of a pad's buttons.
    static std::vector<std::string> padButtonNames();
    // The pads' events SDL has made since the last call, delivered (a
    // window's own loop gets them with the rest of its events).
    void pumpPads();

    // Where a finger or the mouse now is, as a fraction of the screen.
    std::optional<glm::vec2> fingerAt(std::int64_t finger) const;

    // Where the control labelled `text` is on screen: a showing ad's close
    // or skip control, else the topmost shown, interactable button whose
    // label is `text` (its own Text, or a child's) while no ad covers the
    // screen; null when there is none.
    std::optional<engine::ScreenRect> controlLabelled(const std::string& text);
    // A tap (touch down and up) at the centre of `rect`, with a finger of its own.
    void tap(const engine::ScreenRect& rect);

private:
    glm::vec2 toPixels(glm::vec2 fraction) const;
    glm::vec2 pressPoint(const SDL_Event& e) const;
    void cameBack(const SDL_Event& e);
    bool padOnAd(const SDL_Event& e);
    void detachPad();
    void applyRumble();

    engine::World& world_;
    touch::DeviceInput input_;
    AdOverlay ads_;
    engine::UiLayout layout_;
    glm::ivec2 screen_{kPhoneWidth, kPhoneHeight};
    glm::vec2 pixelsPerPoint_{1.0f};
    float pixelsPerMm_ = kPhonePixelsPerInch / 25.4f;
    engine::UiInsets safe_;
    glm::vec2 mouse_{0.0f};  // window points
    struct Finger {
        std::int64_t id;
        glm::vec2 at;  // fraction of the screen
    };
    std::vector<Finger> fingers_;  // as made here (and sent, when they are sent)
    std::int64_t nextTapFinger_ = 1000;
    std::vector<SentTouch>* sendTo_ = nullptr;
    std::vector<Finger> pageFingers_;  // the sent fingers as they came back from the page
    int inFlight_ = 0;                 // downs and ups sent that have not come back
    bool delivered_ = false;
    bool focused_ = true;
    int fightFrames_ = 0;  // frames in a row the fight has had the input
    static constexpr int kSettleFrames = 6;
    bool touchScreenFirst_ = port::kPhone;
    bool mouseClicked_ = false;
    SDL_Joystick* pad_ = nullptr;  // the virtual pad, as its holder's hand holds it
    int rumblesSeen_ = 0;          // of the world's device's requests
};

}  // namespace app
