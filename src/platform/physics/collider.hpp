// Colliders: the shapes bodies are made of, and trigger zones.
//
// Contract:
// - A collider belongs to the RigidBody on its object or its nearest ancestor
//   that has one; without one it is static (roads, walls, zones).
// - `isTrigger` colliders do not push anything; they report trigger
//   enter/stay/exit to behaviours on their object and on their body's object.
// - A collider that is disabled, hidden or destroyed leaves every trigger it
//   was in (and ends its collisions) with an exit at once.
// - Sizes are in the object's local space and scale with the Transform.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.hpp"

class btCollisionShape;
class btCollisionObject;
class btTriangleIndexVertexArray;

namespace ih {

class RigidBody;
class PhysicsWorld;

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool enabled = true;
  bool isTrigger = false;
  Vec3 center{};  // offset in the object's local space
  // What the ground is made of, for the tyres that roll on it: "" (a made
  // road), "grass", "sand", "mud", "gravel", or "water", which carries no
  // tyre at all. See vehicle/surfaces.hpp.
  std::string surface;

  void setEnabled(bool on);
  // The body this collider belongs to (nearest ancestor's), or nullptr if static.
  RigidBody* attachedBody() const { return owner_; }
  // Call after changing a size at run time.
  void markShapeChanged() { shapeDirty_ = true; }

  // Builds the Bullet shape for the object's current world scale.
  virtual std::unique_ptr<btCollisionShape> makeShape(Vec3 scale, bool forDynamicBody) = 0;

  template <class D>
  static void describeCollider(D& d) {
    d.field("enabled", &Collider::enabled);
    d.field("isTrigger", &Collider::isTrigger);
    d.field("center", &Collider::center);
    d.field("surface", &Collider::surface);
  }

 protected:
  void onActivityChanged() override;
  void onDetach() override;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorldImpl;
  PhysicsWorld* world_ = nullptr;
  RigidBody* owner_ = nullptr;
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionObject> object_;  // own object: static or trigger colliders
  std::unique_ptr<struct PhysicsLink> link_;
  uint64_t serial_ = 0;
  bool placed_ = false;      // in the world (own object or in a body's compound)
  bool placedTrigger_ = false;
  bool shapeDirty_ = true;
  Vec3 builtScale_{};
  Vec3 lastPos_{};
  Quat lastRot_{};
};

class BoxCollider : public Collider {
 public:
  IH_COMPONENT(BoxCollider)
  Vec3 size{1, 1, 1};
  template <class D>
  static void describe(D& d) {
    describeCollider(d);
    d.field("size", &BoxCollider::size);
  }
  std::unique_ptr<btCollisionShape> makeShape(Vec3 scale, bool forDynamicBody) override;
};

class SphereCollider : public Collider {
 public:
  IH_COMPONENT(SphereCollider)
  float radius = 0.5f;
  template <class D>
  static void describe(D& d) {
    describeCollider(d);
    d.field("radius", &SphereCollider::radius);
  }
  std::unique_ptr<btCollisionShape> makeShape(Vec3 scale, bool forDynamicBody) override;
};

// `direction`: 0 along X, 1 along Y, 2 along Z. `height` is end to end.
class CapsuleCollider : public Collider {
 public:
  IH_COMPONENT(CapsuleCollider)
  float radius = 0.5f;
  float height = 2;
  int direction = 1;
  template <class D>
  static void describe(D& d) {
    describeCollider(d);
    d.field("radius", &CapsuleCollider::radius);
    d.field("height", &CapsuleCollider::height);
    d.field("direction", &CapsuleCollider::direction);
  }
  std::unique_ptr<btCollisionShape> makeShape(Vec3 scale, bool forDynamicBody) override;
};

class CylinderCollider : public Collider {
 public:
  IH_COMPONENT(CylinderCollider)
  float radius = 0.5f;
  float height = 2;
  int direction = 1;
  template <class D>
  static void describe(D& d) {
    describeCollider(d);
    d.field("radius", &CylinderCollider::radius);
    d.field("height", &CylinderCollider::height);
    d.field("direction", &CylinderCollider::direction);
  }
  std::unique_ptr<btCollisionShape> makeShape(Vec3 scale, bool forDynamicBody) override;
};

// A triangle mesh for roads and terrain. Static use is the intended one; on a
// moving body it collides as the convex hull of its vertices.
//
// Scene files give either `vertices` + `indices`, or a generated shape:
//   generator "road": a strip `width` wide along the points of `path`,
//                     `subdivisions` quads across each segment;
//   generator "ramp": a wedge `width` × `length` rising at `angle` degrees
//                     along +Z, starting at the object's origin.
class MeshCollider : public Collider {
 public:
  IH_COMPONENT(MeshCollider)
  MeshCollider();
  ~MeshCollider() override;

  std::vector<Vec3> vertices;
  std::vector<int> indices;
  std::string generator;  // "", "road" or "ramp"
  std::vector<Vec3> path;
  float width = 8;
  float length = 20;
  float angle = 15;
  int subdivisions = 1;

  template <class D>
  static void describe(D& d) {
    describeCollider(d);
    d.field("vertices", &MeshCollider::vertices);
    d.field("indices", &MeshCollider::indices);
    d.field("generator", &MeshCollider::generator);
    d.field("path", &MeshCollider::path);
    d.field("width", &MeshCollider::width);
    d.field("length", &MeshCollider::length);
    d.field("angle", &MeshCollider::angle);
    d.field("subdivisions", &MeshCollider::subdivisions);
  }

  void setMesh(std::vector<Vec3> verts, std::vector<int> tris);
  int triangleCount() const { return static_cast<int>(indices.size() / 3); }
  std::unique_ptr<btCollisionShape> makeShape(Vec3 scale, bool forDynamicBody) override;

 private:
  void generateIfAsked();
  std::vector<float> scaled_;  // the mesh the shape points into
  std::unique_ptr<btTriangleIndexVertexArray> array_;
};

// A grid of heights, made by code (the Terrain behaviour) rather than read
// from files. Sample (i, j) sits at x = (i - (samplesX - 1) / 2) * spacing.x,
// z = (j - (samplesZ - 1) / 2) * spacing.z in the object's space, at height
// heights[j * samplesX + i]: the object's origin is the middle of the grid.
// Each cell is split along its diagonal from (i + 1, j) to (i, j + 1).
class HeightfieldCollider : public Collider {
 public:
  IH_COMPONENT(HeightfieldCollider)
  HeightfieldCollider();
  ~HeightfieldCollider() override;

  // False (and nothing changes) unless there are at least 2 x 2 samples,
  // `heights` holds samplesX * samplesZ finite values and the spacing is positive.
  bool setGrid(int samplesX, int samplesZ, Vec2 spacing, std::vector<float> heights);
  int samplesX() const { return samplesX_; }
  int samplesZ() const { return samplesZ_; }
  Vec2 spacing() const { return spacing_; }
  const std::vector<float>& heights() const { return heights_; }

  std::unique_ptr<btCollisionShape> makeShape(Vec3 scale, bool forDynamicBody) override;

 private:
  int samplesX_ = 0, samplesZ_ = 0;
  Vec2 spacing_{1, 1};
  std::vector<float> heights_;
  std::vector<float> scaled_;  // the heights the shape points into
};

}  // namespace ih
