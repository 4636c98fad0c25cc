/*
 * Registers the text and button fields, and runs a button's bindings in list order when a click is
 * accepted.
 */
#include "engine/ui.h"

#include "engine/registry.h"
#include "engine/world.h"

namespace engine {

void Text::describe(TypeBuilder<Text>& t) { t.field("text", &Text::text).field("fontSize", &Text::fontSize); }

bool Button::click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    // Copy: a binding may change this button's bindings (or remove it).
    const std::vector<Binding> bindings = onClick;
    for (const Binding& b : bindings) {
        const std::string what = "click of " + b.describe();
        // The name is kept in a local string so that the pointer from c_str() stays valid during
        // the call.
        world().guarded(*this, what.c_str(), [&] { b.invoke(world()); });
    }
    return true;
}

void Button::describe(TypeBuilder<Button>& t) {
    t.field("interactable", &Button::interactable).field("onClick", &Button::onClick).op("Click", &Button::clickOp);
}

} // namespace engine
