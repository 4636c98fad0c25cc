#pragma once
// Position, rotation and scale of a scene object relative to its parent.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

struct Transform {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};

    glm::mat4 matrix() const;
};

// Euler angles in degrees, applied about Z, then X, then Y (yaw last), so that
// (pitch, yaw, roll) reads the way a level designer thinks of it.
glm::quat fromEulerDegrees(glm::vec3 degrees);
glm::vec3 toEulerDegrees(glm::quat rotation);

inline constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};
// The world is left-handed, as the renderer draws it: looking along +Z with +Y
// up, +X is on the right of the screen (not forward x up).
inline constexpr glm::vec3 kRight{1.0f, 0.0f, 0.0f};

}  // namespace engine
