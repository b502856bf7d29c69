/*
 * Builds the Bullet shapes for each kind of collider and tells the physics world when a collider
 * is switched, hidden or detached. Each makeShape takes the object's world scale and bakes it into
 * the sizes or vertices, clamping primitives to a small positive size; the heightfield leaves its
 * horizontal scale to Bullet. A null result means there is nothing to collide with. Mesh and
 * heightfield shapes read arrays owned by their collider, so those arrays belong to the shape's
 * lifetime. Changing a mesh or grid marks the shape dirty instead of rebuilding it on the spot.
 */
#include "platform/physics/collider.hpp"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.hpp"
#include "platform/physics/bullet_glue.hpp"
#include "platform/physics/mesh_shapes.hpp"
#include "platform/physics/physics_world.hpp"

namespace ih {

Collider::Collider() = default;
Collider::~Collider() {
  if (world_) world_->colliderDetached(*this);
}

void Collider::setEnabled(bool on) {
  enabled = on;
  if (!on && world_) world_->sync();  // leaves its triggers now, not at the next step
}

void Collider::onActivityChanged() {
  // A collider that has no world yet looks it up through its runtime, so its first activation is
  // reported too.
  PhysicsWorld* w = world_ ? world_ : PhysicsWorld::of(object().runtime());
  if (w) w->colliderActivityChanged(*this);
}

void Collider::onDetach() {
  if (world_) world_->colliderDetached(*this);
}

namespace {
float maxOf(Vec3 s) { return std::max(s.x, std::max(s.y, s.z)); }
// Radius scale across an axis, height scale along it.
float across(Vec3 s, int axis) {
  // A round section cannot stretch unevenly, so the larger of the two cross scales wins: scale (2,
  // 3, 1) along Y gives 2 across and 3 along.
  return axis == 0 ? std::max(s.y, s.z) : axis == 2 ? std::max(s.x, s.y) : std::max(s.x, s.z);
}
float along(Vec3 s, int axis) { return axis == 0 ? s.x : axis == 2 ? s.z : s.y; }
}  // namespace

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(Vec3 s, bool) {
  // Bullet's box takes half extents. The floor of 0.001 keeps a flat box from having zero
  // thickness.
  Vec3 h = scale(size, s) * 0.5f;
  h = {std::max(h.x, 0.001f), std::max(h.y, 0.001f), std::max(h.z, 0.001f)};
  auto box = std::make_unique<btBoxShape>(toBt(h));
  // Thin boxes keep a margin they can hold.
  float m = std::min(0.04f, 0.5f * std::min(h.x, std::min(h.y, h.z)));
  // For a box 0.02 thick the half extent is 0.01 and the margin 0.005; a box at least 0.16 thick
  // on each side gets the full 0.04.
  box->setMargin(m);
  return box;
}

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(Vec3 s, bool) {
  return std::make_unique<btSphereShape>(std::max(0.001f, radius * maxOf(s)));
}

std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(Vec3 s, bool) {
  int axis = std::clamp(direction, 0, 2);
  float r = std::max(0.001f, radius * across(s, axis));
  // Bullet's capsule height leaves out the two caps: height 2 with radius 0.5 gives 1. A height
  // below the two radii gives 0, which is a sphere.
  float h = std::max(0.0f, height * along(s, axis) - 2 * r);
  if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
  if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
  return std::make_unique<btCapsuleShape>(r, h);
}

std::unique_ptr<btCollisionShape> CylinderCollider::makeShape(Vec3 s, bool) {
  int axis = std::clamp(direction, 0, 2);
  float r = std::max(0.001f, radius * across(s, axis));
  // Unlike the capsule, the cylinder takes half its full height, so 2 becomes 1.
  float h = std::max(0.001f, height * along(s, axis) * 0.5f);
  if (axis == 0) return std::make_unique<btCylinderShapeX>(btVector3(h, r, r));
  if (axis == 2) return std::make_unique<btCylinderShapeZ>(btVector3(r, r, h));
  return std::make_unique<btCylinderShape>(btVector3(r, h, r));
}

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::setMesh(std::vector<Vec3> verts, std::vector<int> tris) {
  vertices = std::move(verts);
  indices = std::move(tris);
  // A generator still waiting would overwrite this mesh at the next makeShape.
  generator.clear();
  markShapeChanged();
}

void MeshCollider::generateIfAsked() {
  if (generator == "road") {
    TriangleMesh m = makeRoadStrip(path, width, std::max(1, subdivisions), 1);
    vertices = std::move(m.vertices);
    indices = std::move(m.indices);
  } else if (generator == "ramp") {
    TriangleMesh m = makeRamp(width, length, angle);
    vertices = std::move(m.vertices);
    indices = std::move(m.indices);
  } else if (!generator.empty()) {
    errorLog(object().path() + ": MeshCollider generator \"" + generator + "\" is not road or ramp");
  }
  // Cleared so that later rebuilds, such as after a scale change, reuse the generated mesh, and an
  // unknown name is logged only once.
  generator.clear();
}

std::unique_ptr<btCollisionShape> MeshCollider::makeShape(Vec3 s, bool forDynamicBody) {
  generateIfAsked();
  // Drop indices that point outside the vertex list rather than crash on them.
  std::vector<int> tris;
  tris.reserve(indices.size());
  int nv = static_cast<int>(vertices.size());
  // One or two indices left over at the end do not form a triangle and are skipped.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    int a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= nv || b >= nv || c >= nv) continue;
    tris.insert(tris.end(), {a, b, c});
  }
  // A collider given no mesh at all stays silent; only data without a usable triangle is an error.
  if (tris.empty()) {
    if (!vertices.empty() || !indices.empty()) errorLog(object().path() + ": MeshCollider has no valid triangle");
    return nullptr;
  }
  scaled_.clear();
  scaled_.reserve(vertices.size() * 3);
  // Every vertex is kept, even unused ones, so the indices still match.
  for (Vec3 v : vertices) {
    Vec3 w = scale(v, s);
    scaled_.insert(scaled_.end(), {w.x, w.y, w.z});
  }
  if (forDynamicBody) {
    auto hull = std::make_unique<btConvexHullShape>();
    // Passing false puts off the bounds update, which is done once after the last point.
    for (size_t i = 0; i < scaled_.size(); i += 3)
      hull->addPoint(btVector3(scaled_[i], scaled_[i + 1], scaled_[i + 2]), false);
    hull->recalcLocalAabb();
    return hull;
  }
  // Bullet reads indices and scaled_ in place through array_, so the filtered list has to be
  // stored in the member, not left in the local. triangleCount then counts only the valid
  // triangles.
  indices = tris;
  array_ = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(indices.size() / 3), indices.data(),
                                                        3 * static_cast<int>(sizeof(int)), nv, scaled_.data(),
                                                        3 * static_cast<int>(sizeof(float)));
  return std::make_unique<btBvhTriangleMeshShape>(array_.get(), true);
}

