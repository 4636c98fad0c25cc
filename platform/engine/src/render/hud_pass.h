#pragma once
// The heads-up display's components (engine/render/hud.h) drawn in their object's
// place in the interface: the crosshair and its markers at the screen centre,
// the target marker over its point of the world, the red edge and the pointer
// towards a hurt's origin. What lies in the world is placed through the
// camera the scene was drawn with; without one only the crosshair is drawn.
#include "engine/render/renderer.h"

#include <glm/glm.hpp>

namespace engine {
class Camera;
class SceneObject;
}  // namespace engine

namespace engine::render {

struct HudView {
    bool valid = false;  // a camera drew the scene
    glm::mat4 viewProjection{1.0f};
    glm::vec3 eye{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;  // vertical, degrees
};

HudView hudView(const Camera* camera, int width, int height);

// Draws whatever HUD components `object` carries (enabled ones); false when it has none.
bool drawHud(Painter& painter, const SceneObject& object, const HudView& view);

}  // namespace engine::render
