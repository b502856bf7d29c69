// What can be seen: view volumes as planes, meshes as bounding spheres, so
// whatever lies wholly outside a camera's view (or the sun's shadow box) is
// not drawn there. Pure math, no GL.
#pragma once

#include "platform/core/math.hpp"

namespace ih {

struct BoundingSphere {
  Vec3 centre;
  float radius = 0;
};

// The sphere round a mesh's local box [lo, hi], carried by `model`.
BoundingSphere boundingSphere(const Mat4& model, Vec3 lo, Vec3 hi);

// The six planes of a view-projection matrix (GL clip space), pointing in.
class ViewVolume {
 public:
  explicit ViewVolume(const Mat4& viewProj);
  // False only when the sphere lies wholly outside a plane: a sphere near a
  // corner may be kept, never one that shows dropped.
  bool touches(const BoundingSphere& s) const;

 private:
  float planes_[6][4];
};

}  // namespace ih