HeightfieldCollider::HeightfieldCollider() = default;
HeightfieldCollider::~HeightfieldCollider() = default;

bool HeightfieldCollider::setGrid(int sx, int sz, Vec2 spacing, std::vector<float> h) {
  // Written as a negated comparison so that a NaN spacing is refused as well. All checks come
  // before the first assignment, which keeps the old grid intact on failure.
  if (sx < 2 || sz < 2 || !(spacing.x > 0) || !(spacing.y > 0)) return false;
  if (h.size() != static_cast<size_t>(sx) * static_cast<size_t>(sz)) return false;
  for (float v : h)
    if (!std::isfinite(v)) return false;
  samplesX_ = sx;
  samplesZ_ = sz;
  spacing_ = spacing;
  heights_ = std::move(h);
  markShapeChanged();
  return true;
}

std::unique_ptr<btCollisionShape> HeightfieldCollider::makeShape(Vec3 s, bool forDynamicBody) {
  if (heights_.empty()) return nullptr;
  if (forDynamicBody) {
    errorLog(object().path() + ": HeightfieldCollider is ground; it cannot move with a body");
    return nullptr;
  }
  scaled_.resize(heights_.size());
  float top = 0;
  // Heights from -2 to 5 give a range of -5.01 to 5.01; the added 0.01 also keeps an all-zero grid
  // from having an empty range.
  for (size_t i = 0; i < heights_.size(); ++i) {
    scaled_[i] = heights_[i] * s.y;
    top = std::max(top, std::fabs(scaled_[i]));
  }
  // Bullet centres the shape between the lowest and highest height; a range
  // symmetric about 0 keeps height 0 at the object's origin.
  top += 0.01f;
  auto shape = std::make_unique<btHeightfieldTerrainShape>(samplesX_, samplesZ_, scaled_.data(), -top, top, 1, false);
  // Bullet's samples lie one unit apart, so the spacing goes in as scale. Y stays 1 because s.y is
  // already in scaled_.
  shape->setLocalScaling(btVector3(spacing_.x * s.x, 1, spacing_.y * s.z));
  return shape;
}

}  // namespace ih
