/*
 * Brings the player's input to the game and its ads, whether it comes from real devices or is made
 * up by a script or the bot. Events meet in deliver(), which offers them to the ads first and then
 * to `input_`, tested against the layout that the last layOut() built. Made touches, keys and
 * mouse events are built here as SDL events, while the virtual pad goes through SDL, and
 * pumpPads() fetches what SDL makes of it. With `sendTo_` set, touches are queued there instead
 * and return later as the page's own events, which cameBack() checks off.
 */
#include "player_devices.h"

#include "engine/core/scene_object.h"
#include "engine/ui/ui.h"
#include "engine/core/world.h"
#include "engine/services/device.h"
#include "engine/services/log.h"
#include "engine/services/settings.h"
#include "port/page.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

namespace {

bool isPress(const SDL_Event& e) {
    // SDL can also make mouse events out of touches, marked SDL_TOUCH_MOUSEID. Counting those
    // would press an ad twice for one tap.
    return (e.type == SDL_MOUSEBUTTONDOWN && e.button.which != SDL_TOUCH_MOUSEID) || e.type == SDL_FINGERDOWN;
}

// Unlike isPress(), this includes the mouse events made from touches, so a covering ad keeps those
// from the game as well.
bool isPointer(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        return true;
    default:
        return false;
    }
}

// The object's own text wins over its children's, and only direct children are searched. Null
// means no visible text. The pointer leads into the Text component, so it must not be kept beyond
// that component's life.
const std::string* labelOf(const engine::SceneObject& o) {
    if (const auto* t = o.getComponent<engine::Text>(); t && t->isActiveAndEnabled()) return &t->text;
    for (const engine::SceneObject* c : o.children())
        if (const auto* t = c->getComponent<engine::Text>(); t && t->isActiveAndEnabled()) return &t->text;
    return nullptr;
}

// The id SDL gives the (only) touch screen; scripts and the bot touch it.
constexpr SDL_TouchID kTouchScreen = 1;

}  // namespace

// Starting from the current count keeps a rumble asked for earlier from being played by a new
// object.
PlayerDevices::PlayerDevices(engine::World& world)
    : world_(world), input_(world), rumblesSeen_(world.device().rumblesAsked) {}

// The world may be gone already: the pad is pulled out with no one to tell.
PlayerDevices::~PlayerDevices() { detachPad(); }

// Without the controller subsystem this only warns and returns, leaving `input_` as it was.
void PlayerDevices::useEveryPad() {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        world_.log().warning(std::string("Pad: no game controllers: ") + SDL_GetError());
        return;
    }
    input_.setVirtualPadsOnly(false);
    input_.openPluggedPads();
}

// Fingers are placed in fractions of `pixels`, the mouse in points: with 2 pixels per point, a
// click at (100, 50) lies at pixel (200, 100). Both values are also divided by, so neither may
// have a zero side once input arrives.
void PlayerDevices::setScreen(glm::ivec2 pixels, glm::vec2 pixelsPerPoint) {
    screen_ = pixels;
    pixelsPerPoint_ = pixelsPerPoint;
}

void PlayerDevices::setDisplay(float pixelsPerMm, engine::UiInsets safe) {
    pixelsPerMm_ = pixelsPerMm;
    safe_ = safe;
}

// Until the devices have said something, the look axes stay as a script set them.
void PlayerDevices::beginEvents() {
    if (delivered_) input_.beginEvents();
    applyRumble();
}

