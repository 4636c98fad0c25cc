/*
 * Answers whether and where placed shapes meet: nearest points on segments and boxes, overlap of
 * two shapes, and the first hit of a ray. rayHits() picks a ray test by shape kind, and
 * Physics::overlaps() picks an overlap test by the pair of kinds. Round shapes are handled through
 * their core segment and radius, boxes through their centre, axes and half extents. The box tests
 * take the axes to be unit length and at right angles, and the ray tests need a unit direction.
 */
#include "collision_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::geometry {

namespace {

constexpr float kEpsilon = 1e-6f;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float lengthSquared(glm::vec3 v) { return glm::dot(v, v); }

// Ray against a sphere of radius r around c; false when missed or behind.
bool raySphere(glm::vec3 c, float r, glm::vec3 origin, glm::vec3 dir, float& t) {
    // With a unit dir the hit solves t*t + 2*b*t + k = 0, and the smaller root is the entry. From
    // 3 away, straight at a sphere of radius 1: b = -3, k = 8, disc = 1, t = 2. The inside case (k
    // <= 0) has to come first, or a ray leaving from inside would be dropped by the b > 0 test.
    const glm::vec3 oc = origin - c;
    const float b = glm::dot(oc, dir);
    const float k = glm::dot(oc, oc) - r * r;
    if (k <= 0.0f) {
        t = 0.0f;
        return true;
    }
    const float disc = b * b - k;
    if (b > 0.0f || disc < 0.0f) return false;
    t = -b - std::sqrt(disc);
    return true;
}

bool rayBox(const WorldShape& s, glm::vec3 origin, glm::vec3 dir, float& t, glm::vec3& normal) {
    // In the box's own frame each axis is a slab from -h to h, and the ray is inside the box while
    // it is inside all three. The transpose undoes the rotation because the axes are orthonormal.
    const glm::mat3 toLocal = glm::transpose(s.axes);
    const glm::vec3 o = toLocal * (origin - s.center);
    const glm::vec3 d = toLocal * dir;
    float tNear = 0.0f;
    float tFar = std::numeric_limits<float>::max();
    int nearAxis = -1;
    float nearSign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float h = s.halfExtents[i];
        if (std::abs(d[i]) < kEpsilon) {
            if (o[i] < -h || o[i] > h) return false;
            continue;
        }
        float t1 = (-h - o[i]) / d[i];
        float t2 = (h - o[i]) / d[i];
        float sign = -1.0f;  // entering through the -h face
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1.0f;
        }
        // tNear starts at 0, so only a face ahead of the origin sets nearAxis. It stays -1 when
        // the ray starts inside or right on the face it enters by, and the normal is then -dir.
        if (t1 > tNear) {
            tNear = t1;
            nearAxis = i;
            nearSign = sign;
        }
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    t = tNear;
    normal = nearAxis < 0 ? -dir : s.axes[nearAxis] * nearSign;
    return true;
}

bool rayCapsule(const WorldShape& s, glm::vec3 origin, glm::vec3 dir, float& t, glm::vec3& normal) {
    const float r = s.radius;
    const glm::vec3 ab = s.b - s.a;
    const glm::vec3 onAxis = s.a + ab * closestOnSegment(origin, s.a, s.b);
    if (lengthSquared(origin - onAxis) <= r * r) {
        t = 0.0f;
        normal = -dir;
        return true;
    }
    // From outside, the first hit on a capsule is the nearest of the hits on its two end spheres
    // and its side.
    float best = std::numeric_limits<float>::max();
    float candidate = 0.0f;
    if (raySphere(s.a, r, origin, dir, candidate)) best = std::min(best, candidate);
    if (raySphere(s.b, r, origin, dir, candidate)) best = std::min(best, candidate);
    const float length = std::sqrt(lengthSquared(ab));
    if (length > kEpsilon) {
        // The side: an infinite cylinder around the axis, kept between the ends.
        const glm::vec3 u = ab / length;
        const glm::vec3 oc = origin - s.a;
        const glm::vec3 dPerp = dir - glm::dot(dir, u) * u;
        const glm::vec3 oPerp = oc - glm::dot(oc, u) * u;
        const float A = glm::dot(dPerp, dPerp);
        const float B = glm::dot(oPerp, dPerp);
        const float C = glm::dot(oPerp, oPerp) - r * r;
        const float disc = B * B - A * C;
        if (A > kEpsilon && disc >= 0.0f) {
            const float tc = (-B - std::sqrt(disc)) / A;
            const float h = glm::dot(oc + tc * dir, u);
            // A hit beyond either end of the axis is on the endless cylinder but not on the
            // capsule; the end spheres cover that part. A ray parallel to the axis has A near 0
            // and can only enter through an end.
            if (tc >= 0.0f && h >= 0.0f && h <= length) best = std::min(best, tc);
        }
    }
    if (best == std::numeric_limits<float>::max()) return false;
    t = best;
    const glm::vec3 p = origin + dir * t;
    const glm::vec3 axisPoint = s.a + ab * closestOnSegment(p, s.a, s.b);
    const glm::vec3 n = p - axisPoint;
    normal = lengthSquared(n) > kEpsilon ? glm::normalize(n) : -dir;
    return true;
}

}  // namespace

float closestOnSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    if (len2 <= kEpsilon) return 0.0f;
    return clamp01(glm::dot(p - a, ab) / len2);
}

void closestBetweenSegments(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2, float& s, float& t) {
    const glm::vec3 d1 = q1 - p1;
    const glm::vec3 d2 = q2 - p2;
    const glm::vec3 r = p1 - p2;
    const float a = glm::dot(d1, d1);
    const float e = glm::dot(d2, d2);
    const float f = glm::dot(d2, r);
    if (a <= kEpsilon && e <= kEpsilon) {
        s = t = 0.0f;
        return;
    }
    if (a <= kEpsilon) {
        s = 0.0f;
        t = clamp01(f / e);
        return;
    }
    const float c = glm::dot(d1, r);
    if (e <= kEpsilon) {
        t = 0.0f;
        s = clamp01(-c / a);
        return;
    }
    // Solves for s on the endless lines, clamps it, then derives t. If t has to be clamped, s is
    // no longer the best and is found again for that end. For (0,0,0)-(4,0,0) and (1,1,0)-(2,2,0),
    // s is 0 and t is -1; t becomes 0 and s is redone as 4/16 = 0.25, the point (1,0,0).
    const float b = glm::dot(d1, d2);
    const float denom = a * e - b * b;  // 0 when parallel: any s will do
    s = denom > kEpsilon ? clamp01((b * f - c * e) / denom) : 0.0f;
    t = (b * s + f) / e;
    if (t < 0.0f) {
        t = 0.0f;
        s = clamp01(-c / a);
    } else if (t > 1.0f) {
        t = 1.0f;
        s = clamp01((b - c) / a);
    }
}

glm::vec3 closestOnBox(const WorldShape& box, glm::vec3 p) {
    const glm::vec3 d = p - box.center;
    glm::vec3 q = box.center;
    for (int i = 0; i < 3; ++i) {
        const float x = std::clamp(glm::dot(d, box.axes[i]), -box.halfExtents[i], box.halfExtents[i]);
        q += box.axes[i] * x;
    }
    return q;
}

float segmentBoxDistanceSquared(glm::vec3 a, glm::vec3 b, const WorldShape& box) {
    // The squared distance from a point moving along the segment to a convex
    // box is convex in the parameter: a golden-section search finds its least value.
    auto f = [&](float t) {
        const glm::vec3 p = a + (b - a) * t;
        return lengthSquared(p - closestOnBox(box, p));
    };
    if (lengthSquared(b - a) <= kEpsilon) return f(0.0f);
    constexpr float kInvPhi = 0.6180339887f;
    float lo = 0.0f, hi = 1.0f;
    float x1 = hi - kInvPhi * (hi - lo), x2 = lo + kInvPhi * (hi - lo);
    float f1 = f(x1), f2 = f(x2);
    // Each step keeps 0.618 of the interval and reuses one of the two samples, so it costs one new
    // evaluation. After 32 steps about 2e-7 of the segment is left.
    for (int i = 0; i < 32; ++i) {
        if (f1 <= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - kInvPhi * (hi - lo);
            f1 = f(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + kInvPhi * (hi - lo);
            f2 = f(x2);
        }
    }
    // The search never samples the two ends themselves, and the nearest point is often one of
    // them.
    return std::min({f1, f2, f(0.0f), f(1.0f)});
}

bool boxesOverlap(const WorldShape& x, const WorldShape& y) {
    float R[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = glm::dot(x.axes[i], y.axes[j]);
            absR[i][j] = std::abs(R[i][j]) + kEpsilon;  // keeps near-parallel edge axes from reading as separating
        }
    const glm::vec3 d = y.center - x.center;
    // The centre offset in x's frame. On every axis tried, the boxes are apart when the offset is
    // longer than both their reaches together: half extents of 1 and 1 separate at 2.5 but not at
    // 2, so touching counts as overlap. One separating axis is enough to stop.
    const float t[3] = {glm::dot(d, x.axes[0]), glm::dot(d, x.axes[1]), glm::dot(d, x.axes[2])};
    const glm::vec3& ha = x.halfExtents;
    const glm::vec3& hb = y.halfExtents;
    for (int i = 0; i < 3; ++i) {
        const float rb = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
        if (std::abs(t[i]) > ha[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
        const float tj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::abs(tj) > ra + hb[j]) return false;
    }
    // The nine axes x.axes[i] cross y.axes[j].
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
            const float rb = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
            const float tl = t[i2] * R[i1][j] - t[i1] * R[i2][j];
            if (std::abs(tl) > ra + rb) return false;
        }
    }
    return true;
}

