#pragma once
// User-interface components: text labels and buttons. Drawing them is the
// renderer's job; these hold the state the game reads and writes.
#include "engine/component.h"
#include "engine/field_codec.h"

#include <string>
#include <vector>

namespace engine {

template <class T>
class TypeBuilder;

class Text : public Component {
public:
    std::string text;
    float fontSize = 32.0f;
    static void describe(TypeBuilder<Text>& t);
};

// A button: a click (from the pointer, a touch, or a scenario script) runs its
// bindings in order while the button is active and interactable.
class Button : public Component {
public:
    bool interactable = true;
    std::vector<Binding> onClick;

    // True when the click was taken (active and interactable); a fault in one
    // binding is logged and the next binding still runs.
    bool click();
    void clickOp() { click(); }
    static void describe(TypeBuilder<Button>& t);
};

} // namespace engine
