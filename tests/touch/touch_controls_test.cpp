// The touch controls and the desktop's keyboard and mouse, fed window events
// the way SDL delivers them, as the game reads them: axes, held and pressed
// virtual buttons, the back key and the Use button's rule.
#include "harness.h"

#include "touch/device_input.h"
#include "touch/touch_controls.h"
#include "touch/virtual_buttons.h"

#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_rect.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Every position in these tests is in pixels of this window, with y growing downwards. The scene's
// rectangles resolve against it, so a bottom-right anchor with offsets -200 to -60 puts Fire at
// 1080-1220 across and 520-660 down.
constexpr float kWidth = 1280.0f;
constexpr float kHeight = 720.0f;

// Stick centre (180, 540), radius 90; a floating stick's area above it
// (120-560 across, 20-380 down), its drawn stick resting at its bottom left
// (centre 200, 300); look area the right half; Fire, Use and Aim (above
// Fire) bottom right (inside the look area, above it); a plain button top left; a hidden panel
// that covers the screen.
constexpr const char* kScene = R"({"objects": [
  {"name": "cf", "children": [
    {"name": "Look", "components": [
      {"type": "UiRect", "anchorMin": [0.5, 0], "anchorMax": [1, 1]}, {"type": "TouchLookArea", "sensitivity": 0.1}]},
    {"name": "Stick", "components": [
      {"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "offsetMin": [60, -300], "offsetMax": [300, -60]},
      {"type": "Image"}, {"type": "TouchStick", "radius": 90, "knob": "cf/Stick/Knob"}],
     "children": [{"name": "Knob", "components": [
       {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "offsetMin": [-40, -40], "offsetMax": [40, 40]},
       {"type": "Image"}]}]},
    {"name": "Drift", "components": [
      {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "offsetMin": [120, 20], "offsetMax": [560, 380]},
      {"type": "TouchStick", "radius": 90, "base": "cf/Drift/Base", "knob": "cf/Drift/Base/Knob"}],
     "children": [{"name": "Base", "components": [
       {"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "offsetMin": [0, -160], "offsetMax": [160, 0]},
       {"type": "Image"}],
      "children": [{"name": "Knob", "components": [
        {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "offsetMin": [-40, -40], "offsetMax": [40, 40]},
        {"type": "Image"}]}]}]},
    {"name": "Fire", "components": [
      {"type": "UiRect", "anchorMin": [1, 1], "anchorMax": [1, 1], "offsetMin": [-200, -200], "offsetMax": [-60, -60]},
      {"type": "Image"}, {"type": "TouchButton", "lookSensitivity": 0.1}]},
    {"name": "Aim", "components": [
      {"type": "UiRect", "anchorMin": [1, 1], "anchorMax": [1, 1], "offsetMin": [-200, -360], "offsetMax": [-60, -220]},
      {"type": "Image", "color": {"r": 0.3, "g": 0.6, "b": 0.9, "a": 0.55}},
      {"type": "TouchButton", "button": "Aim", "toggleSetting": "controls_aimToggle"}]},
    {"name": "Use", "active": false, "components": [
      {"type": "UiRect", "anchorMin": [1, 1], "anchorMax": [1, 1], "offsetMin": [-360, -200], "offsetMax": [-220, -60]},
      {"type": "Image"}, {"type": "UseButton"}]}
  ]},
  {"name": "Canvas", "children": [
    {"name": "Pause", "components": [
      {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "offsetMin": [0, 0], "offsetMax": [100, 100]},
      {"type": "Button", "onClick": [{"target": "Canvas/Paused", "op": "SetActive", "arg": true}]}]},
    {"name": "Paused", "active": false},
    {"name": "Briefing", "active": false, "components": [{"type": "UiRect"}, {"type": "Image"}]}
  ]}
]})";