bool boundsOverlap(const WorldShape& x, const WorldShape& y) {
    for (int i = 0; i < 3; ++i)
        if (x.boundsMax[i] < y.boundsMin[i] || y.boundsMax[i] < x.boundsMin[i]) return false;
    return true;
}

bool rayMeetsBounds(glm::vec3 origin, glm::vec3 inverseDir, float maxDistance, glm::vec3 min, glm::vec3 max) {
    float tNear = 0.0f, tFar = maxDistance;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this slab: only the origin decides. Multiplying would give 0 * infinity, a
        // NaN, for an origin right on a face.
        if (std::isinf(inverseDir[i])) {
            if (origin[i] < min[i] || origin[i] > max[i]) return false;
            continue;
        }
        float t1 = (min[i] - origin[i]) * inverseDir[i];
        float t2 = (max[i] - origin[i]) * inverseDir[i];
        if (t1 > t2) std::swap(t1, t2);
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    return true;
}

bool rayHits(const WorldShape& s, glm::vec3 origin, glm::vec3 dir, float maxDistance, float& t, glm::vec3& normal) {
    float hitT = 0.0f;
    glm::vec3 n{0.0f};
    bool hit = false;
    switch (s.kind) {
    case ColliderShape::Box:
        hit = rayBox(s, origin, dir, hitT, n);
        break;
    case ColliderShape::Sphere:
        hit = raySphere(s.center, s.radius, origin, dir, hitT);
        if (hit) {
            const glm::vec3 out = origin + dir * hitT - s.center;
            n = lengthSquared(out) > kEpsilon ? glm::normalize(out) : -dir;
        }
        break;
    case ColliderShape::Capsule:
        hit = rayCapsule(s, origin, dir, hitT, n);
        break;
    }
    // t and normal are written only on a hit within range; after a miss the caller's values are
    // unchanged.
    if (!hit || hitT > maxDistance) return false;
    t = hitT;
    normal = n;
    return true;
}

}  // namespace engine::geometry

namespace engine {

bool Physics::overlaps(const WorldShape& x, const WorldShape& y) {
    using namespace geometry;
    const bool xBox = x.kind == ColliderShape::Box, yBox = y.kind == ColliderShape::Box;
    if (xBox && yBox) return boxesOverlap(x, y);
    // A round shape meets a box when its core comes within its radius of it. Squared values are
    // compared to save a square root; a sphere works too, as its core has both ends at the centre.
    if (xBox || yBox) {
        const WorldShape& box = xBox ? x : y;
        const WorldShape& round = xBox ? y : x;
        return segmentBoxDistanceSquared(round.a, round.b, box) <= round.radius * round.radius;
    }
    float s = 0.0f, t = 0.0f;
    closestBetweenSegments(x.a, x.b, y.a, y.b, s, t);
    const glm::vec3 p = x.a + (x.b - x.a) * s;
    const glm::vec3 q = y.a + (y.b - y.a) * t;
    const float r = x.radius + y.radius;
    return glm::dot(p - q, p - q) <= r * r;
}

}  // namespace engine