// The frame's new rumble request, if any, where the player's setting lets it.
void PlayerDevices::applyRumble() {
    const engine::Device& device = world_.device();
    // A count that differs from the last one seen marks a new request. If several came in between,
    // only the one `device.rumble` now holds is played.
    if (device.rumblesAsked == rumblesSeen_) return;
    // Marked as seen before the setting is read, so a rumble refused while vibration is off does
    // not go off late when the player turns it on.
    rumblesSeen_ = device.rumblesAsked;
    if (engine::readSetting(world_.prefs(), engine::kSettingVibration) != 1) return;
    const engine::Rumble& r = device.rumble;
    const char* cause = r.cause == engine::RumbleCause::Hit ? "hit" : "blast";
    char strength[16];
    std::snprintf(strength, sizeof strength, "%.2f", static_cast<double>(r.strength));
    if (input_.rumble(r))
        world_.log().info(std::string("Pad: rumble ") + strength + " for " + std::to_string(r.milliseconds) + " ms (" +
                          cause + ")");
    // Tried whether or not a pad rumbled. The cause is tested first, so a blast does not reach the
    // page's vibration.
    if (r.cause == engine::RumbleCause::Hit && port::vibrate(r.milliseconds))
        world_.log().info("Page: vibrate " + std::to_string(r.milliseconds) + " ms (hit)");
}

// The layout has to be built first: the ads take their screen and scale from it, and the test for
// a fight and `input_` read it too.
void PlayerDevices::layOut() {
    layout_.build(world_, engine::UiScreen{screen_.x, screen_.y, pixelsPerMm_, safe_});
    ads_.layout(layout_.screen(), layout_.scale());
    const bool fightHas = touch::DeviceInput::fightHasInput(layout_);
    input_.laidOut(layout_, fightHas);
    ads_.setFocusShown(input_.padInUse());
    // The fight must have the screen for a few frames in a row before the
    // pointer is hidden: a mission's first frames come before its briefing
    // panel has faded in far enough to cover the look area.
    const bool fight = focused_ && !ads_.covering() && (mouseClicked_ || !touchScreenFirst_) && fightHas;
    // One frame without the fight sets the count back to 0, which frees the pointer at once. The
    // count stops at kSettleFrames, so the equality below stays true for as long as the fight goes
    // on.
    fightFrames_ = fight ? std::min(fightFrames_ + 1, kSettleFrames) : 0;
    input_.setMouseCaptured(fightFrames_ == kSettleFrames);
}

// Call it only for events that isPress() accepts: anything but a finger press is read as a mouse
// button, whatever the event's union really holds.
glm::vec2 PlayerDevices::pressPoint(const SDL_Event& e) const {
    if (e.type == SDL_FINGERDOWN) return glm::vec2(e.tfinger.x, e.tfinger.y) * glm::vec2(screen_);
    return glm::vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)) * pixelsPerPoint_;
}

bool PlayerDevices::deliver(const SDL_Event& e) {
    delivered_ = true;
    if (sendTo_) cameBack(e);
    // Noted before an ad can take the event, so a click on an ad counts too. On a touch-first
    // screen layOut() captures the pointer only after such a real click.
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.which != SDL_TOUCH_MOUSEID) mouseClicked_ = true;
    // backKey() stands last because it acts. Key repeats are left out, so holding Escape goes back
    // once. If the ad has no use for the key, it goes on to the game.
    if (e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) &&
        !e.key.repeat && ads_.backKey())
        return true;
    // Asked even when no ad covers the screen, as an ad may take up just a part of it. A press the
    // ads do not want goes on.
    if (isPress(e) && ads_.press(pressPoint(e))) return true;
    if (ads_.covering() && padOnAd(e)) return true;
    // Releases, moves and presses beside the ad's controls end here, so nothing behind a covering
    // ad reacts to them.
    if (ads_.covering() && isPointer(e)) return true;
    return input_.handle(e, layout_, pixelsPerPoint_);
}

// A full-screen ad takes a pad's button presses: A (or Start) presses its
// one control (the close cross, the skip once it shows), B is the back key.
bool PlayerDevices::padOnAd(const SDL_Event& e) {
    // Releases and stick movements are not taken and go on to `input_`. A button press without a
    // meaning here is still used up, so it does not reach the game behind the ad.
    if (e.type != SDL_CONTROLLERBUTTONDOWN) return false;
    switch (e.cbutton.button) {
    case SDL_CONTROLLER_BUTTON_A:
    case SDL_CONTROLLER_BUTTON_START:
        ads_.padPress();
        break;
    case SDL_CONTROLLER_BUTTON_B:
        ads_.backKey();
        break;
    default:
        break;
    }
    return true;
}

