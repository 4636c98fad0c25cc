/*
 * Reads and writes a UiVector2 as a JSON array of two numbers, x then y, and binds UiRect's fields
 * to their data names.
 */
#include "engine/ui/ui_rect.h"

#include "engine/data/registry.h"

#include <nlohmann/json.hpp>

namespace engine {

void FieldCodec<UiVector2>::decode(const Json& j, UiVector2& v, LoadContext& ctx) {
    if (!j.is_array() || j.size() != 2) throwWrongKind("array of 2 numbers", j);
    UiVector2 out;
    float* parts[2] = {&out.x, &out.y};
    for (std::size_t i = 0; i < 2; ++i) {
        try {
            FieldCodec<float>::decode(j[i], *parts[i], ctx);
        } catch (DataError& e) {
            // Puts the index in front of the inner path, so a bad second number is reported under
            // "[1]".
            e.where = "[" + std::to_string(i) + "]" + e.where;
            throw;
        }
    }
    // Assigned only once both numbers have decoded, so a throw leaves the caller's value
    // unchanged.
    v = out;
}

void FieldCodec<UiVector2>::encode(const UiVector2& v, Json& out) { out = Json::array({v.x, v.y}); }

void UiRect::describe(TypeBuilder<UiRect>& t) {
    t.field("anchorMin", &UiRect::anchorMin)
        .field("anchorMax", &UiRect::anchorMax)
        .field("offsetMin", &UiRect::offsetMin)
        .field("offsetMax", &UiRect::offsetMax)
        .field("safeArea", &UiRect::safeArea);
}

}  // namespace engine
