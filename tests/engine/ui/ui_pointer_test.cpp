// Pointer presses on the laid-out interface: the topmost control under the
// press takes it, visible images stop it, and a button clicks (in the next
// frame) when the press that took it is released inside it.
#include "harness.h"

#include "engine/ui/animator.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_pointer.h"

#include <gtest/gtest.h>

namespace {

// A 1280x720 window, so reference pixels are window pixels.
constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "children": [
    {"name": "Back", "components": [
      {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "offsetMin": [0, 0], "offsetMax": [400, 200]},
      {"type": "Button", "onClick": [{"target": "Canvas/BackHit", "op": "SetActive", "arg": true}]}]},
    {"name": "Front", "components": [
      {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "offsetMin": [200, 0], "offsetMax": [400, 200]},
      {"type": "Button", "onClick": [{"target": "Canvas/FrontHit", "op": "SetActive", "arg": true}]}]},
    {"name": "Cover", "active": false, "components": [
      {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "offsetMin": [0, 0], "offsetMax": [400, 200]},
      {"type": "Image", "color": {"r": 0, "g": 0, "b": 0, "a": 0.5}}]},
    {"name": "ClearCover", "components": [
      {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "offsetMin": [0, 0], "offsetMax": [400, 200]},
      {"type": "Image", "color": {"r": 0, "g": 0, "b": 0, "a": 0}}]},
    {"name": "Fader", "components": [
      {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "offsetMin": [0, 0], "offsetMax": [400, 200]},
      {"type": "Image", "color": {"r": 0, "g": 0, "b": 0}}, {"type": "Animator"}]},
    {"name": "BackHit", "active": false},
    {"name": "FrontHit", "active": false}
  ]}
]})";

// Each test gets its own world, layout and pointer state. The points used rest on the scene's
// rectangles: x 300 lies on both buttons, x 100 on Back alone, and (900, 500) outside every
// rectangle.
class UiPointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.loadText(kScene);
        // The fader starts opaque: let it fade in fully first.
        h.world().findPath("Canvas/Fader")->requireComponent<engine::Animator>().SetTrigger("fadein");
        // At the default step this is 72 frames. The layout is built after them because Fader lies
        // over both buttons, and while it is visible it would take every press in the tests.
        h.runSeconds(1.2);
        relayout();
    }
    // Stepping does not rebuild the layout, so a test that changes what is shown calls this before
    // pressing.
    void relayout() { layout.build(h.world(), 1280, 720); }
    // Only the id tells pointers apart here; the kind stays Mouse even for the finger ids 1 and 2.
    engine::Pointer at(float x, float y, std::int64_t id = engine::kMousePointer) {
        return {id, engine::PointerKind::Mouse, {x, y}};
    }
    // Returns whether the interface took the press, not whether anything clicked. The frame
    // stepped after the release lets a waiting click run before the caller checks.
    bool clickAt(float x, float y, float upX, float upY) {
        const bool onUi = pointer.down(layout, at(x, y));
        pointer.up(layout, at(upX, upY));
        h.step();
        return onUi;
    }
    bool active(const char* path) { return h.object(path).activeSelf(); }

    // Declared before the pointer, which is built from the harness's world and must be destroyed
    // before it.
    test::Harness h;
    engine::UiLayout layout;
    engine::UiPointer pointer{h.world()};
};

TEST_F(UiPointerTest, TheTopmostButtonClicksOnReleaseInsideItInTheNextFrame) {
    EXPECT_TRUE(pointer.down(layout, at(300, 100)));
    EXPECT_TRUE(pointer.isPressed(h.object("Canvas/Front").requireComponent<engine::Button>()));
    EXPECT_TRUE(pointer.up(layout, at(310, 110)));
    EXPECT_FALSE(active("Canvas/FrontHit")) << "the click waits for the frame's events";
    h.step();
    EXPECT_TRUE(active("Canvas/FrontHit"));
    EXPECT_FALSE(active("Canvas/BackHit")) << "only the topmost button takes the press";
    EXPECT_TRUE(h.captured().contains("UI: click on 'Canvas/Front'"));

    EXPECT_TRUE(clickAt(100, 100, 100, 100));
    EXPECT_TRUE(active("Canvas/BackHit")) << "the lower button where the upper one does not reach";
}

TEST_F(UiPointerTest, AReleaseOutsideTheButtonDoesNotClick) {
    EXPECT_TRUE(clickAt(300, 100, 900, 500));
    EXPECT_FALSE(active("Canvas/FrontHit"));
    // The id is let go after the release even though no click came of it.
    EXPECT_FALSE(pointer.holds(engine::kMousePointer));
}

TEST_F(UiPointerTest, NothingUnderThePressLeavesItToTheGame) {
    EXPECT_FALSE(pointer.down(layout, at(900, 500)));
    EXPECT_FALSE(pointer.up(layout, at(900, 500)));
}

// Cover holds only an Image at alpha 0.5 and no button, yet the press is reported as taken and
// does not reach Front beneath it.
TEST_F(UiPointerTest, AVisibleImageAboveStopsThePress) {
    h.object("Canvas/Cover").setActive(true);
    relayout();
    EXPECT_TRUE(clickAt(300, 100, 300, 100)) << "the press landed on the interface";
    EXPECT_FALSE(active("Canvas/FrontHit"));
}

TEST_F(UiPointerTest, AFadingCoverStopsPressesUntilItIsClear) {
    h.world().findPath("Canvas/Fader")->requireComponent<engine::Animator>().SetTrigger("fadeout");
    h.runSeconds(0.5);
    relayout();
    EXPECT_TRUE(clickAt(300, 100, 300, 100));
    EXPECT_FALSE(active("Canvas/FrontHit")) << "half faded out: seen, so it covers the buttons";
}

TEST_F(UiPointerTest, AButtonThatIsNotInteractableTakesThePressButDoesNotClick) {
    h.object("Canvas/Front").requireComponent<engine::Button>().interactable = false;
    EXPECT_TRUE(clickAt(300, 100, 300, 100));
    EXPECT_FALSE(active("Canvas/FrontHit"));
    // Back lies under this point too, so this shows the press is not passed down to the next
    // button.
    EXPECT_FALSE(active("Canvas/BackHit"));
}

TEST_F(UiPointerTest, ARemovedButtonBetweenPressAndReleaseIsNotClicked) {
    EXPECT_TRUE(pointer.down(layout, at(300, 100)));
    h.world().remove(&h.object("Canvas/Front"));
    h.step();
    // Front is gone from the rebuilt layout and Back is now the button at this point. The release
    // is still the interface's, since the press was, but Back was never pressed and must not
    // click.
    relayout();
    EXPECT_TRUE(pointer.up(layout, at(300, 100)));
    h.step();
    EXPECT_FALSE(active("Canvas/FrontHit"));
    EXPECT_FALSE(active("Canvas/BackHit"));
}

TEST_F(UiPointerTest, EachFingerHoldsItsOwnControl) {
    pointer.down(layout, at(300, 100, 1));
    pointer.down(layout, at(100, 100, 2));
    pointer.up(layout, at(100, 100, 2));
    // Finger 2's click is already waiting for the next frame here, and cancelling drops only the
    // presses still held, so BackHit is still switched on.
    pointer.cancelAll();  // focus lost with finger 1 still down
    h.step();
    EXPECT_TRUE(active("Canvas/BackHit"));
    EXPECT_FALSE(active("Canvas/FrontHit")) << "a cancelled press does not click";
}

} // namespace
