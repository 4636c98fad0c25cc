/*
 * Keeps what the last drawn frame looked like in file-level variables, so the browser page can ask
 * about it between frames. The window's loop writes this state as it draws and times frames, and
 * the exported C functions at the end read it back as numbers or JSON text. Bot touches wait here
 * too, until the page collects them. Outside Emscripten the exports are compiled out.
 */
#include "web_page.h"

#include "menu/menu_master.h"
#include "menu/privacy_policy_controller.h"

#include "engine/data/field_codec.h"
#include "engine/data/registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_pointer.h"

#include <nlohmann/json.hpp>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace app {

namespace {

// Borrowed, not copied: nightjar_buttons() reads through it after the frame, so the layout has to
// be alive then. Null until the first picture.
const engine::UiLayout* shownLayout = nullptr;
long framesShown = 0;
double drawnSeconds = 0.0;
long drawnFrames = 0;
bool adOnScreen = false;
bool backLeavesNow = false;
std::vector<PlayerDevices::SentTouch> pageTouches;

// The button's own text, else the first text among its children.
std::string labelOf(const engine::SceneObject& o) {
    if (const auto* t = o.getComponent<engine::Text>(); t && !t->text.empty()) return t->text;
    // Depth first, in child order: an icon without text is passed over and the label beside it is
    // found.
    for (const engine::SceneObject* child : o.children())
        if (std::string s = labelOf(*child); !s.empty()) return s;
    return {};
}

}  // namespace

void showOnPage(const engine::UiLayout& layout, bool adShown, bool backLeaves) {
    shownLayout = &layout;
    adOnScreen = adShown;
    backLeavesNow = backLeaves;
    // Never reset, so a caller measures progress by comparing two readings.
    ++framesShown;
}

void frameTimeOnPage(double seconds) {
    drawnSeconds += seconds;
    ++drawnFrames;
}

std::string buttonsOnScreen(const engine::UiLayout& layout) {
    nlohmann::json list = nlohmann::json::array();
    for (const engine::UiNode& node : layout.nodes()) {
        if (node.rect.w <= 0 || node.rect.h <= 0) continue;
        const engine::SceneObject& o = *node.object;
        nlohmann::json ops = nlohmann::json::array();
        if (const auto* b = o.getComponent<engine::Button>()) {
            // Dropped even if the object is a PointerTarget too, since the button branch is taken
            // first.
            if (!b->interactable || !b->isActiveAndEnabled()) continue;
            for (const engine::Binding& binding : b->onClick)
                ops.push_back(binding.op ? binding.op->name : binding.objectOp);
        } else if (!o.getComponent<engine::PointerTarget>()) {
            continue;  // neither a button nor a touch control
        }
        // A button without bindings is still listed, with empty ops.
        list.push_back({{"text", labelOf(o)},
                        {"path", o.path()},
                        {"ops", ops},
                        {"x", node.rect.x},
                        {"y", node.rect.y},
                        {"w", node.rect.w},
                        {"h", node.rect.h}});
    }
    return list.dump();
}

bool backKeyLeaves(engine::World& world) {
    if (world.findFirst<PrivacyPolicyController>()) return true;
    const MenuMaster* menu = world.findFirst<MenuMaster>();
    return menu && menu->StartMenu && menu->StartMenu->activeInHierarchy();
}

// The window hands this vector's address to PlayerDevices, so it must stay the same object for the
// whole run.
std::vector<PlayerDevices::SentTouch>& touchesForPage() { return pageTouches; }

std::string takeTouchesForPage() {
    nlohmann::json list = nlohmann::json::array();
    for (const PlayerDevices::SentTouch& t : pageTouches) {
        // Anything but Down or Move is reported as "up".
        const char* phase = t.phase == PlayerDevices::Touch::Down   ? "down"
                            : t.phase == PlayerDevices::Touch::Move ? "move"
                                                                    : "up";
        list.push_back({{"phase", phase}, {"finger", t.finger}, {"x", t.at.x}, {"y", t.at.y}});
    }
    // Emptied only after copying, so each touch goes out once.
    pageTouches.clear();
    return list.dump();
}

}  // namespace app

#if defined(__EMSCRIPTEN__)
extern "C" EMSCRIPTEN_KEEPALIVE const char* nightjar_buttons() {
    // Static, so the characters outlive the return; the next call overwrites them.
    static std::string answer;
    answer = app::shownLayout ? app::buttonsOnScreen(*app::shownLayout) : "[]";
    return answer.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE double nightjar_frames() { return static_cast<double>(app::framesShown); }

extern "C" EMSCRIPTEN_KEEPALIVE double nightjar_drawn_frame_seconds() {
    // Frames of 0.016 and 0.020 seconds give 0.018. Both totals then restart, and asking again
    // before another frame gives 0.0 instead of dividing by zero.
    const double mean = app::drawnFrames ? app::drawnSeconds / static_cast<double>(app::drawnFrames) : 0.0;
    app::drawnSeconds = 0.0;
    app::drawnFrames = 0;
    return mean;
}

extern "C" EMSCRIPTEN_KEEPALIVE int nightjar_ad_shown() { return app::adOnScreen ? 1 : 0; }

extern "C" EMSCRIPTEN_KEEPALIVE int nightjar_back_leaves() { return app::backLeavesNow ? 1 : 0; }

extern "C" EMSCRIPTEN_KEEPALIVE const char* nightjar_touches() {
    // Separate from the buttons' text, so neither answer overwrites the other.
    static std::string answer;
    answer = app::takeTouchesForPage();
    return answer.c_str();
}
#endif
