#pragma once
// Where a user-interface object sits inside its parent's rectangle.
//
// Scene data (every field optional; the defaults fill the parent):
//   {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1],
//    "offsetMin": [0, 0], "offsetMax": [0, 0], "safeArea": false}
// Anchors are shares (0..1) of the parent's width and height, measured from
// its top-left corner (y grows downwards): anchorMin places the rectangle's
// top-left corner, anchorMax its bottom-right corner. Offsets are added to
// those corners in pixels of the 1280x720 reference canvas, which is scaled
// with the window (see ui_layout.h). A 200x60 button centred in its parent:
//   "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
//   "offsetMin": [-100, -30], "offsetMax": [100, 30]
// A strip 90 reference pixels high along the top:
//   "anchorMin": [0, 0], "anchorMax": [1, 0], "offsetMax": [0, 90]
// With "safeArea" the parent's rectangle is first cut to the screen's safe
// area, so nothing of the object lies under a cut-out, a rounded corner or a
// system bar; a backdrop meant to fill the screen leaves it false.
#include "engine/core/component.h"
#include "engine/data/field_codec.h"

namespace engine {

template <class T>
class TypeBuilder;

// Two numbers; in scene data an array [x, y].
struct UiVector2 {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const UiVector2&) const = default;
};

template <>
struct FieldCodec<UiVector2> {
    static std::string name() { return "vector2"; }
    static void decode(const Json& j, UiVector2& v, LoadContext& ctx);
    static void encode(const UiVector2& v, Json& out);
    static void remap(UiVector2&, const Remap&) {}
};

class UiRect : public Component {
public:
    UiVector2 anchorMin{0.0f, 0.0f};
    UiVector2 anchorMax{1.0f, 1.0f};
    UiVector2 offsetMin{0.0f, 0.0f};
    UiVector2 offsetMax{0.0f, 0.0f};
    bool safeArea = false;

    static void describe(TypeBuilder<UiRect>& t);
};

}  // namespace engine
