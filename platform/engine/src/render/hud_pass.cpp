/*
 * Draws an object's HUD components through a Painter, in pixels with the origin at the top left.
 * hudView() first takes what is needed from the camera, then drawHud() hands that view to one draw
 * function per component type. The crosshair needs only the field of view, which has a default,
 * while the target marker and the hurt pointer need a valid view. The marker also takes the
 * crosshair, to place its label clear of it.
 */
#include "render/hud_pass.h"

#include "engine/render/hud.h"
#include "engine/render/render_components.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "render/scene_pass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine::render {

namespace {

const Color kOutline{0.0f, 0.0f, 0.0f, 0.55f};

// Scales the alpha only, so a fading shape keeps its hue.
Color faded(Color c, float share) { return {c.r, c.g, c.b, c.a * share}; }

// A bar with a thin dark outline, so it reads on a bright sky and on a dark wall alike.
void bar(Painter& p, const ScreenRect& r, Color color, float outline) {
    p.fillRect({r.x - outline, r.y - outline, r.w + 2 * outline, r.h + 2 * outline}, faded(kOutline, color.a));
    p.fillRect(r, color);
}

// An X of dots around `centre`, each arm from `inner` to `outer` pixels out.
void cross(Painter& p, glm::vec2 centre, float inner, float outer, float dot, Color color) {
    constexpr int kDots = 5;
    for (int i = 0; i < kDots; ++i) {
        // `d` is a distance along the diagonal turned into an equal x and y offset by 1/sqrt(2).
        // From 10 to 30 pixels the five dots of an arm lie 10, 15, 20, 25 and 30 out.
        const float d = (inner + (outer - inner) * static_cast<float>(i) / (kDots - 1)) * 0.7071f;
        for (const glm::vec2 s : {glm::vec2(1, 1), glm::vec2(-1, 1), glm::vec2(1, -1), glm::vec2(-1, -1)})
            p.fillRect({centre.x + s.x * d - dot * 0.5f, centre.y + s.y * d - dot * 0.5f, dot, dot}, color);
    }
}

void drawCrosshair(Painter& p, const Crosshair& c, const HudView& view) {
    if (!c.shown) return;
    const float scale = p.scale();
    const glm::vec2 centre{p.width() * 0.5f, p.height() * 0.5f};
    const float gap = c.gap(static_cast<float>(p.height()), scale, view.fieldOfView);
    const float len = c.barLength * scale;
    // Never thinner than one pixel, however small the scale.
    const float th = std::max(c.thickness * scale, 1.0f);
    // Hostile wins over blocked, both here and for the small frame below.
    const Color color = c.hostile ? c.hostileColor : c.blocked ? c.blockedColor : c.color;
    if (c.blocked && !c.hostile)
        p.frameRect({centre.x - th * 3.0f, centre.y - th * 3.0f, th * 6.0f, th * 6.0f}, color, th);
    bar(p, {centre.x - th * 0.5f, centre.y - gap - len, th, len}, color, 1.0f);
    bar(p, {centre.x - th * 0.5f, centre.y + gap, th, len}, color, 1.0f);
    bar(p, {centre.x - gap - len, centre.y - th * 0.5f, len, th}, color, 1.0f);
    bar(p, {centre.x + gap, centre.y - th * 0.5f, len, th}, color, 1.0f);
    p.fillRect({centre.x - th * 0.5f, centre.y - th * 0.5f, th, th}, color);
    // The kill cross hides the hit cross while it fades. This matters because a kill restarts both
    // markers.
    if (const float k = c.killMarker(); k > 0.0f)
        cross(p, centre, gap + len * 0.4f, gap + len * 2.2f, th * 2.0f, faded(c.hostileColor, k));
    else if (const float h = c.hitMarker(); h > 0.0f)
        cross(p, centre, gap * 0.6f + th, gap * 0.6f + len * 1.2f, th * 1.5f, faded(Color{1, 1, 1, 1}, h));
}

void drawTargetMarker(Painter& p, const TargetMarker& m, const HudView& view, const Crosshair* crosshair) {
    if (!m.shown || !view.valid) return;
    const float scale = p.scale();
    const glm::vec2 size{static_cast<float>(p.width()), static_cast<float>(p.height())};
    const glm::vec2 centre = size * 0.5f;
    const float radius = m.size * scale * 0.5f;
    const glm::vec4 clip = view.viewProjection * glm::vec4(m.target, 1.0f);
    glm::vec2 at = centre;
    // The divide by w below is meaningful only for a point in front of the camera; the small
    // threshold also keeps w away from zero.
    const bool ahead = clip.w > 1e-4f;
    // Clip y grows upwards and screen y downwards, hence the flip. On a 1000 x 500 target, the
    // divided point (0.5, 0.5) lands at (750, 125).
    if (ahead) at = {(clip.x / clip.w + 1.0f) * 0.5f * size.x, (1.0f - clip.y / clip.w) * 0.5f * size.y};
    // Kept inside the edge; a point behind the camera shows on the side it lies.
    const glm::vec2 margin{radius * 2.0f + 8.0f * scale, radius * 2.0f + 30.0f * scale};
    // `topInset` is a share of the height, at most half. At height 1080, scale 1 and radius 10, an
    // inset of 0.1 gives 108 + 20 = 128, which replaces the plain margin of 50.
    const glm::vec2 lo{margin.x, std::max(margin.y, std::clamp(m.topInset, 0.0f, 0.5f) * size.y + radius * 2.0f)};
    const glm::vec2 hi = size - margin;
    const bool inside = ahead && at.x >= lo.x && at.y >= lo.y && at.x <= hi.x && at.y <= hi.y;
    if (!inside) {
        glm::vec2 d = ahead ? at - centre : centre - at;
        if (!ahead && glm::length(d) < 1.0f) d = {0.0f, 1.0f};
        // Where the line from the centre towards it leaves the box (which the
        // top inset may leave off the centre).
        const auto reach = [](float from, float dir, float low, float high) {
            // A direction almost parallel to a pair of sides never meets them; the huge value lets
            // the other axis decide.
            if (std::abs(dir) <= 1e-4f) return 1e9f;
            return std::max((dir > 0.0f ? high - from : low - from) / dir, 0.0f);
        };
        // The nearer side stops the line. On 1920 x 1080 with radius 10 and scale 1, d = (1000,
        // 100) gives 932 / 1000 = 0.932 across and 490 / 100 = 4.9 down, so the marker sits on the
        // right edge at x = 1892.
        const float k = std::min(reach(centre.x, d.x, lo.x, hi.x), reach(centre.y, d.y, lo.y, hi.y));
        at = centre + d * k;
    }
    p.fillCircle(at, radius + 2.0f * scale, kOutline);
    p.fillCircle(at, radius, m.color);
    p.fillCircle(at, radius * 0.4f, kOutline);
    char label[24];
    // Rounded to whole metres, 12.6 reading "13 m"; a negative distance reads "0 m".
    std::snprintf(label, sizeof label, "%d m", static_cast<int>(std::lround(std::max(m.distance, 0.0f))));
    // With no crosshair shown this is an empty rectangle at the centre, which pushes the label
    // away only if the centre itself falls inside it.
    ScreenRect keepClear{centre.x, centre.y, 0.0f, 0.0f};
    if (crosshair && crosshair->shown) {
        const float r = crosshair->reach(static_cast<float>(p.height()), scale, view.fieldOfView) + 4.0f * scale;
        keepClear = {centre.x - r, centre.y - r, 2.0f * r, 2.0f * r};
    }
    const ScreenRect place = markerLabelRect(at, radius, scale, keepClear);
    // The dark copy goes first, slightly offset, so that the coloured text lies over its own
    // shadow.
    p.text({place.x + 1.5f * scale, place.y + 1.5f * scale, place.w, place.h}, label, 20.0f * scale, kOutline);
    p.text(place, label, 20.0f * scale, m.color);
}

void drawDamage(Painter& p, const DamageIndicator& d, const HudView& view) {
    const float s = d.strength();
    if (s <= 0.0f) return;
    const float w = static_cast<float>(p.width()), h = static_cast<float>(p.height());
    const float edge = d.edge * p.scale();
    // Two bands, the outer stronger: a softer edge than one flat band.
    for (const float band : {edge, edge * 0.45f}) {
        const Color c = faded(d.color, s * 0.6f);
        p.fillRect({0, 0, w, band}, c);
        p.fillRect({0, h - band, w, band}, c);
        // The side strips run between the top and bottom ones, so the translucent corners are not
        // painted twice by the same band.
        p.fillRect({0, band, band, h - 2 * band}, c);
        p.fillRect({w - band, band, band, h - 2 * band}, c);
    }
    // Without a camera the red edge still shows, but there is no direction to point in.
    if (!view.valid) return;
    // Where the hurt came from, seen from above: 0 ahead, growing clockwise.
    const glm::vec3 to = d.from() - view.eye;
    // `right` and `forward` are level, so a height difference does not turn the pointer. A hurt
    // straight to the right gives 90 degrees, and sin and -cos below put it right of the centre.
    const float angle = std::atan2(glm::dot(to, view.right), glm::dot(to, view.forward));
    const glm::vec2 centre{w * 0.5f, h * 0.5f};
    const float ring = h * 0.28f;
    const Color c{1.0f, 0.15f, 0.1f, 0.9f * s};
    for (int i = -2; i <= 2; ++i) {
        const float a = angle + glm::radians(5.0f) * static_cast<float>(i);
        // Five dots, 5 degrees apart, with radii 5, 7, 9, 7 and 5 before scaling: thickest in the
        // true direction.
        const float r = (9.0f - 2.0f * static_cast<float>(std::abs(i))) * p.scale();
        p.fillCircle(centre + glm::vec2(std::sin(a), -std::cos(a)) * ring, r, c);
    }
}

}  // namespace

