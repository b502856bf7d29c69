// What can be seen: view volumes as planes, meshes as bounding spheres, so
// whatever lies wholly outside a camera's view (or the sun's shadow box) is
// not drawn there. Pure math, no GL.
#pragma once

#include <vector>

#include "platform/core/math.hpp"

namespace ih {

struct BoundingSphere {
  Vec3 centre;
  float radius = 0;
};

// The sphere round a mesh's local box [lo, hi], carried by `model`.
BoundingSphere boundingSphere(const Mat4& model, Vec3 lo, Vec3 hi);

// A camera as far as detail goes: where it looks from and how many of the
// drawn picture's pixels one radian of its view spans.
struct Viewpoint {
  Vec3 eye;
  float pixelsPerRadian = 0;
};
Viewpoint viewpoint(Vec3 eye, float fieldOfViewDegrees, int viewportHeight);

// Which drawing of a mesh to use: 0 for the full one, k for the k-th coarser,
// whose errors (mesh metres, rising) are given. The roughest one whose error,
// carried by `model` onto the box [lo, hi] and seen from the nearest
// viewpoint, stays within `pixels`; 0 when a viewpoint is inside the box.
int detailLevel(const std::vector<float>& errors, const Mat4& model, Vec3 lo, Vec3 hi,
                const std::vector<Viewpoint>& views, float pixels);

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