// SDL reports touch positions and movements as fractions of the window, so the pixel values are
// divided here: x 640 becomes 0.5. The deltas are given separately and are not worked out from the
// last position, so a test that checks turning has to pass them.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, float dx = 0, float dy = 0) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x / kWidth;
    e.tfinger.y = y / kHeight;
    e.tfinger.dx = dx / kWidth;
    e.tfinger.dy = dy / kHeight;
    return e;
}

// Unlike touches, SDL mouse positions are already whole window pixels and are stored unscaled.
SDL_Event mouseButton(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The relative movement is independent of the position, which lets a test move a captured mouse
// without tracking where its pointer would be.
SDL_Event mouseMotion(int x, int y, int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}

// Only the key symbol is filled in; the scancode stays zero. A true repeat imitates the further
// key-down events SDL sends while a key stays down.
SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// Joins a world loaded with the scene, the input under test and the interface layout. A test sends
// events, which act on the world's input at once, then reads axes and held buttons directly;
// presses are read after frame() has stepped the world.
class TouchControlsTest : public ::testing::Test {
protected:
    // The touch component types are registered while the harness is built, before the scene text
    // that names them is loaded. The closing frame() builds the first layout, so that a test's
    // first event has rectangles to land on.
    TouchControlsTest() : h([](engine::Registry& r) { touch::registerTouchTypes(r); }), input(h.world()) {
        h.loadText(kScene);
        frame();
    }
    // One window frame: events were handed over, the world steps, the interface is laid out again.
    void frame() {
        // The order matters: the step takes in the events sent so far, the layout then reflects
        // what that step changed, and beginEvents() opens the next batch, clearing the look
        // movement gathered for the old one.
        h.step();
        layout.build(h.world(), static_cast<int>(kWidth), static_cast<int>(kHeight));
        input.beginEvents();
    }
    // Events are matched against the layout of the last frame(). After showing or hiding an
    // object, a test calls frame() before it sends touches that depend on the change.
    void send(const SDL_Event& e) { input.handle(e, layout); }
    float axis(std::string_view name) { return h.world().input().axis(name); }
    bool held(std::string_view name) { return h.world().input().held(name); }
    bool pressed(std::string_view name) { return h.world().input().pressedThisFrame(name); }
    engine::UiRect& knob() { return h.object("cf/Stick/Knob").requireComponent<engine::UiRect>(); }

    // Declaration order is construction order: the input is built from the harness's world, so the
    // harness has to come first, and it is also destroyed last.
    test::Harness h;
    touch::DeviceInput input;
    engine::UiLayout layout;
};

TEST_F(TouchControlsTest, TheStickSetsTheMoveAxesAndMovesItsKnob) {
    send(finger(SDL_FINGERDOWN, 7, 180, 540));
    EXPECT_FLOAT_EQ(axis(touch::kMoveX), 0.0f);
    struct Case {
        float x, y;
        float h, v;
    };
    // Expected values are the finger's offset from (180, 540) divided by the radius of 90, with up
    // positive: 45 pixels up gives 0.5. Beyond the radius the length is limited, not each axis, so
    // 300 right and 300 up gives 0.7071 on both.
    const Case cases[] = {{270, 540, 1, 0},
                          {180, 495, 0, 0.5f},
                          {135, 540, -0.5f, 0},
                          {180, 900, 0, -1},
                          {180 + 300, 540 - 300, 0.70710678f, 0.70710678f}};
    for (const Case& c : cases) {
        send(finger(SDL_FINGERMOTION, 7, c.x, c.y));
        EXPECT_NEAR(axis(touch::kMoveX), c.h, 1e-4f) << c.x << "," << c.y;
        EXPECT_NEAR(axis(touch::kMoveY), c.v, 1e-4f) << c.x << "," << c.y;
    }
    // Relies on the diagonal being the last case. The knob's rest offsets of -40 and 40 shift by
    // 0.7071 * 90, about 63.6 pixels: right for x, and up, so negative, for y.
    EXPECT_NEAR(knob().offsetMin.x, -40 + 0.70710678f * 90, 1e-3f);
    EXPECT_NEAR(knob().offsetMax.y, 40 - 0.70710678f * 90, 1e-3f) << "the knob follows the finger, up on screen";

    send(finger(SDL_FINGERUP, 7, 480, 240));
    EXPECT_FLOAT_EQ(axis(touch::kMoveX), 0.0f);
    EXPECT_FLOAT_EQ(axis(touch::kMoveY), 0.0f);
    EXPECT_EQ(knob().offsetMin, (engine::UiVector2{-40, -40})) << "the knob returns to the middle";
}

TEST_F(TouchControlsTest, AFloatingStickCentresWhereTheThumbLandsAndGoesBackWhenLifted) {
    engine::UiRect& base = h.object("cf/Drift/Base").requireComponent<engine::UiRect>();
    // Lands inside the floating stick's area but well away from its drawn rest position. The base
    // hangs from the area's bottom-left corner at (120, 380), so centring its 160-pixel square on
    // (400, 150) takes offsets 400 - 120 - 80 = 200 and 150 - 380 - 80 = -310.
    send(finger(SDL_FINGERDOWN, 7, 400, 150));
    EXPECT_FLOAT_EQ(axis(touch::kMoveX), 0.0f) << "where the thumb lands is the middle";
    EXPECT_FLOAT_EQ(axis(touch::kMoveY), 0.0f);
    EXPECT_EQ(base.offsetMin, (engine::UiVector2{200, -310})) << "the stick is drawn centred on the thumb";
    EXPECT_EQ(base.offsetMax, (engine::UiVector2{360, -150}));
    // 45 pixels from the landing point is half the radius; the centre stays where the thumb came
    // down.
    send(finger(SDL_FINGERMOTION, 7, 445, 150));
    EXPECT_NEAR(axis(touch::kMoveX), 0.5f, 1e-4f);
    send(finger(SDL_FINGERMOTION, 7, 400, 0));
    EXPECT_NEAR(axis(touch::kMoveY), 1.0f, 1e-4f) << "pushed up, beyond the radius";
    // The offsets changed at once, but the rectangles on screen are only worked out again when the
    // layout is rebuilt.
    frame();
    const engine::ScreenRect* drawn = nullptr;
    for (const engine::UiNode& n : layout.nodes())
        if (n.object->name == "Base") drawn = &n.rect;
    ASSERT_NE(drawn, nullptr);
    EXPECT_NEAR(drawn->centre().x, 400.0f, 1e-3f);
    EXPECT_NEAR(drawn->centre().y, 150.0f, 1e-3f);

    send(finger(SDL_FINGERUP, 7, 400, 0));
    EXPECT_FLOAT_EQ(axis(touch::kMoveY), 0.0f);
    EXPECT_EQ(base.offsetMin, (engine::UiVector2{0, -160})) << "back at rest";
    // The next thumb lands elsewhere: centred there, not where the last one was.
    frame();
    // This point is the centre of the base at rest, so centring on it gives exactly the rest
    // offsets. The drag that follows is 90 pixels left of it, one full radius.
    send(finger(SDL_FINGERDOWN, 8, 200, 300));
    EXPECT_EQ(base.offsetMin, (engine::UiVector2{0, -160}));
    send(finger(SDL_FINGERMOTION, 8, 110, 300));
    EXPECT_NEAR(axis(touch::kMoveX), -1.0f, 1e-4f);
    // The finger is still down here, and no frame passes before the check: hiding the parent
    // object has to release the stick by itself.
    h.object("cf").setActive(false);
    EXPECT_FLOAT_EQ(axis(touch::kMoveX), 0.0f) << "hidden, it lets go";
}

TEST_F(TouchControlsTest, DraggingTheFireButtonFiresAndLooks) {
    send(finger(SDL_FINGERDOWN, 3, 1150, 590));
    // The button's own sensitivity of 0.1 turns 40 pixels left into -4 and 30 pixels down into -3.
    send(finger(SDL_FINGERMOTION, 3, 1110, 620, -40, 30));
    EXPECT_TRUE(held(touch::kFire));
    EXPECT_TRUE(held(touch::kTouchLook)) << "a thumb's look, which aim assist helps";
    EXPECT_NEAR(axis(touch::kLookX), -4.0f, 1e-4f);
    EXPECT_NEAR(axis(touch::kLookY), -3.0f, 1e-4f);
    frame();
    // The finger is now over the look area, yet still belongs to the button that it landed on. Its
    // 410 pixels count once, giving -41; if the look area took them as well, the result would be
    // -82.
    send(finger(SDL_FINGERMOTION, 3, 700, 620, -410, 0));
    EXPECT_NEAR(axis(touch::kLookX), -41.0f, 1e-3f) << "it goes on looking outside the button";
    EXPECT_TRUE(held(touch::kFire));
    send(finger(SDL_FINGERUP, 3, 700, 620));
    EXPECT_FALSE(held(touch::kFire));
    EXPECT_FALSE(held(touch::kTouchLook));
}

// A tap on AIM aims until the next tap; a press held longer aims only while
// held; the setting, read each press and clamped, can turn taps off. The
// button is drawn lit exactly while it aims, latched or held, and back in its
// own colour after.
TEST_F(TouchControlsTest, ATapOnAimTogglesItUnlessTheSettingAsksForHolding) {
    const engine::Color rest = h.object("cf/Aim").requireComponent<engine::Image>().color;
    // Tells whether the button's colour differs from its rest colour in any channel. When it does,
    // red and alpha must both have risen, so a change that darkens or fades the button fails the
    // test too.
    const auto lit = [&] {
        const engine::Color now = h.object("cf/Aim").requireComponent<engine::Image>().color;
        if (now.r == rest.r && now.g == rest.g && now.b == rest.b && now.a == rest.a) return false;
        EXPECT_GT(now.r, rest.r);
        EXPECT_GT(now.a, rest.a);
        return true;
    };
    struct Case {
        const char* name;
        // Empty means that the setting is absent, so the default applies; this differs from a
        // stored 0.
        std::optional<int> stored;
        // How long the finger stays down, in frames. Three frames count as a tap and thirty as a
        // long press; the limit lies somewhere between.
        int pressFrames;
        bool heldAfterLift;
    };
    const Case cases[] = {
        {"a tap, the default setting", std::nullopt, 3, true},
        {"a long press", std::nullopt, 30, false},
        {"a tap, toggling off", 0, 3, false},
        {"a tap, a stored 7 read as 1", 7, 3, true},
        {"a tap, a stored -3 read as 0", -3, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the finger lands, because the press reads it, and set or deleted in every
        // pass so that no case inherits the value of the one before.
        if (!c.stored) h.prefs().deleteKey("controls_aimToggle");
        else h.prefs().setInt("controls_aimToggle", *c.stored);
        send(finger(SDL_FINGERDOWN, 4, 1150, 430));
        EXPECT_TRUE(held(touch::kAim));
        for (int i = 0; i < c.pressFrames; ++i) frame();
        EXPECT_TRUE(lit());
        send(finger(SDL_FINGERUP, 4, 1150, 430));
        EXPECT_EQ(held(touch::kAim), c.heldAfterLift);
        EXPECT_EQ(lit(), c.heldAfterLift);
        frame();
        // A case that aims only while held has nothing left to undo. The others are still latched
        // and need the second tap below, or the next case would start already aiming.
        if (!c.heldAfterLift) continue;
        send(finger(SDL_FINGERDOWN, 4, 1150, 430));
        EXPECT_FALSE(held(touch::kAim)) << "the next tap ends it as it lands";
        EXPECT_FALSE(lit());
        frame();
        // Lifting the finger that ended the aim must not latch it again, even though this press
        // was as short as a tap.
        send(finger(SDL_FINGERUP, 4, 1150, 430));
        EXPECT_FALSE(held(touch::kAim));
        frame();
    }
    // Hidden (the pause) ends a tap's aim.
    h.prefs().deleteKey("controls_aimToggle");
    send(finger(SDL_FINGERDOWN, 4, 1150, 430));
    send(finger(SDL_FINGERUP, 4, 1150, 430));
    // Stops the test if the tap did not latch; otherwise the check after hiding could pass with
    // nothing to release. No finger is down by now, so only the latch keeps the aim.
    ASSERT_TRUE(held(touch::kAim));
    h.object("cf").setActive(false);
    EXPECT_FALSE(held(touch::kAim));
}

TEST_F(TouchControlsTest, HidingTheControlsLetsGoOfTheStickAndTheFireButton) {
    // A fixed stick measures from its own centre, so landing 90 pixels to the right is full
    // deflection without any drag. The two finger ids show that stick and button are held
    // independently.
    send(finger(SDL_FINGERDOWN, 1, 270, 540));
    send(finger(SDL_FINGERDOWN, 2, 1150, 590));
    EXPECT_FLOAT_EQ(axis(touch::kMoveX), 1.0f);
    EXPECT_TRUE(held(touch::kFire));
    h.object("cf").setActive(false);  // the mission screens pause
    EXPECT_FLOAT_EQ(axis(touch::kMoveX), 0.0f);
    EXPECT_FALSE(held(touch::kFire));
}

TEST_F(TouchControlsTest, TheFireButtonHoldsFire1AndPressesItInTheNextFrame) {
    send(finger(SDL_FINGERDOWN, 3, 1150, 590));
    // A press becomes visible once the world has stepped, whereas held is already true as the
    // finger lands.
    frame();
    EXPECT_TRUE(pressed(touch::kFire));
    EXPECT_TRUE(held(touch::kFire));
    frame();
    EXPECT_FALSE(pressed(touch::kFire)) << "pressed in one frame only";
    EXPECT_TRUE(held(touch::kFire));
    send(finger(SDL_FINGERUP, 3, 1150, 590));
    frame();
    EXPECT_FALSE(held(touch::kFire));
    EXPECT_FLOAT_EQ(axis(touch::kLookX), 0.0f) << "the fire button sits above the look area";
}

TEST_F(TouchControlsTest, UseIsRaisedOnlyWhileTheUseButtonIsShown) {
    // This is the centre of the Use button's rectangle, which is inactive in the scene.
    send(finger(SDL_FINGERDOWN, 4, 990, 590));
    send(finger(SDL_FINGERUP, 4, 990, 590));
    send(key(SDL_KEYDOWN, SDLK_e));
    frame();
    EXPECT_FALSE(pressed(touch::kUse)) << "hidden: neither the tap nor E raises Use";

    h.object("cf/Use").setActive(true);  // the player walked up to the mission object
    // Puts the newly shown button into the layout before the finger is sent.
    frame();
    send(finger(SDL_FINGERDOWN, 4, 990, 590));
    frame();
    EXPECT_TRUE(pressed(touch::kUse));
    send(finger(SDL_FINGERUP, 4, 990, 590));
    // E was never released after the first press, but this event is not marked as a repeat and so
    // counts as a new press.
    send(key(SDL_KEYDOWN, SDLK_e));
    frame();
    EXPECT_TRUE(pressed(touch::kUse)) << "E presses the shown Use button";
    send(key(SDL_KEYDOWN, SDLK_e, true));
    frame();
    EXPECT_FALSE(pressed(touch::kUse)) << "a held key's repeats are not presses";
}

TEST_F(TouchControlsTest, DraggingAFingerOnTheLookAreaTurnsForOneFrame) {
    send(finger(SDL_FINGERDOWN, 5, 800, 300));
    send(finger(SDL_FINGERMOTION, 5, 900, 350, 100, 50));
    EXPECT_NEAR(axis(touch::kLookX), 10.0f, 1e-3f);
    EXPECT_NEAR(axis(touch::kLookY), -5.0f, 1e-3f) << "dragging down looks down";
    // Sent with no frame() in between, so its 50 * 0.1 = 5 is added to the 10 already gathered.
    send(finger(SDL_FINGERMOTION, 5, 950, 350, 50, 0));
    EXPECT_NEAR(axis(touch::kLookX), 15.0f, 1e-3f) << "a frame's drags add up";
    frame();
    EXPECT_FLOAT_EQ(axis(touch::kLookX), 0.0f) << "the next frame starts without turning";
}

TEST_F(TouchControlsTest, TheKeyboardMovesCrouchesAndPressesTheBackKey) {
    send(key(SDL_KEYDOWN, SDLK_w));
    // Two keys give 1 on both axes; unlike the stick's diagonal, this one is not shortened to
    // 0.7071.
    send(key(SDL_KEYDOWN, SDLK_d));
    EXPECT_FLOAT_EQ(axis(touch::kMoveX), 1.0f);
    EXPECT_FLOAT_EQ(axis(touch::kMoveY), 1.0f);
    send(key(SDL_KEYDOWN, SDLK_LEFT));
    EXPECT_FLOAT_EQ(axis(touch::kMoveX), 0.0f) << "left and right cancel out";
    // W has to go up first, or it would cancel S and leave the axis at 0. D and the left arrow
    // stay down, which does not affect this axis.
    send(key(SDL_KEYUP, SDLK_w));
    send(key(SDL_KEYDOWN, SDLK_s));
    EXPECT_FLOAT_EQ(axis(touch::kMoveY), -1.0f);

    for (SDL_Keycode crouch : {SDLK_c, SDLK_LCTRL, SDLK_RCTRL}) {
        send(key(SDL_KEYDOWN, crouch));
        frame();
        EXPECT_TRUE(pressed(touch::kCrouch)) << SDL_GetKeyName(crouch);
        // Both events fall in the same frame after the real press, so either one wrongly counted
        // would show up in the check below.
        send(key(SDL_KEYDOWN, crouch, true));
        send(key(SDL_KEYUP, crouch));
        frame();
        EXPECT_FALSE(pressed(touch::kCrouch)) << "a repeat or a release is no press";
    }

    send(key(SDL_KEYDOWN, SDLK_ESCAPE));
    frame();
    EXPECT_TRUE(touch::VirtualButtons::BackKeyDown(h.world()));
    // Escape has not been released, and neither key ever is. The false result two frames on
    // therefore shows that BackKeyDown reports the press and not the hold.
    send(key(SDL_KEYDOWN, SDLK_AC_BACK));
    frame();
    EXPECT_TRUE(touch::VirtualButtons::BackKeyDown(h.world())) << "the phone's back key";
    frame();
    EXPECT_FALSE(touch::VirtualButtons::BackKeyDown(h.world()));
}

TEST_F(TouchControlsTest, TheFreeMouseClicksTheInterfaceAndFiresElsewhereWithoutLooking) {
    // Inside the Pause button's square of 0-100 pixels, whose click action activates
    // Canvas/Paused.
    send(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 50));
    send(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 50, 50));
    frame();
    EXPECT_TRUE(h.object("Canvas/Paused").activeSelf()) << "a click on a button";
    EXPECT_FALSE(pressed(touch::kFire)) << "a click on the interface does not fire";

    // The look area takes only fingers: the mouse's click there fires.
    send(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 800, 300));
    // Moves with the left button down, so neither the movement nor the drag may turn the view
    // while the mouse is not captured.
    send(mouseMotion(820, 290, 20, -10));
    EXPECT_FLOAT_EQ(axis(touch::kLookX), 0.0f) << "a free pointer does not turn the view";
    frame();
    EXPECT_TRUE(pressed(touch::kFire));
    send(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 820, 290));
    EXPECT_FALSE(held(touch::kFire));
    send(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 830, 290));
    EXPECT_TRUE(held(touch::kAim)) << "the right button held aims";
    send(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 830, 290));
    EXPECT_FALSE(held(touch::kAim));
}

