#pragma once
// Distance, overlap and ray tests between placed collider shapes. Spheres and
// capsules are a core segment (a point for a sphere) grown by a radius, so
// most tests reduce to the distance between two cores.
#include "engine/physics/physics.h"

namespace engine::geometry {

// Parameter in [0, 1] of the point of segment a-b nearest to p.
float closestOnSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b);

// Parameters s, t in [0, 1] of the nearest points of segments p1-q1 and p2-q2.
void closestBetweenSegments(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2, float& s, float& t);

// The point of a box shape nearest to p (p itself when inside).
glm::vec3 closestOnBox(const WorldShape& box, glm::vec3 p);

// Squared distance between segment a-b and a box shape.
float segmentBoxDistanceSquared(glm::vec3 a, glm::vec3 b, const WorldShape& box);

// Separating-axis test of two box shapes.
bool boxesOverlap(const WorldShape& x, const WorldShape& y);

bool boundsOverlap(const WorldShape& x, const WorldShape& y);

// True when the ray origin + t * dir, 0 <= t <= maxDistance, meets the box
// from `min` to `max`; `inverseDir` holds 1 / dir per axis.
bool rayMeetsBounds(glm::vec3 origin, glm::vec3 inverseDir, float maxDistance, glm::vec3 min, glm::vec3 max);

// First hit of the ray origin + t * dir (dir unit length), 0 <= t <= maxDistance.
// A ray starting inside the shape hits at t = 0 with the normal against dir.
bool rayHits(const WorldShape& s, glm::vec3 origin, glm::vec3 dir, float maxDistance, float& t, glm::vec3& normal);

}  // namespace engine::geometry