// A finger event of the page's: one of the sent touches came back.
void PlayerDevices::cameBack(const SDL_Event& e) {
    if (e.type != SDL_FINGERDOWN && e.type != SDL_FINGERUP && e.type != SDL_FINGERMOTION) return;
    // Downs and ups are counted, as in touch(); moves are not, since some may never come back. The
    // test for more than 0 keeps a finger that was not sent from here from pushing the count below
    // zero.
    if (e.type != SDL_FINGERMOTION && inFlight_ > 0) --inFlight_;
    auto back = std::find_if(pageFingers_.begin(), pageFingers_.end(),
                             [&](const Finger& f) { return f.id == e.tfinger.fingerId; });
    const glm::vec2 at(e.tfinger.x, e.tfinger.y);
    if (e.type == SDL_FINGERUP) {
        if (back != pageFingers_.end()) pageFingers_.erase(back);
    } else if (back != pageFingers_.end()) {
        back->at = at;
    } else {
        pageFingers_.push_back({e.tfinger.fingerId, at});
    }
}

bool PlayerDevices::touchesInFlight() const {
    // A down or up still on its way settles the question without comparing places.
    if (inFlight_ > 0) return true;
    // The page reports a finger's place in whole points (a move within one
    // point may not come at all), rounded through the device's pixels.
    const glm::vec2 slack = (1.5f * pixelsPerPoint_ + 1.0f) / glm::vec2(screen_);
    // Compares where each finger was sent with where the page last saw it. With 2 pixels per point
    // and a screen 1000 pixels wide, the slack is (3 + 1) / 1000 = 0.004 of the width. A finger in
    // only one of the lists is passed over.
    for (const Finger& sent : fingers_)
        for (const Finger& back : pageFingers_)
            if (back.id == sent.id && glm::any(glm::greaterThan(glm::abs(back.at - sent.at), slack))) return true;
    return false;
}

// --- events made as SDL makes them ------------------------------------------------

glm::vec2 PlayerDevices::toPixels(glm::vec2 fraction) const { return fraction * glm::vec2(screen_); }

// Gives the place touch() last put the finger, not the one the page reported, and nothing once the
// finger is up.
std::optional<glm::vec2> PlayerDevices::fingerAt(std::int64_t finger) const {
    for (const Finger& f : fingers_)
        if (f.id == finger) return f.at;
    return std::nullopt;
}

// `at` is in fractions of the screen. The result tells whether the event was used, but when the
// touch is queued, true only means that it was sent.
bool PlayerDevices::touch(Touch phase, std::int64_t finger, glm::vec2 at) {
    SDL_Event e{};
    e.type = phase == Touch::Down ? SDL_FINGERDOWN : phase == Touch::Move ? SDL_FINGERMOTION : SDL_FINGERUP;
    e.tfinger.touchId = kTouchScreen;
    e.tfinger.fingerId = finger;
    e.tfinger.x = at.x;
    e.tfinger.y = at.y;
    e.tfinger.pressure = phase == Touch::Up ? 0.0f : 1.0f;
    auto held = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == finger; });
    // The movement must be worked out before the stored place is overwritten or erased below. A
    // finger that was not down keeps a movement of zero.
    if (held != fingers_.end()) {
        e.tfinger.dx = at.x - held->at.x;
        e.tfinger.dy = at.y - held->at.y;
    }
    if (phase == Touch::Up) {
        if (held != fingers_.end()) fingers_.erase(held);
    } else if (held != fingers_.end()) {
        held->at = at;
    } else {
        fingers_.push_back({finger, at});
    }
    // A queued touch is not delivered here as well, or it would act twice once the page sends it
    // back.
    if (sendTo_) {
        sendTo_->push_back({phase, finger, at});
        if (phase != Touch::Move) ++inFlight_;
        return true;
    }
    return deliver(e);
}

