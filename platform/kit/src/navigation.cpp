#include "kit/navigation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kit {

Navigation::BakePlan Navigation::planBake(glm::vec3 min, glm::vec3 max) {
    BakePlan plan;
    const glm::vec3 size = max - min;
    if (!std::isfinite(size.x) || !std::isfinite(size.y) || !std::isfinite(size.z)) {
        plan.problem = "the level's solid boxes reach no finite place";
        return plan;
    }
    char text[160];
    if (size.y > kMaxRise) {
        std::snprintf(text, sizeof text, "the level's solid boxes rise %.0f m, more than the %.0f m the bake handles",
                      double(size.y), double(kMaxRise));
        plan.problem = text;
        return plan;
    }
    const double across = std::max(double(size.x), double(size.z));
    const double area = double(std::max(size.x, 0.0f)) * double(std::max(size.z, 0.0f));
    const double cell = std::max({double(kFineCell), std::sqrt(area / kMaxCells), across / kMaxCellsAcross});
    if (cell > double(kCoarsestCell)) {
        std::snprintf(text, sizeof text,
                      "the level's solid boxes span %.0f by %.0f m, more than the bake's %.0f cells of at most %.1f m "
                      "(%.0f across)",
                      double(size.x), double(size.z), kMaxCells, double(kCoarsestCell), double(kMaxCellsAcross));
        plan.problem = text;
        return plan;
    }
    plan.cell = static_cast<float>(cell);
    return plan;
}

}  // namespace kit

#include "engine/physics/physics.h"
#include "engine/services/log.h"
#include "port/host.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kit {

namespace {

// Cell size up (metres); across, kFineCell is fine enough for the half-metre
// gaps between crates, coarse enough that a 60 m level bakes in milliseconds.
constexpr float kCellHeight = 0.1f;
// A grid up to this many cells (a 100 m square of fine cells: every mission's
// level) is split into regions by watershed, a larger one monotonically.
constexpr double kWatershedCells = 500.0 * 500.0;
// Metres between a large level's height samples (Recast's 0, none, crashes).
constexpr float kLargeDetailSample = 50.0f;
constexpr int kMaxNodes = 2048;
constexpr int kMaxPolys = 256;
constexpr int kMaxCorners = 64;
// How far from the mesh a start or goal may lie and still be snapped onto it.
constexpr float kSnap[3] = {1.5f, 2.0f, 1.5f};
constexpr unsigned short kWalkFlag = 1;

// The solid boxes that make the level: what the motor collides with.
template <class F>
void forEachSolidBox(const engine::World& world, F&& f) {
    for (const auto& o : world.objects())
        for (const auto& c : o->components())
            if (auto* box = dynamic_cast<const engine::BoxCollider*>(c.get()))
                if (!box->isTrigger && box->takesPart()) f(*box);
}

std::uint64_t mix(std::uint64_t h, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (h ^ bits) * 1099511628211ull;
}

// The polygon mesh's triangulation grows much faster than an outline's
// corners: a level whose walkable outlines have far more corners than any
// real level's (a mission's have at most about 60 each, 300 in all; a 1 km
// floor's one outline about 1,300, its long edges split every 12 m) is not
// baked, and its characters walk straight as on a level with no mesh, rather
// than a bake taking minutes (a fuzzed level of 72 outlines of about 800
// corners ran for more than two).
constexpr int kMaxOutlineCorners = 1500;
constexpr long kMaxOutlinesCorners = 4000;

bool outlinesWithinBounds(const rcContourSet& contours) {
    long total = 0;
    for (int i = 0; i < contours.nconts; ++i) {
        const int n = contours.conts[i].nverts;
        if (n > kMaxOutlineCorners) return false;
        total += n;
    }
    return total <= kMaxOutlinesCorners;
}

// The twelve triangles of a (possibly turned) box, wound so that each face's
// normal points out: Recast counts upward-facing triangles as floor.
void addBox(const engine::WorldShape& s, std::vector<float>& verts, std::vector<int>& tris) {
    const int base = static_cast<int>(verts.size() / 3);
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 sign{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f};
        const glm::vec3 p = s.center + s.axes * (sign * s.halfExtents);
        verts.insert(verts.end(), {p.x, p.y, p.z});
    }
    auto corner = [&](int i) {
        return glm::vec3(verts[3 * (base + i)], verts[3 * (base + i) + 1], verts[3 * (base + i) + 2]);
    };
    // Faces as corner quads (bit 0: x, bit 1: y, bit 2: z) with their outward axis.
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (int f = 0; f < 6; ++f) {
        const glm::vec3 out = s.axes[f / 2] * ((f % 2) ? 1.0f : -1.0f);
        int q[4];
        for (int k = 0; k < 4; ++k) q[k] = kFaces[f][k];
        const glm::vec3 n = glm::cross(corner(q[1]) - corner(q[0]), corner(q[2]) - corner(q[0]));
        if (glm::dot(n, out) < 0.0f) std::swap(q[1], q[3]);
        tris.insert(tris.end(), {base + q[0], base + q[1], base + q[2], base + q[0], base + q[2], base + q[3]});
    }
}

}  // namespace