TEST_F(TouchControlsTest, TheCapturedMouseLooksRightAndUpFiresAndAimsAndLetsGoWhenReleased) {
    EXPECT_FALSE(touch::DeviceInput::fightHasInput(layout)) << "a button outside the touch controls wants a click";
    // The Pause button alone was keeping the fight from having input. The frame() after each
    // change in this test matters, because fightHasInput judges the layout it is given.
    h.object("Canvas/Pause").setActive(false);
    frame();
    ASSERT_TRUE(touch::DeviceInput::fightHasInput(layout));
    h.object("Canvas/Briefing").setActive(true);
    frame();
    EXPECT_FALSE(touch::DeviceInput::fightHasInput(layout)) << "a panel over the look area, even with no button yet";
    h.object("Canvas/Briefing").setActive(false);
    frame();
    input.setMouseCaptured(true);

    // Uses the look area's sensitivity of 0.1: 20 pixels right gives 2 and 10 pixels up gives 1.
    send(mouseMotion(640, 360, 20, -10));
    EXPECT_NEAR(axis(touch::kLookX), 2.0f, 1e-4f) << "moving right turns right, with no button held";
    EXPECT_NEAR(axis(touch::kLookY), 1.0f, 1e-4f) << "moving up looks up";
    // This point lies outside both the look area and the Fire button, so the position cannot be
    // what makes it fire.
    send(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 50));
    send(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 50, 50));
    EXPECT_TRUE(held(touch::kFire)) << "captured, a click fires wherever the hidden pointer rests";
    EXPECT_TRUE(held(touch::kAim));

    // No button-up events are sent; ending the capture has to release both buttons itself.
    input.setMouseCaptured(false);  // paused, a panel, or the window in the background
    EXPECT_FALSE(held(touch::kFire));
    EXPECT_FALSE(held(touch::kAim));
    h.object("cf").setActive(false);  // the pause hides the touch controls
    frame();
    EXPECT_FALSE(touch::DeviceInput::fightHasInput(layout));
}

