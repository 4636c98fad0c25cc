#pragma once
// Walking routes for characters: a navigation mesh of where a standing
// character fits, baked from the level's solid boxes, and routes on it that
// go around walls and crates rather than into them.
//
// We use Recast to bake the mesh and Detour to query it (Debian's
// librecast-dev) rather than a grid of our own: our levels are boxes on flat
// ground today, but the mesh follows any triangles (ramps, rotated crates,
// raised floors) with no change here, and its routes are straight lines
// between polygon corners, so no smoothing pass is needed.
//
// The mesh is the world's (World::part<Navigation>()), baked from the boxes
// there are when a route is asked for. Once a frame it looks at the boxes
// (from when the first character is made), and when they changed (a
// mission's level being switched on) it bakes the new mesh on its own thread
// while the game goes on: a mission's briefing gives it seconds, so the
// first route after the change finds it ready rather than baking inside that
// frame. That route waits for the bake if it is not done yet, so which mesh
// a route uses never depends on the machine's speed. Queries write into the
// caller's buffer and allocate nothing; the same boxes and the same request
// give the same route. Without threads (the browser) it bakes at the first
// route, as it would anyway.
#include "engine/core/world.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class Navigation final : public engine::WorldPart {
public:
    // A standing character's size: the mesh keeps this far from walls and
    // passes under nothing lower than `agentHeight`.
    static constexpr float kAgentRadius = 0.4f;
    static constexpr float kAgentHeight = 1.8f;
    static constexpr float kAgentClimb = 0.3f;

    enum class Route {
        Full,     // reaches the goal
        Partial,  // the goal cannot be reached; the route ends as near it as the mesh allows
        None,     // no mesh (no level geometry), or the start is off it
    };

    // The bake's bounds. Its memory and time grow with the cells of the
    // level's floor plan, so a level larger than kMaxCells fine cells is
    // baked with coarser ones (up to kCoarsestCell across: narrow gaps close
    // first), and one that needs coarser still, or rises higher than
    // kMaxRise, gets no mesh and an error in the log (characters then walk
    // straight at their goals).
    static constexpr float kFineCell = 0.2f;  // metres across
    static constexpr float kCoarsestCell = 2.0f;
    static constexpr double kMaxCells = 1 << 18;  // about 1 km square at the coarsest cell
    static constexpr int kMaxCellsAcross = 4096;  // along either side
    static constexpr float kMaxRise = 800.0f;     // metres from the lowest box to the highest

    // How a level whose solid boxes span `min` to `max` is baked: the cell
    // size across, or 0 with `problem` saying why the bake refuses it. The
    // content check asks the same.
    struct BakePlan {
        float cell = 0.0f;
        std::string problem;
    };
    static BakePlan planBake(glm::vec3 min, glm::vec3 max);

    // Makes the part, so that it looks at the boxes from now on (a character
    // calls it when it is created: its first route comes later).
    static void watch(engine::World& world) { world.part<Navigation>(); }

    explicit Navigation(engine::World& world);
    ~Navigation() override;
    Navigation(const Navigation&) = delete;
    Navigation& operator=(const Navigation&) = delete;

    // The corners of the route from `from` to `to`, the last one the goal
    // (or, for a partial route, the nearest reachable point): at most
    // `capacity` of them written to `corners`, their number to `count`.
    Route findRoute(glm::vec3 from, glm::vec3 to, glm::vec3* corners, std::size_t capacity, std::size_t& count);

    // True when a mesh is baked from the boxes there are now (bakes if needed).
    bool ready();
    // How many times the mesh was baked, and routes were asked for (for tests and benchmarks).
    int bakes() const { return bakes_; }
    // Of those, how many were made on the baking thread ahead of their first route.
    int bakedAhead() const { return bakedAhead_; }
    int routesAsked() const { return routesAsked_; }

    void onTriggerPhase() override;

private:
    struct Baked;
    // The boxes as triangles, for the bake.
    struct Soup {
        std::vector<float> verts;
        std::vector<int> tris;
    };
    // What a bake made: the mesh, or none and why (empty: nothing to walk on).
    struct Result {
        std::unique_ptr<Baked> baked;
        std::string problem;
    };
    class Baker;
    std::uint64_t geometryKey() const;
    // The boxes' key for the routes of this frame, worked out at its first route.
    std::uint64_t keyNow();
    Soup gather() const;
    // Touches nothing but its argument: runs on the baking thread.
    static Result bake(const Soup& soup);
    void adopt(Result result, std::uint64_t key);

    engine::World& world_;
    std::unique_ptr<Baked> baked_;
    std::uint64_t bakedKey_ = 0;
    bool hasBaked_ = false;  // a bake was adopted for bakedKey_ (a refused level has no mesh)
    std::uint64_t keyFrame_ = ~std::uint64_t(0), key_ = 0;
    std::unique_ptr<Baker> baker_;
    bool baking_ = false;  // the baking thread has the boxes of bakingKey_
    std::uint64_t bakingKey_ = 0;
    std::uint64_t refusedKey_ = 0;  // the boxes last refused, reported once
    int bakes_ = 0;
    int bakedAhead_ = 0;
    int routesAsked_ = 0;
};

}  // namespace kit