struct Navigation::Baked {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    // The query's scratch, kept so that a route allocates nothing.
    std::array<dtPolyRef, kMaxPolys> polys{};
    std::array<float, kMaxCorners * 3> corners{};

    ~Baked() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
};

// One thread for the part's life, idle between bakes: it takes the latest
// boxes given, and a bake whose boxes were replaced meanwhile is dropped.
class Navigation::Baker {
public:
    Baker() : thread_([this] { run(); }) {}
    ~Baker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void start(Soup soup) {
        {
            std::lock_guard lock(mutex_);
            job_ = std::move(soup);
            done_.reset();
        }
        wake_.notify_all();
    }
    // The bake of the boxes last given, once it is done.
    Result wait() {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return done_.has_value() && !job_; });
        Result r = std::move(*done_);
        done_.reset();
        return r;
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || job_; });
            if (stopping_) return;
            Soup soup = std::move(*job_);
            job_.reset();
            lock.unlock();
            Result r = bake(soup);
            lock.lock();
            if (!job_) done_ = std::move(r);
            wake_.notify_all();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Soup> job_;
    std::optional<Result> done_;
    bool stopping_ = false;
    std::thread thread_;  // last: starts once the rest is made
};

Navigation::Navigation(engine::World& world) : world_(world) {}
Navigation::~Navigation() = default;

std::uint64_t Navigation::geometryKey() const {
    // Asked every frame a route is: the physics' own list of colliders is a
    // few hundred entries, where the scene's objects and their components
    // are thousands. That list changes order when any collider goes (a
    // fallen character's), so the boxes' hashes are summed, not chained: the
    // same boxes in another order are the same mesh.
    std::uint64_t h = 0;
    for (const engine::Collider* c : world_.part<engine::Physics>().colliders()) {
        if (c->shape() != engine::ColliderShape::Box || c->isTrigger || !c->takesPart()) continue;
        const engine::WorldShape s = c->worldShape();
        std::uint64_t box = 1469598103934665603ull;
        for (int i = 0; i < 3; ++i) box = mix(mix(box, s.boundsMin[i]), s.boundsMax[i]);
        h += box;
    }
    return h;
}

std::uint64_t Navigation::keyNow() {
    const std::uint64_t frame = world_.time().frame;
    if (frame != keyFrame_) {
        keyFrame_ = frame;
        key_ = geometryKey();
    }
    return key_;
}

void Navigation::onTriggerPhase() {
    if (!port::kThreads) return;
    // Its own look: the routes' key is kept for the frame from their first
    // route, after whatever this frame switches on before it.
    const std::uint64_t key = geometryKey();
    if ((hasBaked_ && key == bakedKey_) || (baking_ && key == bakingKey_)) return;
    if (!baker_) baker_ = std::make_unique<Baker>();
    baker_->start(gather());
    baking_ = true;
    bakingKey_ = key;
}

bool Navigation::ready() {
    const std::uint64_t key = keyNow();
    if (!hasBaked_ || key != bakedKey_) {
        if (baking_ && key == bakingKey_) {
            adopt(baker_->wait(), key);
            ++bakedAhead_;
        } else {
            adopt(bake(gather()), key);
        }
    }
    return baked_ && baked_->query;
}