// `name` is SDL's name for the key, such as "Escape". True means the key exists and was sent, not
// that something used it. The zeroed event has no repeat flag, so a made Escape counts as a fresh
// press.
bool PlayerDevices::key(const std::string& name, bool down) {
    const SDL_Keycode code = SDL_GetKeyFromName(name.c_str());
    if (code == SDLK_UNKNOWN || sendTo_) return false;  // a phone's player has no keys
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = code;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
    deliver(e);
    return true;
}

bool PlayerDevices::mouseMove(glm::vec2 at) {
    // On a 1280x720 screen with 2 pixels per point, (0.5, 0.5) is pixel (640, 360) and point (320,
    // 180).
    const glm::vec2 points = toPixels(at) / pixelsPerPoint_;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Sint32>(points.x);
    e.motion.y = static_cast<Sint32>(points.y);
    // The step is the difference of the two whole positions, so steps add up to the way travelled:
    // from 10.6 to 11.4 gives 11 - 10 = 1, where cutting 0.8 down would give 0.
    e.motion.xrel = e.motion.x - static_cast<Sint32>(mouse_.x);
    e.motion.yrel = e.motion.y - static_cast<Sint32>(mouse_.y);
    mouse_ = points;
    return deliver(e);
}

// Presses where the last mouseMove() left the pointer. False means an unknown button name; whether
// the click was used is not reported.
bool PlayerDevices::mouseButton(const std::string& button, bool down) {
    Uint8 which = 0;
    if (button == "left") which = SDL_BUTTON_LEFT;
    else if (button == "middle") which = SDL_BUTTON_MIDDLE;
    else if (button == "right") which = SDL_BUTTON_RIGHT;
    else return false;
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = which;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(mouse_.x);
    e.button.y = static_cast<Sint32>(mouse_.y);
    deliver(e);
    return true;
}

// --- the virtual pad ---------------------------------------------------------------

namespace {

// The virtual pad has rumble motors: SDL reports rumble as done.
int SDLCALL virtualRumble(void*, Uint16, Uint16) { return 0; }

constexpr Sint16 kTriggerReleased = -32768;  // SDL reads a virtual pad's trigger from the axis's whole range

}  // namespace

bool PlayerDevices::padConnect(std::string* error) {
    if (pad_) {
        *error = "a pad is already connected";
        return false;
    }
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        *error = std::string("no game controllers: ") + SDL_GetError();
        return false;
    }
    // A script's or the bot's pad plays a window that may never have the
    // focus (an offscreen one): SDL would drop its events as in the background.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    // One bit for each button and axis, so all are declared present: SDL's six axes give (1 << 6)
    // - 1 = 63.
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1u;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1u;
    desc.name = "Virtual pad";
    desc.Rumble = virtualRumble;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    SDL_Joystick* pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!pad) {
        *error = std::string("no virtual pad: ") + SDL_GetError();
        // A pad that was attached but could not be opened is taken out again, or it would stay
        // behind with nothing to remove it.
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        return false;
    }
    pad_ = pad;
    // An axis at 0 is the middle of the range and would read as a half-pulled trigger, so both are
    // released before the first events go out.
    SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_TRIGGERLEFT, kTriggerReleased);
    SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kTriggerReleased);
    // Delivers the news of the new pad now, so that `input_` has heard of it before the caller
    // presses anything.
    pumpPads();
    return true;
}

bool PlayerDevices::padDisconnect(std::string* error) {
    if (!pad_) {
        *error = "no pad is connected";
        return false;
    }
    detachPad();
    pumpPads();
    return true;
}

