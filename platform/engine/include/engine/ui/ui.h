#pragma once
// The ui room: rectangles and layout, the pointer and how it hits buttons,
// text, images, sprites and fades. It uses data, core and services; drawing
// all of it is the render room's.
//
// User-interface components: text labels and buttons. Drawing them is the
// renderer's job; these hold the state the game reads and writes.
#include "engine/core/component.h"
#include "engine/data/field_codec.h"
#include "engine/ui/image.h"

#include <string>
#include <vector>

namespace engine {

template <class T>
class TypeBuilder;
class Registry;

enum class TextAlign { Left, Center, Right };

// Scene data: "left", "center" or "right".
template <>
struct FieldCodec<TextAlign> {
    static std::string name() { return "text alignment"; }
    static void decode(const Json& j, TextAlign& v, LoadContext& ctx);
    static void encode(TextAlign v, Json& out);
    static void remap(TextAlign&, const Remap&) {}
};

// A label drawn in its object's rectangle: wrapped to the rectangle's width,
// centred vertically, aligned "left", "center" or "right". The font size is in
// reference pixels (scaled with the window like the layout, see ui_layout.h).
class Text : public Component {
public:
    std::string text;
    float fontSize = 32.0f;
    Color color;  // white unless set
    TextAlign alignment = TextAlign::Center;
    static void describe(TypeBuilder<Text>& t);
};

// A button: a click (from the pointer, a touch, or a scenario script) runs its
// bindings in order while the button is active and interactable.
class Button : public Component {
public:
    bool interactable = true;
    // Where a pad's focus lands when the button's screen comes up (false:
    // on the first button of the panel drawn last; see UiPointer).
    bool focusFirst = false;
    std::vector<Binding> onClick;

    // True when the click was taken (active and interactable); a fault in one
    // binding is logged and the next binding still runs.
    bool click();
    void clickOp() { click(); }
    static void describe(TypeBuilder<Button>& t);
};

// The interface types scene data can name: labels, buttons, images, colours, sprites.
void registerUiTypes(Registry& registry);

}  // namespace engine
