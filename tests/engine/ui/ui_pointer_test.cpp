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

// Loads the button scene and brings it to a state where presses can reach the buttons. The layout
// is a snapshot, so a test that shows, removes or fades something has to call relayout before it
// presses again.
class UiPointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.loadText(kScene);
        // The fader starts opaque: let it fade in fully first.
        h.world().findPath("Canvas/Fader")->requireComponent<engine::Animator>().SetTrigger("fadein");
        // Long enough for the fade to finish. The layout is built only afterwards; built earlier,
        // it would hold a Fader that still covers both buttons and takes their presses.
        h.runSeconds(1.2);
        relayout();
    }
    void relayout() { layout.build(h.world(), 1280, 720); }
    // The id tells presses apart. Tests that play several fingers pass their own ids, and the kind
    // stays Mouse for them as well.
    engine::Pointer at(float x, float y, std::int64_t id = engine::kMousePointer) {
        return {id, engine::PointerKind::Mouse, {x, y}};
    }
    // Plays a whole press: down, up, then one frame in which a click is carried out. The result
    // says whether the interface took the press, not whether anything was clicked; for that, look
    // at the Hit objects.
    bool clickAt(float x, float y, float upX, float upY) {
        const bool onUi = pointer.down(layout, at(x, y));
        pointer.up(layout, at(upX, upY));
        h.step();
        return onUi;
    }
    // The Hit objects start inactive and a button's onClick switches its own one on, so an active
    // one means that button was clicked.
    bool active(const char* path) { return h.object(path).activeSelf(); }

    test::Harness h;
    engine::UiLayout layout;
    // Built from the harness's world, so it must stay declared after h: members are initialised in
    // the order of their declaration.
    engine::UiPointer pointer{h.world()};
};

TEST_F(UiPointerTest, TheTopmostButtonClicksOnReleaseInsideItInTheNextFrame) {
    // x = 300 lies in both Back (0 to 400) and Front (200 to 400), and Front comes later in the
    // scene. ClearCover and Fader lie above both but are fully clear, so they let the press
    // through.
    EXPECT_TRUE(pointer.down(layout, at(300, 100)));
    EXPECT_TRUE(pointer.isPressed(h.object("Canvas/Front").requireComponent<engine::Button>()));
    // Released at another point than it was pressed; being inside the same button is enough.
    EXPECT_TRUE(pointer.up(layout, at(310, 110)));
    EXPECT_FALSE(active("Canvas/FrontHit")) << "the click waits for the frame's events";
    h.step();
    EXPECT_TRUE(active("Canvas/FrontHit"));
    EXPECT_FALSE(active("Canvas/BackHit")) << "only the topmost button takes the press";
    EXPECT_TRUE(h.captured().contains("UI: click on 'Canvas/Front'"));

    // x = 100 is left of Front's edge at 200, so only Back is there to take it.
    EXPECT_TRUE(clickAt(100, 100, 100, 100));
    EXPECT_TRUE(active("Canvas/BackHit")) << "the lower button where the upper one does not reach";
}

TEST_F(UiPointerTest, AReleaseOutsideTheButtonDoesNotClick) {
    EXPECT_TRUE(clickAt(300, 100, 900, 500));
    EXPECT_FALSE(active("Canvas/FrontHit"));
    // The release ends the hold even though it clicked nothing.
    EXPECT_FALSE(pointer.holds(engine::kMousePointer));
}

TEST_F(UiPointerTest, NothingUnderThePressLeavesItToTheGame) {
    EXPECT_FALSE(pointer.down(layout, at(900, 500)));
    // The release belongs to whoever took the press, so with no hold on this pointer the interface
    // leaves it alone too.
    EXPECT_FALSE(pointer.up(layout, at(900, 500)));
}

TEST_F(UiPointerTest, AVisibleImageAboveStopsThePress) {
    h.object("Canvas/Cover").setActive(true);
    // Cover was inactive when SetUp built the layout, so without this the press would still find
    // Front on top.
    relayout();
    EXPECT_TRUE(clickAt(300, 100, 300, 100)) << "the press landed on the interface";
    EXPECT_FALSE(active("Canvas/FrontHit"));
}

TEST_F(UiPointerTest, AFadingCoverStopsPressesUntilItIsClear) {
    h.world().findPath("Canvas/Fader")->requireComponent<engine::Animator>().SetTrigger("fadeout");
    // The fadein trigger cleared the cover and fadeout brings it back, so by now it is partly
    // opaque. The layout must be built again to see that; the one from SetUp still has it clear.
    h.runSeconds(0.5);
    relayout();
    EXPECT_TRUE(clickAt(300, 100, 300, 100));
    EXPECT_FALSE(active("Canvas/FrontHit")) << "half faded out: seen, so it covers the buttons";
}