HudView hudView(const Camera* camera, int width, int height) {
    HudView v;
    if (!camera) return v;
    const SceneObject& o = camera->object();
    const glm::quat turn = o.worldRotation();
    v.valid = true;
    v.viewProjection = ScenePass::viewProjection(*camera, width, height);
    v.eye = o.worldPosition();
    glm::vec3 forward = turn * kForward;
    forward.y = 0.0f;
    // Looking straight up or down leaves nothing level to normalise, so a fixed direction stands
    // in for it instead of a division by zero.
    v.forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : glm::vec3(0, 0, 1);
    v.right = glm::cross(kUp, v.forward);
    v.fieldOfView = camera->fieldOfView;
    return v;
}

bool drawHud(Painter& painter, const SceneObject& object, const HudView& view) {
    bool any = false;
    // The marker's label keeps off the crosshair drawn with it.
    const Crosshair* aim = nullptr;
    // A pass of its own, because the marker may come before the crosshair among the components.
    // With several enabled crosshairs the last one counts.
    for (const auto& c : object.components())
        if (c->enabled())
            if (auto* found = dynamic_cast<const Crosshair*>(c.get())) aim = found;
    for (const auto& c : object.components()) {
        if (!c->enabled()) continue;
        if (auto* crosshair = dynamic_cast<const Crosshair*>(c.get())) {
            drawCrosshair(painter, *crosshair, view);
            // Set for a component that is present and enabled, even if it is hidden or has faded
            // and so draws nothing.
            any = true;
        } else if (auto* marker = dynamic_cast<const TargetMarker*>(c.get())) {
            drawTargetMarker(painter, *marker, view, aim);
            any = true;
        } else if (auto* damage = dynamic_cast<const DamageIndicator*>(c.get())) {
            drawDamage(painter, *damage, view);
            any = true;
        }
    }
    return any;
}

}  // namespace engine::render
