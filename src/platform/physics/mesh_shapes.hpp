// Generated triangle meshes for static ground: road strips and ramps.
#pragma once

#include <vector>

#include "platform/core/math.hpp"

namespace ih {

struct TriangleMesh {
  std::vector<Vec3> vertices;
  std::vector<int> indices;  // three per triangle, counter-clockwise seen from above
};

// A flat strip `width` wide following `path` (at the points' heights), with
// `across` quads across and `along` quads per path segment.
TriangleMesh makeRoadStrip(const std::vector<Vec3>& path, float width, int across = 1, int along = 1);

// A wedge starting at the origin and rising along +Z at `angleDegrees` for
// `length` metres (horizontal run), `width` wide, with a flat top of
// `topLength` metres after the slope.
TriangleMesh makeRamp(float width, float length, float angleDegrees, float topLength = 0);

}  // namespace ih
