#include "broad_phase.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// About two characters wide: a character's query touches one to four cells.
constexpr float kCell = 2.0f;
// Entries are filed a little wider than their bounds, so a point on a cell's
// edge that rounding puts in the neighbour cell still finds them.
constexpr float kPad = 0.01f;
// An entry covering more cells than this (the ground, a long wall) goes on the big list.
constexpr std::int64_t kBigCells = 64;
// Far enough for any level; coordinates beyond clamp to the outermost cell.
constexpr float kFar = 1.0e6f;

std::int32_t cellOf(float v) {
    if (!(v >= -kFar)) v = -kFar;  // also NaN
    if (v > kFar) v = kFar;
    return static_cast<std::int32_t>(std::floor(v / kCell));
}

bool finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void BroadPhase::clear() {
    entries_.clear();
    big_.clear();
    loose_.clear();
    filedCells_ = 0;
    mostCells_ = 0;
    minX_ = minZ_ = 0;
    maxX_ = maxZ_ = -1;
}

std::uint32_t BroadPhase::insert(Collider* c, glm::vec2 min, glm::vec2 max) {
    const auto entry = static_cast<std::uint32_t>(entries_.size());
    const std::int32_t x0 = cellOf(min.x - kPad), z0 = cellOf(min.y - kPad);
    const std::int32_t x1 = cellOf(max.x + kPad), z1 = cellOf(max.y + kPad);
    const std::int64_t cells = (std::int64_t(x1) - x0 + 1) * (std::int64_t(z1) - z0 + 1);
    if (!finite(min) || !finite(max) || cells > kBigCells) {
        entries_.push_back({c, 0, 0, -1, -1, 0});
        big_.push_back(entry);
        return entry;
    }
    entries_.push_back({c, x0, z0, x1, z1, 0});
    if (filedCells_ == 0) {
        minX_ = x0, minZ_ = z0, maxX_ = x1, maxZ_ = z1;
    } else {
        minX_ = std::min(minX_, x0), minZ_ = std::min(minZ_, z0);
        maxX_ = std::max(maxX_, x1), maxZ_ = std::max(maxZ_, z1);
    }
    filedCells_ += static_cast<std::size_t>(cells);
    mostCells_ += static_cast<std::size_t>((std::int64_t(x1) - x0 + 2) * (std::int64_t(z1) - z0 + 2));
    return entry;
}

std::uint32_t BroadPhase::insertLoose(Collider* c) {
    const auto entry = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back({c, 0, 0, -1, -1, 0});
    loose_.push_back(entry);
    return entry;
}

std::uint32_t BroadPhase::bucket(std::int32_t x, std::int32_t z) const {
    return ((static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(z) * 19349663u)) & mask_;
}

void BroadPhase::build() {
    std::size_t buckets = 16;
    while (buckets < filedCells_) buckets *= 2;
    mask_ = static_cast<std::uint32_t>(buckets - 1);
    std::size_t mostBuckets = buckets;
    while (mostBuckets < mostCells_) mostBuckets *= 2;
    if (start_.capacity() < mostBuckets + 1) start_.reserve(std::max(mostBuckets + 1, 2 * start_.capacity()));
    if (items_.capacity() < mostCells_) items_.reserve(std::max(mostCells_, 2 * items_.capacity()));
    // Counting sort: sizes, then starts, then each bucket filled from its start.
    start_.assign(buckets + 1, 0);
    items_.resize(filedCells_);
    for (const Entry& e : entries_)
        for (std::int32_t x = e.x0; x <= e.x1; ++x)
            for (std::int32_t z = e.z0; z <= e.z1; ++z) ++start_[bucket(x, z) + 1];
    for (std::size_t b = 1; b <= buckets; ++b) start_[b] += start_[b - 1];
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        for (std::int32_t x = e.x0; x <= e.x1; ++x)
            for (std::int32_t z = e.z0; z <= e.z1; ++z) items_[start_[bucket(x, z)]++] = i;
    }
    // Each start now holds the next bucket's start: shift back by one.
    for (std::size_t b = buckets; b > 0; --b) start_[b] = start_[b - 1];
    start_[0] = 0;
}

void BroadPhase::take(std::uint32_t entry, std::vector<Collider*>& out) {
    Entry& e = entries_[entry];
    if (e.mark == mark_ || !e.collider) return;
    e.mark = mark_;
    out.push_back(e.collider);
}

void BroadPhase::takeCell(std::int32_t x, std::int32_t z, std::vector<Collider*>& out) {
    const std::uint32_t b = bucket(x, z);
    for (std::uint32_t i = start_[b]; i < start_[b + 1]; ++i) {
        // Buckets mix cells: take only entries that really cover this one.
        const Entry& e = entries_[items_[i]];
        if (x >= e.x0 && x <= e.x1 && z >= e.z0 && z <= e.z1) take(items_[i], out);
    }
}