TEST_F(UiPointerTest, AButtonThatIsNotInteractableTakesThePressButDoesNotClick) {
    // Set after the layout was built and with no relayout, so the flag has to be read from the
    // button itself.
    h.object("Canvas/Front").requireComponent<engine::Button>().interactable = false;
    EXPECT_TRUE(clickAt(300, 100, 300, 100));
    EXPECT_FALSE(active("Canvas/FrontHit"));
    // The press does not fall through to the button underneath either.
    EXPECT_FALSE(active("Canvas/BackHit"));
}

TEST_F(UiPointerTest, ARemovedButtonBetweenPressAndReleaseIsNotClicked) {
    EXPECT_TRUE(pointer.down(layout, at(300, 100)));
    h.world().remove(&h.object("Canvas/Front"));
    h.step();
    // Front is gone from the new layout, which leaves Back topmost at the same point. Back must
    // still not click, because it did not take the press.
    relayout();
    // The pointer still holds its press though the button is gone, so the release counts as the
    // interface's.
    EXPECT_TRUE(pointer.up(layout, at(300, 100)));
    h.step();
    EXPECT_FALSE(active("Canvas/FrontHit"));
    EXPECT_FALSE(active("Canvas/BackHit"));
}

TEST_F(UiPointerTest, EachFingerHoldsItsOwnControl) {
    pointer.down(layout, at(300, 100, 1));
    pointer.down(layout, at(100, 100, 2));
    // Finger 2's press is complete here and its click waits for the next frame. The cancelAll that
    // follows drops finger 1's hold but must leave that waiting click alone.
    pointer.up(layout, at(100, 100, 2));
    pointer.cancelAll();  // focus lost with finger 1 still down
    h.step();
    EXPECT_TRUE(active("Canvas/BackHit"));
    EXPECT_FALSE(active("Canvas/FrontHit")) << "a cancelled press does not click";
}

// --- The focus: a pad's d-pad moves it between buttons by where they are
// drawn, and its press clicks as a press at the button's centre does.

// Two rows; "Locked" is not interactable and "Far" lies down and right of E,
// nearer across than down. The dialog, when shown, covers them all.
constexpr const char* kFocusScene = R"({"objects": [
  {"name": "Menu", "children": [
    {"name": "A", "components": [{"type": "UiRect", "anchorMax": [0, 0], "offsetMin": [100, 100], "offsetMax": [300, 200]},
      {"type": "Button", "onClick": [{"target": "Hit", "op": "SetActive", "arg": true}]}]},
    {"name": "B", "components": [{"type": "UiRect", "anchorMax": [0, 0], "offsetMin": [400, 100], "offsetMax": [600, 200]}, {"type": "Button"}]},
    {"name": "Locked", "components": [{"type": "UiRect", "anchorMax": [0, 0], "offsetMin": [700, 100], "offsetMax": [900, 200]},
      {"type": "Button", "interactable": false}]},
    {"name": "C", "components": [{"type": "UiRect", "anchorMax": [0, 0], "offsetMin": [1000, 100], "offsetMax": [1200, 200]}, {"type": "Button"}]},
    {"name": "D", "components": [{"type": "UiRect", "anchorMax": [0, 0], "offsetMin": [100, 300], "offsetMax": [300, 400]}, {"type": "Button"}]},
    {"name": "E", "components": [{"type": "UiRect", "anchorMax": [0, 0], "offsetMin": [400, 300], "offsetMax": [600, 400]}, {"type": "Button"}]},
    {"name": "Far", "components": [{"type": "UiRect", "anchorMax": [0, 0], "offsetMin": [1000, 600], "offsetMax": [1200, 700]}, {"type": "Button"}]}]},
  {"name": "Dialog", "active": false, "components": [{"type": "Image"}], "children": [
    {"name": "OK", "components": [{"type": "UiRect", "anchorMax": [0, 0], "offsetMin": [500, 500], "offsetMax": [700, 600]}, {"type": "Button"}]},
    {"name": "Cancel", "components": [{"type": "UiRect", "anchorMax": [0, 0], "offsetMin": [800, 500], "offsetMax": [1000, 600]}, {"type": "Button"}]}]},
  {"name": "Hit", "active": false}
]})";

// Loads the menu scene for the focus tests. As with presses, moves work on the last layout built,
// so showing or closing the dialog needs a relayout first.
class UiFocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.loadText(kFocusScene);
        relayout();
    }
    void relayout() { layout.build(h.world(), 1280, 720); }
    std::string focused() const { return pointer.focused() ? pointer.focused()->object().name : "none"; }
    // The focus shown on `name`, moved there from the top-left button, A.
    void focusOn(const std::string& name) {
        using M = engine::FocusMove;
        // More moves than needed, so that any starting point used here ends at A. From E, Up gives
        // B and Left gives A; from C, two Lefts pass B and reach A. Moves with nothing that way
        // leave the focus alone, and if it was hidden, the first move only shows it.
        for (M m : {M::Up, M::Up, M::Left, M::Left, M::Left}) pointer.moveFocus(layout, m);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(focused(), "A");
        // E is reached in two moves, Right to B and then Down. Names other than A, B, D and E are
        // not handled and fail the last check.
        if (name == "B" || name == "E") pointer.moveFocus(layout, M::Right);
        if (name == "D" || name == "E") pointer.moveFocus(layout, M::Down);
        ASSERT_EQ(focused(), name);
    }

    test::Harness h;
    engine::UiLayout layout;
    engine::UiPointer pointer{h.world()};
};

