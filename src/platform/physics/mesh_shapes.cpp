#include "platform/physics/mesh_shapes.hpp"

#include <algorithm>
#include <cmath>

namespace ih {

TriangleMesh makeRoadStrip(const std::vector<Vec3>& path, float width, int across, int along) {
  TriangleMesh m;
  if (path.size() < 2) return m;
  across = std::max(1, across);
  along = std::max(1, along);
  // Sample the centre line, then lay `across + 1` vertices on each sample.
  std::vector<Vec3> centre;
  for (size_t i = 0; i + 1 < path.size(); ++i)
    for (int k = 0; k < along; ++k) centre.push_back(lerp(path[i], path[i + 1], float(k) / along));
  centre.push_back(path.back());
  const int row = across + 1;
  for (size_t i = 0; i < centre.size(); ++i) {
    Vec3 ahead = centre[std::min(i + 1, centre.size() - 1)] - centre[i > 0 ? i - 1 : 0];
    ahead.y = 0;
    Vec3 dir = normalize(ahead);
    if (dot(dir, dir) < 0.5f) dir = Vec3::forward();
    Vec3 side = Vec3{dir.z, 0, -dir.x};  // right of the direction of travel
    for (int j = 0; j < row; ++j) {
      float u = float(j) / across - 0.5f;
      m.vertices.push_back(centre[i] + side * (u * width));
    }
  }
  for (int i = 0; i + 1 < static_cast<int>(centre.size()); ++i)
    for (int j = 0; j < across; ++j) {
      int a = i * row + j, b = a + 1, c = a + row, d = c + 1;
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
  return m;
}

TriangleMesh makeRamp(float width, float length, float angleDegrees, float topLength) {
  TriangleMesh m;
  float h = length * std::tan(angleDegrees * kDeg2Rad);
  float w = width * 0.5f;
  float end = length + std::max(0.0f, topLength);
  // Slope, flat top, and the two side walls down to the ground.
  m.vertices = {{-w, 0, 0}, {w, 0, 0}, {-w, h, length}, {w, h, length}, {-w, h, end}, {w, h, end},
                {-w, 0, length}, {w, 0, length}, {-w, 0, end}, {w, 0, end}};
  m.indices = {0, 2, 1, 1, 2, 3,  // slope
               2, 4, 3, 3, 4, 5,  // top
               0, 6, 2, 1, 3, 7,  // side wedges
               6, 8, 4, 6, 4, 2, 7, 3, 5, 7, 5, 9,
               4, 8, 9, 4, 9, 5};  // back wall
  return m;
}

}  // namespace ih