// Auto-fire is for thumbs: a finger on the screen says the player plays by
// touch, until a mouse button or a key says otherwise.
TEST_F(TouchControlsTest, AFingerMarksTouchPlayUntilAMouseButtonOrAKey) {
    EXPECT_FALSE(held(touch::kTouchPlay));
    // The finger lands on the look area, not on a button, so any touch is enough to mark touch
    // play.
    send(finger(SDL_FINGERDOWN, 5, 800, 300));
    send(finger(SDL_FINGERUP, 5, 800, 300));
    EXPECT_TRUE(held(touch::kTouchPlay)) << "after the finger lifts too";
    send(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 800, 300));
    send(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 800, 300));
    EXPECT_FALSE(held(touch::kTouchPlay));
    send(finger(SDL_FINGERDOWN, 5, 800, 300));
    EXPECT_TRUE(held(touch::kTouchPlay));
    send(key(SDL_KEYDOWN, SDLK_w));
    EXPECT_FALSE(held(touch::kTouchPlay));
}

TEST_F(TouchControlsTest, LosingFocusLetsGoOfEverythingHeld) {
    // Holds input from two sources at once: D and Space from the keyboard, and a finger 90 pixels
    // above the stick's centre, which is full forward.
    send(key(SDL_KEYDOWN, SDLK_d));
    send(key(SDL_KEYDOWN, SDLK_SPACE));
    send(finger(SDL_FINGERDOWN, 1, 180, 450));
    EXPECT_TRUE(held(touch::kFire));
    EXPECT_FLOAT_EQ(axis(touch::kMoveY), 1.0f);
    // Called directly, with no key-up or finger-up events. The keys, the stick and the pointer's
    // record of finger 1 all have to be cleared, or the player would go on moving or firing.
    input.releaseAll();
    EXPECT_FALSE(held(touch::kFire));
    EXPECT_FLOAT_EQ(axis(touch::kMoveX), 0.0f);
    EXPECT_FLOAT_EQ(axis(touch::kMoveY), 0.0f);
    EXPECT_FALSE(input.pointer().holds(1));
}

}  // namespace