TEST_F(UiFocusTest, TheDpadMovesToTheNearestButtonThatWay) {
    using M = engine::FocusMove;
    // From E, centred at (500, 350), Far's centre (1100, 650) is 600 across but 300 down, so Down
    // does not count it. For Right both C and Far are 600 across; C is only 200 off the row and
    // Far 300, so C wins.
    struct Case {
        const char* from;
        M move;
        const char* to;
    } cases[] = {
        {"A", M::Right, "B"}, {"A", M::Down, "D"},  {"A", M::Left, "A"},
        {"A", M::Up, "A"},    {"B", M::Right, "C"},  // past the button that is not interactable
        {"B", M::Down, "E"},  {"E", M::Up, "B"},    {"E", M::Left, "D"},
        {"E", M::Down, "E"},   // Far is more across than down: another way's button
        {"E", M::Right, "C"},  // nothing in its row: the nearer of C and Far off it
    };
    for (const Case& c : cases) {
        focusOn(c.from);
        pointer.moveFocus(layout, c.move);
        EXPECT_EQ(focused(), c.to) << "from " << c.from << " moving " << static_cast<int>(c.move);
    }
}

TEST_F(UiFocusTest, TheFirstPressShowsTheFocusWhereItLandsAndAPressedFocusClicks) {
    EXPECT_EQ(focused(), "none") << "hidden until the pad moves it";
    // With no focus shown the press is not taken, which leaves it free for other uses.
    EXPECT_FALSE(pointer.pressFocused(layout));
    pointer.moveFocus(layout, engine::FocusMove::Down);
    EXPECT_EQ(focused(), "A") << "the first press only shows it";
    EXPECT_TRUE(pointer.pressFocused(layout));
    // Press and release both fall at A's centre, so the release is inside the button and the click
    // follows in the next frame.
    EXPECT_TRUE(pointer.releaseFocused(layout));
    h.step();
    EXPECT_TRUE(h.object("Hit").activeSelf()) << "clicked as a press at its centre clicks";
    pointer.hideFocus();
    EXPECT_EQ(focused(), "none");
}

TEST_F(UiFocusTest, ALateButtonAskingForTheFocusTakesItUnlessThePlayerMovedIt) {
    // Only shows the focus and does not count as the player moving it, which is why E may still
    // take it below.
    pointer.moveFocus(layout, engine::FocusMove::Down);
    ASSERT_EQ(focused(), "A");
    h.object("Menu/E").requireComponent<engine::Button>().focusFirst = true;  // as a briefing's OK shows up
    // No relayout is needed for this: the request is a flag on the button, seen the next time
    // keepFocus runs.
    pointer.keepFocus(layout);
    EXPECT_EQ(focused(), "E");
    // A real move, from E to D. From here on neither B's new request nor E's, which is still set,
    // may pull the focus away.
    pointer.moveFocus(layout, engine::FocusMove::Left);
    h.object("Menu/B").requireComponent<engine::Button>().focusFirst = true;
    pointer.keepFocus(layout);
    EXPECT_EQ(focused(), "D") << "moved by the player: it stays";
}

TEST_F(UiFocusTest, ANewPanelTakesTheFocusCoveredButtonsCannotHaveItAndClosedItGoesBack) {
    pointer.moveFocus(layout, engine::FocusMove::Down);
    pointer.moveFocus(layout, engine::FocusMove::Right);
    ASSERT_EQ(focused(), "B");
    h.object("Dialog").setActive(true);
    // The dialog's image has no UiRect, so it fills the window and covers every menu button.
    // keepFocus can only notice that once the layout holds the dialog.
    relayout();
    pointer.keepFocus(layout);
    EXPECT_EQ(focused(), "OK") << "the panel drawn last: its first button";
    pointer.moveFocus(layout, engine::FocusMove::Up);
    // E's centre is 200 above OK's and only 100 to the side, so it would be a fair target for Up
    // if it were not covered.
    EXPECT_EQ(focused(), "OK") << "the menu under the dialog is covered";
    pointer.moveFocus(layout, engine::FocusMove::Right);
    EXPECT_EQ(focused(), "Cancel");
    h.object("Dialog").setActive(false);
    relayout();
    pointer.keepFocus(layout);
    // The focus was last on Cancel, so the menu's button must have been remembered from before the
    // dialog opened.
    EXPECT_EQ(focused(), "B") << "back where it left the menu";
}

}  // namespace
