#include "engine/ui/ui.h"

#include "engine/data/registry.h"
#include "engine/core/world.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace engine {

void FieldCodec<TextAlign>::decode(const Json& j, TextAlign& v, LoadContext& ctx) {
    std::string name;
    FieldCodec<std::string>::decode(j, name, ctx);
    if (name == "left") v = TextAlign::Left;
    else if (name == "center") v = TextAlign::Center;
    else if (name == "right") v = TextAlign::Right;
    else throw DataError("expected \"left\", \"center\" or \"right\", got \"" + name + "\"");
}

void FieldCodec<TextAlign>::encode(TextAlign v, Json& out) {
    out = v == TextAlign::Left ? "left" : v == TextAlign::Right ? "right" : "center";
}

void Text::describe(TypeBuilder<Text>& t) {
    t.field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("color", &Text::color)
        .field("alignment", &Text::alignment);
}

namespace {
// The buttons whose clicks are running now (main thread only): a binding that
// leads back to one of them would click it again and again until the stack ran out.
std::vector<const Button*>& clicksRunning() {
    static std::vector<const Button*> running;
    return running;
}
struct ClickInProgress {
    explicit ClickInProgress(const Button* b) { clicksRunning().push_back(b); }
    ~ClickInProgress() { clicksRunning().pop_back(); }
    ClickInProgress(const ClickInProgress&) = delete;
    ClickInProgress& operator=(const ClickInProgress&) = delete;
};
}  // namespace

bool Button::click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    const auto& running = clicksRunning();
    if (std::find(running.begin(), running.end(), this) != running.end()) {
        world().reportFault(*this, "click", "its bindings lead back to its own click; the repeated click is skipped");
        return false;
    }
    const ClickInProgress inProgress(this);
    // Copy: a binding may change this button's bindings (or remove it).
    const std::vector<Binding> bindings = onClick;
    for (const Binding& b : bindings) {
        const std::string what = "click of " + b.describe();
        world().guarded(*this, what.c_str(), [&] { b.invoke(world()); });
    }
    return true;
}

void Button::describe(TypeBuilder<Button>& t) {
    t.field("interactable", &Button::interactable)
        .field("focusFirst", &Button::focusFirst)
        .field("onClick", &Button::onClick)
        .op("Click", &Button::clickOp);
}

}  // namespace engine
