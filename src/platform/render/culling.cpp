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
