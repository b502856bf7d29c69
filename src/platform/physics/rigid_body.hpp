// RigidBody: makes its scene object a simulated body.
//
// Contract:
// - The body's shape is every enabled, non-trigger collider on its object and
//   on descendants that have no RigidBody nearer to them (a compound shape).
// - Dynamic bodies write their pose back to the object's Transform after each
//   physics step; after the frame's last step the Transform shows the body
//   drawn between its last two steps (`interpolate`), and the stepped pose
//   is put back before the next step. Kinematic bodies follow the Transform. A Transform moved by
//   game code between steps teleports the body (velocities are kept unless
//   `stopOnPlacement` is set). A kinematic body made dynamic starts from
//   rest, wherever it was last moved to.
// - Fields may be changed at any time; the world applies them at the next step.
// - Forces: Continuous acts over the next physics step (newtons / newton
//   metres); Impulse changes velocity at once (newton seconds). Body axes are
//   the object's own right/up/forward.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/object.hpp"

class btRigidBody;
class btCompoundShape;

namespace ih {

class Collider;
class PhysicsWorld;

enum class ForceKind { Continuous, Impulse };

class RigidBody : public Component {
 public:
  IH_COMPONENT(RigidBody)
  RigidBody();
  ~RigidBody() override;

  float mass = 1;
  bool kinematic = false;
  bool useGravity = true;
  float drag = 0;         // linear damping, 1/s
  float angularDrag = 0.05f;
  float friction = 0.8f;
  float bounciness = 0;
  Vec3 centerOfMass{};    // in the object's local space
  bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
  bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
  // Zero the velocities when game code moves the Transform (a placement).
  bool stopOnPlacement = false;
  // Drawn between its last two physics steps by the share of a step the
  // frame is past the last one, so motion is smooth at any frame rate.
  bool interpolate = true;

  template <class D>
  static void describe(D& d) {
    d.field("mass", &RigidBody::mass);
    d.field("kinematic", &RigidBody::kinematic);
    d.field("useGravity", &RigidBody::useGravity);
    d.field("drag", &RigidBody::drag);
    d.field("angularDrag", &RigidBody::angularDrag);
    d.field("friction", &RigidBody::friction);
    d.field("bounciness", &RigidBody::bounciness);
    d.field("centerOfMass", &RigidBody::centerOfMass);
    d.field("freezePositionX", &RigidBody::freezePositionX);
    d.field("freezePositionY", &RigidBody::freezePositionY);
    d.field("freezePositionZ", &RigidBody::freezePositionZ);
    d.field("freezeRotationX", &RigidBody::freezeRotationX);
    d.field("freezeRotationY", &RigidBody::freezeRotationY);
    d.field("freezeRotationZ", &RigidBody::freezeRotationZ);
    d.field("stopOnPlacement", &RigidBody::stopOnPlacement);
  }

  void freezeAll(bool on);
  void clearFreezes() { freezeAll(false); }

  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  // Degrees per second about world axes.
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 degreesPerSecond);
  Vec3 pointVelocity(Vec3 worldPoint) const;

  void addForce(Vec3 worldForce, ForceKind kind = ForceKind::Continuous);
  void addBodyForce(Vec3 bodyForce, ForceKind kind = ForceKind::Continuous);
  void addForceAtPosition(Vec3 worldForce, Vec3 worldPoint, ForceKind kind = ForceKind::Continuous);
  void addTorque(Vec3 worldTorque, ForceKind kind = ForceKind::Continuous);
  void addBodyTorque(Vec3 bodyTorque, ForceKind kind = ForceKind::Continuous);

  // Moves the body now (and its Transform), without waiting for the next step.
  void teleport(Vec3 position, Quat rotation);
  void wakeUp();
  bool inWorld() const { return bt_ != nullptr; }

  // Called after a placement by game code was taken in (vehicles reset wheels).
  std::function<void()> onPlaced;
  // Called just before the Bullet body goes away (rebuilt, hidden, world ended),
  // so whatever holds on to it (a raycast vehicle) lets go first.
  std::function<void()> onBodyGoing;

  // Plumbing for the world and its users.
  btRigidBody* bullet() const { return bt_.get(); }
  // Bumped each time the underlying body is rebuilt (joints and vehicles re-link).
  int generation() const { return generation_; }
  const std::vector<Collider*>& shapeColliders() const { return children_; }

 protected:
  void onActivityChanged() override;
  void onDetach() override;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorldImpl;
  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<btRigidBody> bt_;
  std::unique_ptr<btCompoundShape> compound_;
  std::unique_ptr<struct PhysicsLink> link_;
  std::vector<Collider*> children_;  // by child index of the compound
  bool shapeDirty_ = true;
  int generation_ = 0;
  int depth_ = 0;
  // What the world last applied, to notice field changes.
  struct Applied {
    float mass = -1, drag = -1, angularDrag = -1, friction = -1, bounciness = -1;
    bool kinematic = false, useGravity = true;
    unsigned freezes = 0;
    Vec3 com{};
  } applied_;
  Vec3 lastPos_{};
  Quat lastRot_{};
  Vec3 prevPos_{};   // pose before the last step, for drawing in between
  Quat prevRot_{};
  Vec3 drawnPos_{};  // the pose written for drawing, while it stands
  Quat drawnRot_{};
  bool drawn_ = false;
  bool nested_ = false;  // a body above or below it: moving one would move the other
  Vec3 stepStartVelocity_{};
  Vec3 stepStartAngular_{};
  Vec3 pendingVelocity_{};
  bool hasPendingVelocity_ = false;
};

}  // namespace ih