void BroadPhase::beginGather(std::vector<Collider*>& out) {
    out.clear();
    if (++mark_ == 0) {  // wrapped: old marks could match again
        for (Entry& e : entries_) e.mark = 0;
        mark_ = 1;
    }
    for (std::uint32_t e : big_) take(e, out);
}

void BroadPhase::inColliderOrder(std::vector<Collider*>& out) {
    std::sort(out.begin(), out.end(),
              [](const Collider* a, const Collider* b) { return a->physicsIndex < b->physicsIndex; });
}

void BroadPhase::gather(glm::vec2 min, glm::vec2 max, bool withLoose, std::vector<Collider*>& out) {
    beginGather(out);
    if (withLoose)
        for (std::uint32_t e : loose_) take(e, out);
    if (filedCells_ > 0) {
        const std::int32_t x0 = std::max(cellOf(min.x), minX_), x1 = std::min(cellOf(max.x), maxX_);
        const std::int32_t z0 = std::max(cellOf(min.y), minZ_), z1 = std::min(cellOf(max.y), maxZ_);
        const std::int64_t cells = (std::int64_t(x1) - x0 + 1) * (std::int64_t(z1) - z0 + 1);
        if (!finite(min) || !finite(max) || cells > static_cast<std::int64_t>(entries_.size())) {
            // Wider than the entries are many (or not a place at all): every filed entry.
            for (std::uint32_t i = 0; i < entries_.size(); ++i)
                if (entries_[i].x1 >= entries_[i].x0) take(i, out);
        } else if (x0 <= x1 && z0 <= z1) {
            for (std::int32_t x = x0; x <= x1; ++x)
                for (std::int32_t z = z0; z <= z1; ++z) takeCell(x, z, out);
        }
    }
    inColliderOrder(out);
}

void BroadPhase::gatherRay(glm::vec3 origin, glm::vec3 dir, float length, std::vector<Collider*>& out) {
    beginGather(out);
    for (std::uint32_t e : loose_) take(e, out);
    if (filedCells_ == 0) return inColliderOrder(out);
    auto takeAll = [&] {
        for (std::uint32_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].x1 >= entries_[i].x0) take(i, out);
    };
    if (!finite(origin) || !finite(dir) || std::isnan(length)) {
        takeAll();
        return inColliderOrder(out);
    }

    // The part of the ray over the filed cells, by the slab method on x and z.
    const float lo[2] = {static_cast<float>(minX_) * kCell, static_cast<float>(minZ_) * kCell};
    const float hi[2] = {static_cast<float>(maxX_ + 1) * kCell, static_cast<float>(maxZ_ + 1) * kCell};
    const float o[2] = {origin.x, origin.z}, d[2] = {dir.x, dir.z};
    float t0 = 0.0f, t1 = length;
    for (int axis = 0; axis < 2; ++axis) {
        if (std::abs(d[axis]) < 1e-9f) {
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) return inColliderOrder(out);
            continue;
        }
        float a = (lo[axis] - o[axis]) / d[axis], b = (hi[axis] - o[axis]) / d[axis];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    if (t0 > t1) return inColliderOrder(out);

    const glm::vec3 start = origin + dir * t0;
    std::int32_t cx = std::clamp(cellOf(start.x), minX_, maxX_), cz = std::clamp(cellOf(start.z), minZ_, maxZ_);
    const bool alongX = std::abs(d[0]) >= 1e-9f, alongZ = std::abs(d[1]) >= 1e-9f;
    if (!alongX && !alongZ) {  // straight up or down: one cell
        takeCell(cx, cz, out);
        return inColliderOrder(out);
    }
    // A ray over more cells than there are entries is cheaper as a scan.
    const float crossed = (t1 - t0) * (std::abs(d[0]) + std::abs(d[1])) / kCell + 2.0f;
    if (crossed > static_cast<float>(entries_.size())) {
        takeAll();
        return inColliderOrder(out);
    }
    // Walk the cells in the order the ray crosses them.
    constexpr float kNever = std::numeric_limits<float>::infinity();
    const std::int32_t stepX = d[0] > 0.0f ? 1 : -1, stepZ = d[1] > 0.0f ? 1 : -1;
    float nextX = alongX ? (static_cast<float>(cx + (stepX > 0 ? 1 : 0)) * kCell - o[0]) / d[0] : kNever;
    float nextZ = alongZ ? (static_cast<float>(cz + (stepZ > 0 ? 1 : 0)) * kCell - o[1]) / d[1] : kNever;
    const float deltaX = alongX ? kCell / std::abs(d[0]) : kNever, deltaZ = alongZ ? kCell / std::abs(d[1]) : kNever;
    for (;;) {
        takeCell(cx, cz, out);
        if (nextX < nextZ) {
            if (nextX > t1) break;
            cx += stepX;
            nextX += deltaX;
        } else {
            if (nextZ > t1) break;
            cz += stepZ;
            nextZ += deltaZ;
        }
        if (cx < minX_ || cx > maxX_ || cz < minZ_ || cz > maxZ_) break;
    }
    inColliderOrder(out);
}

}  // namespace engine