// Detaching needs the device's current index, which shifts as pads come and go, so it is looked up
// by the lasting instance id. No events are pumped here, since the destructor calls this too;
// padDisconnect() does that itself.
void PlayerDevices::detachPad() {
    if (!pad_) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(pad_);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    SDL_JoystickClose(pad_);
    pad_ = nullptr;
}

// `name` is SDL's name for the button, such as "a" or "dpup". SDL's button number serves directly
// as the virtual button's, because padConnect() gave the pad one of each.
bool PlayerDevices::padButton(const std::string& name, bool down) {
    const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
    if (!pad_ || b == SDL_CONTROLLER_BUTTON_INVALID) return false;
    SDL_JoystickSetVirtualButton(pad_, b, down ? SDL_PRESSED : SDL_RELEASED);
    pumpPads();
    return true;
}

bool PlayerDevices::padAxis(const std::string& name, float value) {
    const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
    if (!pad_ || a == SDL_CONTROLLER_AXIS_INVALID) return false;
    const bool trigger = a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    // A trigger's 0..1 spans the axis's whole range; a stick's -1..1 its two halves.
    const long raw = trigger ? kTriggerReleased + std::lround(std::clamp(value, 0.0f, 1.0f) * 65535.0f)
                             : std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f);
    // A trigger at 0.5 gives -32768 + 32768 = 0 and at 1 gives 32767; a stick at -1 gives -32767.
    // Clamping first keeps the ends within Sint16.
    SDL_JoystickSetVirtualAxis(pad_, a, static_cast<Sint16>(raw));
    pumpPads();
    return true;
}

std::vector<std::string> PlayerDevices::padButtonNames() {
    std::vector<std::string> out;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        if (const char* n = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b)))
            out.emplace_back(n);
    return out;
}

// Hands waiting pad events to deliver() at once, so a made press has taken effect when padButton()
// returns. The type range covers joystick and controller events only, which leaves windows, keys
// and touches in the queue for others.
void PlayerDevices::pumpPads() {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    SDL_GameControllerUpdate();
    SDL_Event events[32];
    // Fetches up to 32 at a time until none are left; an error, reported as a negative count, ends
    // the loop too.
    for (;;) {
        const int n = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_JOYAXISMOTION, SDL_CONTROLLERSENSORUPDATE);
        if (n <= 0) return;
        for (int i = 0; i < n; ++i) deliver(events[i]);
    }
}

// Ads are asked first, and while one covers the screen the buttons behind it are not offered, as a
// tap would not reach them. The text must match exactly.
std::optional<engine::ScreenRect> PlayerDevices::controlLabelled(const std::string& text) {
    if (const engine::ScreenRect* ad = ads_.control(text)) return *ad;
    if (ads_.covering()) return std::nullopt;
    const engine::ScreenRect screen{0, 0, static_cast<float>(screen_.x), static_cast<float>(screen_.y)};
    // The last one drawn is the one on top.
    for (auto it = layout_.nodes().rbegin(); it != layout_.nodes().rend(); ++it) {
        auto* b = it->object->getComponent<engine::Button>();
        if (!b || !b->interactable || !b->isActiveAndEnabled()) continue;
        const std::string* label = labelOf(*it->object);
        if (!label || *label != text) continue;
        const engine::ScreenRect& r = it->rect;
        // tap() presses the centre, so a button whose centre is off the screen, or that is under a
        // pixel in size, is passed over for another with the same label.
        if (r.w < 1.0f || r.h < 1.0f || !screen.contains(r.centre())) continue;
        return r;
    }
    return std::nullopt;
}

void PlayerDevices::tap(const engine::ScreenRect& rect) {
    const glm::vec2 at = rect.centre() / glm::vec2(screen_);
    // A fresh id for each tap keeps its events apart from those of an earlier tap that may still
    // be on their way back from the page.
    const std::int64_t finger = nextTapFinger_++;
    touch(Touch::Down, finger, at);
    touch(Touch::Up, finger, at);
}

}  // namespace app
