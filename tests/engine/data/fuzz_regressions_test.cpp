// Inputs the fuzzers (fuzz/) found that crashed the game, kept as plain cases:
// each must load (or be refused with an error naming the file) and then run
// without a crash, reporting the fault in the log.
#include "harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace test;

namespace {

bool logged(Harness& h, const std::string& part) {
    return h.captured().containsSubstring(engine::LogLevel::Error, part);
}

}  // namespace

// A button whose bindings lead back to its own click (directly or through
// another button) used to recurse until the stack overflowed. The repeated
// click is now skipped with an error; the rest of the bindings still run.
TEST(FuzzRegressions, ButtonClickCyclesAreCutWithAnError) {
    struct Case {
        const char* what;
        const char* scene;
        const char* clicked;
        const char* panel;  // shown by the binding after the cut one
        const char* error;
    };
    const std::vector<Case> cases = {
        {"a button bound to its own Click", R"({"objects": [{"name": "Canvas", "children": [
            {"name": "Panel", "active": false},
            {"name": "OK", "components": [{"type": "Button", "onClick": [
              {"target": "Canvas/OK", "component": "Button", "op": "Click"},
              {"target": "Canvas/Panel", "op": "SetActive", "arg": true}]}]}]}]})",
         "Canvas/OK", "Canvas/Panel", "Button on 'Canvas/OK' in click: its bindings lead back to its own click"},
        {"two buttons clicking each other", R"({"objects": [
            {"name": "Panel", "active": false},
            {"name": "A", "components": [{"type": "Button", "onClick": [
              {"target": "B", "component": "Button", "op": "Click"}]}]},
            {"name": "B", "components": [{"type": "Button", "onClick": [
              {"target": "A", "component": "Button", "op": "Click"},
              {"target": "Panel", "op": "SetActive", "arg": true}]}]}]})",
         "A", "Panel", "Button on 'A' in click: its bindings lead back to its own click"},
        {"a button reaching itself as the live one", R"({"objects": [
            {"name": "Panel", "active": false},
            {"name": "OK", "components": [{"type": "Button", "onClick": [
              {"component": "Button", "op": "Click"},
              {"target": "Panel", "op": "SetActive", "arg": true}]}]}]})",
         "OK", "Panel", "Button on 'OK' in click: its bindings lead back to its own click"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.loadText(c.scene, "fuzz.json");
        h.step();
        EXPECT_TRUE(h.click(c.clicked));
        EXPECT_TRUE(logged(h, c.error));
        EXPECT_TRUE(h.object(c.panel).activeInHierarchy());
        // The cut is over once the click is: the button clicks again.
        h.captured().clear();
        EXPECT_TRUE(h.click(c.clicked));
        EXPECT_TRUE(logged(h, c.error));
        h.step(3);
    }
}