void Navigation::adopt(Result result, std::uint64_t key) {
    ++bakes_;
    baking_ = false;
    hasBaked_ = true;
    bakedKey_ = key;
    baked_ = std::move(result.baked);
    if (!result.problem.empty() && key != refusedKey_) {
        refusedKey_ = key;
        world_.log().error("navigation: no walking mesh for this level: " + result.problem +
                           "; characters walk straight at their goals");
    }
}

Navigation::Soup Navigation::gather() const {
    Soup soup;
    forEachSolidBox(world_, [&](const engine::BoxCollider& box) { addBox(box.worldShape(), soup.verts, soup.tris); });
    return soup;
}

Navigation::Result Navigation::bake(const Soup& soup) {
    Result result;
    const std::vector<float>& verts = soup.verts;
    const std::vector<int>& tris = soup.tris;
    const int nv = static_cast<int>(verts.size() / 3), nt = static_cast<int>(tris.size() / 3);
    if (nt == 0) return result;

    rcConfig cfg{};
    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    BakePlan plan = planBake({cfg.bmin[0], cfg.bmin[1], cfg.bmin[2]}, {cfg.bmax[0], cfg.bmax[1], cfg.bmax[2]});
    // The bounds skip a NaN corner (a box turned or scaled by NaN at run time).
    if (!std::all_of(verts.begin(), verts.end(), [](float v) { return std::isfinite(v); })) {
        plan = BakePlan{0.0f, "a solid box's corners are not finite numbers"};
    }
    if (plan.cell <= 0.0f) {
        result.problem = plan.problem;
        return result;
    }
    const float cell = plan.cell;
    cfg.cs = cell;
    cfg.ch = kCellHeight;
    cfg.walkableSlopeAngle = 45.0f;
    cfg.walkableHeight = static_cast<int>(std::ceil(kAgentHeight / kCellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(kAgentClimb / kCellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(kAgentRadius / cell));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cell);
    // Outlines stay within half a cell of the eroded edge, so that a route
    // rounding a corner keeps nearly all of the agent's margin.
    cfg.maxSimplificationError = 0.5f;
    // In cells: the same areas on the ground whatever the cell size.
    const float fine = (kFineCell / cell) * (kFineCell / cell);
    cfg.minRegionArea = std::max(1, static_cast<int>(std::lround(8 * 8 * fine)));
    cfg.mergeRegionArea = std::max(1, static_cast<int>(std::lround(20 * 20 * fine)));
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cell * 6.0f;
    cfg.detailSampleMaxError = kCellHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Boxes thinner than a cell across have no floor to walk on; Recast
    // would index a grid of no cells.
    if (cfg.width < 1 || cfg.height < 1) return result;

    rcContext ctx(false);
    std::vector<unsigned char> areas(static_cast<std::size_t>(nt), 0);
    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* compact = rcAllocCompactHeightfield();
    rcContourSet* contours = rcAllocContourSet();
    rcPolyMesh* poly = rcAllocPolyMesh();
    rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();
    unsigned char* data = nullptr;
    int dataSize = 0;
    bool ok = solid && compact && contours && poly && detail &&
              rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
    if (ok) {
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt, areas.data());
        ok = rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *solid, cfg.walkableClimb);
    }
    if (ok) {
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
        // Watershed regions give the tidiest polygons but cost time with the
        // distance across open ground as well as with the cells; past a
        // mission-sized grid the monotone partition, linear in the cells,
        // keeps a large level's bake within a second or so.
        const bool large = double(cfg.width) * double(cfg.height) > kWatershedCells;
        // Nor do their polygons get more than a few height samples (a detail
        // mesh's cost grows with the square of its samples).
        if (large) cfg.detailSampleDist = kLargeDetailSample;
        ok = rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *compact) &&
             rcErodeWalkableArea(&ctx, cfg.walkableRadius, *compact) &&
             (large ? rcBuildRegionsMonotone(&ctx, *compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)
                    : rcBuildDistanceField(&ctx, *compact) &&
                          rcBuildRegions(&ctx, *compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) &&
             rcBuildContours(&ctx, *compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours) &&
             outlinesWithinBounds(*contours) && rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *poly) &&
             rcBuildPolyMeshDetail(&ctx, *poly, *compact, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail);
    }
    if (ok && poly->npolys > 0) {
        for (int i = 0; i < poly->npolys; ++i) poly->flags[i] = poly->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
        dtNavMeshCreateParams p{};
        p.verts = poly->verts;
        p.vertCount = poly->nverts;
        p.polys = poly->polys;
        p.polyAreas = poly->areas;
        p.polyFlags = poly->flags;
        p.polyCount = poly->npolys;
        p.nvp = poly->nvp;
        p.detailMeshes = detail->meshes;
        p.detailVerts = detail->verts;
        p.detailVertsCount = detail->nverts;
        p.detailTris = detail->tris;
        p.detailTriCount = detail->ntris;
        p.walkableHeight = kAgentHeight;
        p.walkableRadius = kAgentRadius;
        p.walkableClimb = kAgentClimb;
        rcVcopy(p.bmin, poly->bmin);
        rcVcopy(p.bmax, poly->bmax);
        p.cs = cfg.cs;
        p.ch = cfg.ch;
        p.buildBvTree = true;
        ok = dtCreateNavMeshData(&p, &data, &dataSize);
    } else {
        ok = false;
    }
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(compact);
    rcFreeContourSet(contours);
    rcFreePolyMesh(poly);
    rcFreePolyMeshDetail(detail);
    if (!ok) return result;

    auto baked = std::make_unique<Baked>();
    baked->mesh = dtAllocNavMesh();
    if (!baked->mesh || dtStatusFailed(baked->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        if (!baked->mesh) dtFree(data);
        return result;
    }
    baked->query = dtAllocNavMeshQuery();
    if (!baked->query || dtStatusFailed(baked->query->init(baked->mesh, kMaxNodes))) return result;
    baked->filter.setIncludeFlags(kWalkFlag);
    result.baked = std::move(baked);
    return result;
}

