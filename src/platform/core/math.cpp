/*
 * Builds and takes apart rotations and placement matrices. Directions and angles become
 * quaternions, which the rest of the code combines by multiplication, the right-hand factor acting
 * first. Results are renormalized where rounding or the method would leave them off unit length,
 * and near-zero input is caught before a division.
 */
#include "platform/core/math.hpp"

#include <algorithm>

namespace ih {

// A quaternion holds half the angle: 90 degrees about up gives (0, 0.707, 0, 0.707).
Quat Quat::angleAxis(float degrees, Vec3 axis) {
  Vec3 a = normalize(axis);
  float h = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(h);
  return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quat Quat::euler(Vec3 d) {
  return angleAxis(d.y, Vec3::up()) * angleAxis(d.x, Vec3::right()) * angleAxis(d.z, Vec3::forward());
}

Quat Quat::normalized() const {
  float l = std::sqrt(x * x + y * y + z * z + w * w);
  if (l < 1e-12f) return identity();
  return {x / l, y / l, z / l, w / l};
}

Quat Quat::inverse() const {
  float n = x * x + y * y + z * z + w * w;
  if (n < 1e-12f) return identity();
  return {-x / n, -y / n, -z / n, w / n};
}

// The trace and the diagonal pick a component that is well away from zero, since the others are
// found by dividing by it. A half turn about Y has diagonal (-1, 1, -1) and trace -1, so the third
// case runs: s = 4, y = 1 and the rest 0. The three axes must be perpendicular and of unit length.
static Quat fromBasis(Vec3 r, Vec3 u, Vec3 f) {
  // Columns r, u, f of a rotation matrix.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = normalize(forward);
  if (dot(f, f) < 1e-12f) return identity();
  Vec3 r = cross(up, f);
  if (dot(r, r) < 1e-10f) {
    // Forward parallel to up: any perpendicular right axis will do.
    r = cross(std::fabs(f.y) < 0.99f ? Vec3::up() : Vec3::forward(), f);
  }
  r = normalize(r);
  // f and r are perpendicular unit vectors, so u needs no normalizing.
  Vec3 u = cross(f, r);
  return fromBasis(r, u, f);
}

Quat Quat::fromTo(Vec3 from, Vec3 to) {
  Vec3 a = normalize(from), b = normalize(to);
  float d = dot(a, b);
  if (d > 0.999999f) return identity();
  // For opposite directions the cross product vanishes and names no axis, so any axis
  // perpendicular to a serves. Right is tried first, then up in case a lies along right.
  if (d < -0.999999f) {
    Vec3 axis = cross(Vec3::right(), a);
    if (dot(axis, axis) < 1e-6f) axis = cross(Vec3::up(), a);
    return angleAxis(180.0f, axis);
  }
  Vec3 c = cross(a, b);
  // The cross product has length sin(angle) and w is 1 + cos(angle), which normalize to the sine
  // and cosine of half the angle. X onto Y gives (0, 0, 1, 1), a quarter turn about Z.
  return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quat Quat::slerp(Quat a, Quat b, float t) {
  t = clamp01(t);
  float d = dot(a, b);
  // q and -q are the same rotation; flipping b makes the path take the shorter way round.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // For nearly equal rotations sin(theta) is close to zero and the division below would lose
  // precision, so a straight blend is normalized instead.
  if (d > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
  }
  float theta = std::acos(std::min(d, 1.0f));
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

static float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // A tiny negative angle plus 360 can round to exactly 360, which must become 0.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

Vec3 Quat::eulerAngles() const {
  Quat q = normalized();
  float r02 = 2 * (q.x * q.z + q.w * q.y);
  float r10 = 2 * (q.x * q.y + q.w * q.z);
  float r11 = 1 - 2 * (q.x * q.x + q.z * q.z);
  float r12 = 2 * (q.y * q.z - q.w * q.x);
  float r22 = 1 - 2 * (q.x * q.x + q.y * q.y);
  float r00 = 1 - 2 * (q.y * q.y + q.z * q.z);
  float r20 = 2 * (q.x * q.z - q.w * q.y);
  float sx = clamp(-r12, -1.0f, 1.0f);
  float ex, ey, ez;
  if (std::fabs(sx) < 0.99999f) {
    ex = std::asin(sx);
    ey = std::atan2(r02, r22);
    ez = std::atan2(r10, r11);
  } else {
    // With X at 90 degrees up or down, Y and Z turn about the same line and cannot be told apart,
    // so Z is set to 0 and Y takes the whole turn: euler(90, 30, 10) comes back as about (90, 20,
    // 0).
    ex = sx > 0 ? kPi / 2 : -kPi / 2;
    ey = std::atan2(-r20, r00);
    ez = 0;
  }
  return {wrap360(ex * kRad2Deg), wrap360(ey * kRad2Deg), wrap360(ez * kRad2Deg)};
}

float angleBetween(Quat a, Quat b) {
  // The absolute value treats q and -q as equal, so the result lies between 0 and 180.
  float d = std::fabs(dot(a.normalized(), b.normalized()));
  return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

// Scale multiplies the rotation's columns, so a point is scaled, then rotated, then moved. q must
// be of unit length.
Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
  Mat4 r;
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r.m[0] = (1 - 2 * (yy + zz)) * s.x;
  r.m[1] = 2 * (xy + wz) * s.x;
  r.m[2] = 2 * (xz - wy) * s.x;
  r.m[3] = 0;
  r.m[4] = 2 * (xy - wz) * s.y;
  r.m[5] = (1 - 2 * (xx + zz)) * s.y;
  r.m[6] = 2 * (yz + wx) * s.y;
  r.m[7] = 0;
  r.m[8] = 2 * (xz + wy) * s.z;
  r.m[9] = 2 * (yz - wx) * s.z;
  r.m[10] = (1 - 2 * (xx + yy)) * s.z;
  r.m[11] = 0;
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  r.m[15] = 1;
  return r;
}

// Element (row, c) is m[c * 4 + row]. The product applies o first, then this matrix.
Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float v = 0;
      for (int k = 0; k < 4; ++k) v += m[k * 4 + row] * o.m[c * 4 + k];
      r.m[c * 4 + row] = v;
    }
  return r;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

}  // namespace ih
