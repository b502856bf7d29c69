/*
 * Decides what is worth drawing and how finely. boundingSphere wraps a mesh's transformed box in a
 * sphere, which ViewVolume tests against the planes of a view-projection matrix. detailLevel takes
 * the results of viewpoint and picks the coarser drawing whose error stays small on screen.
 * Matrices are read as column-major, four floats to a column.
 */
#include "platform/render/culling.hpp"

#include <algorithm>
#include <cmath>

namespace ih {

BoundingSphere boundingSphere(const Mat4& model, Vec3 lo, Vec3 hi) {
  const float* m = model.m;
  Vec3 mid = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
  // The longest axis of the model's scale bounds how far the box reaches.
  auto column = [m](int c) { return std::sqrt(m[c * 4] * m[c * 4] + m[c * 4 + 1] * m[c * 4 + 1] + m[c * 4 + 2] * m[c * 4 + 2]); };
  float scale = std::max({column(0), column(1), column(2)});
  return {model.transformPoint(mid), length(half) * scale};
}

Viewpoint viewpoint(Vec3 eye, float fieldOfViewDegrees, int viewportHeight) {
  float half = std::clamp(fieldOfViewDegrees, 1.0f, 179.0f) * kDeg2Rad * 0.5f;
  // Half the height over the tangent of half the angle: 1080 pixels at 90 degrees give 1080 / (2 *
  // 1) = 540.
  return {eye, static_cast<float>(std::max(viewportHeight, 1)) / (2 * std::tan(half))};
}

int detailLevel(const std::vector<float>& errors, const Mat4& model, Vec3 lo, Vec3 hi,
                const std::vector<Viewpoint>& views, float pixels) {
  if (errors.empty() || views.empty()) return 0;
  const float* m = model.m;
  auto column = [m](int c) { return std::sqrt(m[c * 4] * m[c * 4] + m[c * 4 + 1] * m[c * 4 + 1] + m[c * 4 + 2] * m[c * 4 + 2]); };
  const float scale = std::max({column(0), column(1), column(2)});
  // The world box round the carried corners.
  Vec3 wlo{1e30f, 1e30f, 1e30f}, whi{-1e30f, -1e30f, -1e30f};
  for (int c = 0; c < 8; ++c) {
    Vec3 p = model.transformPoint({c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z});
    wlo = {std::min(wlo.x, p.x), std::min(wlo.y, p.y), std::min(wlo.z, p.z)};
    whi = {std::max(whi.x, p.x), std::max(whi.y, p.y), std::max(whi.z, p.z)};
  }
  // Pixels a metre of error spans at the nearest of the views, at worst.
  float perMetre = 0;
  for (const Viewpoint& v : views) {
    Vec3 e = v.eye;
    // On each axis the gap between eye and box, 0 while the eye is between the two faces, so the
    // length is the distance to the box's nearest point.
    Vec3 d{std::max({wlo.x - e.x, 0.0f, e.x - whi.x}), std::max({wlo.y - e.y, 0.0f, e.y - whi.y}),
           std::max({wlo.z - e.z, 0.0f, e.z - whi.z})};
    float dist = length(d);
    if (dist <= 1e-3f) return 0;
    perMetre = std::max(perMetre, v.pixelsPerRadian / dist);
  }
  int level = 0;
  // Stops at the first error too large, hence the need for rising errors. At 10 pixels per metre,
  // scale 1 and a limit of 1 pixel, errors {0.05, 0.2} span 0.5 and 2 pixels, giving level 1.
  for (size_t k = 0; k < errors.size(); ++k)
    if (errors[k] * scale * perMetre <= pixels) level = static_cast<int>(k + 1);
    else break;
  return level;
}

ViewVolume::ViewVolume(const Mat4& vp) {
  const float* m = vp.m;
  auto row = [m](int r, int c) { return m[c * 4 + r]; };
  for (int p = 0; p < 6; ++p) {
    int axis = p / 2;
    float sign = p % 2 ? -1.0f : 1.0f;  // w + x, w - x, w + y, ...
    float len = 0;
    for (int c = 0; c < 4; ++c) {
      planes_[p][c] = row(3, c) + sign * row(axis, c);
      if (c < 3) len += planes_[p][c] * planes_[p][c];
    }
    len = std::sqrt(len);
    // Unit normals make the plane equation a distance in world units, which touches compares with
    // the radius.
    if (len > 1e-12f)
      for (float& v : planes_[p]) v /= len;
  }
}

bool ViewVolume::touches(const BoundingSphere& s) const {
  for (const auto& p : planes_)
    if (p[0] * s.centre.x + p[1] * s.centre.y + p[2] * s.centre.z + p[3] < -s.radius) return false;
  return true;
}

}  // namespace ih
