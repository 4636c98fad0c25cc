#pragma once
// The physics' broad phase: a uniform grid on the ground plane, rebuilt at
// each physics step from the colliders' bounds, so a query looks at the
// colliders near it instead of all of them. Levels and crowds spread over the
// ground, so two dimensions are enough; height is left to the exact tests.
//
// Entries are colliders. An entry sits either in the grid cells under its
// bounds or on one of two lists every query looks at: `big` (covering too many
// cells to be worth filing, such as the ground) and `loose` (not placed at the
// step: inactive then, or created since). A removed collider's entry is
// emptied, not moved, so entry numbers stay valid until the next build.
//
// Queries hand back candidates in the physics' collider order (their
// `physicsIndex`), so the exact tests that follow run in the same order as a
// scan of every collider and give the same results to the last bit.
#include "engine/physics/physics.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine {

class BroadPhase {
public:
    // Starts a new build: every entry goes.
    void clear();
    // Files `c` under the ground rectangle `min`-`max` (x and z); returns its entry.
    std::uint32_t insert(Collider* c, glm::vec2 min, glm::vec2 max);
    // Puts `c` on the list every query looks at (see `loose` above).
    std::uint32_t insertLoose(Collider* c);
    // Sorts the filed entries into cells; call once after the inserts of a step.
    void build();
    void erase(std::uint32_t entry) { entries_[entry].collider = nullptr; }

    // Candidates for anything within the rectangle `min`-`max`: filed entries
    // whose cells it touches, the big ones and, with `withLoose`, the loose ones.
    void gather(glm::vec2 min, glm::vec2 max, bool withLoose, std::vector<Collider*>& out);
    // Candidates for the ray origin + t * dir, 0 <= t <= length (dir unit length).
    void gatherRay(glm::vec3 origin, glm::vec3 dir, float length, std::vector<Collider*>& out);

private:
    struct Entry {
        Collider* collider;
        std::int32_t x0, z0, x1, z1;  // cells covered, inclusive; x1 < x0 for listed entries
        std::uint32_t mark;           // the last gather that took it
    };
    std::uint32_t bucket(std::int32_t x, std::int32_t z) const;
    void take(std::uint32_t entry, std::vector<Collider*>& out);
    void takeCell(std::int32_t x, std::int32_t z, std::vector<Collider*>& out);
    void beginGather(std::vector<Collider*>& out);
    static void inColliderOrder(std::vector<Collider*>& out);

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> big_, loose_;
    // Bucket b's entries are items_[start_[b] .. start_[b + 1]); cells hash into buckets.
    std::vector<std::uint32_t> start_, items_;
    std::uint32_t mask_ = 0;
    std::uint32_t mark_ = 0;
    std::size_t filedCells_ = 0;
    // The cells the filed entries could cover wherever they stood: an extent
    // covering n cells covers at most n + 1 once moved. Rebuilt every frame
    // from moving characters, the lists are sized for that, so a frame with
    // more cells covered than before does not allocate.
    std::size_t mostCells_ = 0;
    // Cells that hold anything, inclusive; a query outside them finds only the lists.
    std::int32_t minX_ = 0, minZ_ = 0, maxX_ = -1, maxZ_ = -1;
};

}  // namespace engine