Navigation::Route Navigation::findRoute(glm::vec3 from, glm::vec3 to, glm::vec3* corners, std::size_t capacity,
                                        std::size_t& count) {
    ++routesAsked_;
    count = 0;
    if (capacity == 0 || !ready()) return Route::None;
    Baked& b = *baked_;
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], goal[3];
    if (dtStatusFailed(b.query->findNearestPoly(&from.x, kSnap, &b.filter, &startRef, start)) || !startRef)
        return Route::None;
    // A goal off the mesh (inside a wall, outside the level) has no route.
    if (dtStatusFailed(b.query->findNearestPoly(&to.x, kSnap, &b.filter, &endRef, goal)) || !endRef) return Route::None;
    int npolys = 0;
    const dtStatus s = b.query->findPath(startRef, endRef, start, goal, &b.filter, b.polys.data(), &npolys, kMaxPolys);
    if (dtStatusFailed(s) || npolys == 0) return Route::None;
    const bool full = b.polys[static_cast<std::size_t>(npolys - 1)] == endRef;
    if (!full) {
        // Another island: end on the last polygon reached, at its point nearest the goal.
        float clamped[3];
        if (dtStatusSucceed(
                b.query->closestPointOnPoly(b.polys[static_cast<std::size_t>(npolys - 1)], goal, clamped, nullptr)))
            std::memcpy(goal, clamped, sizeof goal);
    }
    int ncorners = 0;
    if (dtStatusFailed(b.query->findStraightPath(start, goal, b.polys.data(), npolys, b.corners.data(), nullptr,
                                                 nullptr, &ncorners, kMaxCorners)) ||
        ncorners == 0)
        return Route::None;
    count = std::min(static_cast<std::size_t>(ncorners), capacity);
    // A route longer than the buffer keeps its first corners; the caller asks again on the way.
    for (std::size_t i = 0; i < count; ++i) corners[i] = {b.corners[3 * i], b.corners[3 * i + 1], b.corners[3 * i + 2]};
    // A full route ends at the goal asked for rather than its copy on the mesh
    // (a cover point may sit a hand's width nearer its crate than the mesh
    // reaches), unless the buffer cut it short or the goal lies far off.
    glm::vec3& last = corners[count - 1];
    if (full && count == static_cast<std::size_t>(ncorners) &&
        glm::length(glm::vec2(to.x - last.x, to.z - last.z)) < kAgentRadius * 1.5f)
        last = {to.x, last.y, to.z};
    return full ? Route::Full : Route::Partial;
}

}  // namespace kit
