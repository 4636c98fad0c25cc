#pragma once
// The mission fight the benchmarks share: a level 30 x 60 m with walls, 24
// crates with cover points on both sides, barrels, sandbags and the place
// beyond the walls (houses, trees, vehicles), the player and two companions
// at one end and a wave of 50 enemies at the other, all from the game's own
// templates and models, with the fight's display (crosshair, hurt edge). The
// player sweeps the far end with the trigger held; nobody dies (a death
// writes to the log and ends the fight). The mission benchmark times its
// frames, the render benchmark draws them.
#include "bench_world.h"

#include "engine/data/field_codec.h"

#include <nlohmann/json.hpp>
#include "engine/core/scene_object.h"

#include <glm/glm.hpp>

#include <cstddef>

namespace bench {

inline constexpr int kEnemies = 50;

class Fight {
public:
    Fight();
    // One frame of 1/60 s.
    void frame();
    // Components with a per-frame step.
    std::size_t perFrameSteps();
    int shotsFired();

    BenchWorld bw;
    engine::SceneObject* player = nullptr;

private:
    // Objects of the level, loaded as one scene: with a collider (and a
    // renderer's "model" or "material" `field`), drawn only, a cover point.
    void solid(const char* name, glm::vec3 at, glm::vec3 size, const char* field, const char* look);
    void prop(const char* model, glm::vec3 at, float yaw, glm::vec3 size = glm::vec3(1.0f));
    void coverPoint(glm::vec3 at, float yaw);
    engine::Json level_ = engine::Json::array();
};

}  // namespace bench
