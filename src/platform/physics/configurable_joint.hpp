// ConfigurableJoint: links the RigidBody on its object to `connectedBody`
// (or to the world where it stands, when there is none), with each of the six
// axes free, limited or locked.
//
// Contract:
// - Axes are the joint's object's local axes. Linear limits are +-`linearLimit`
//   metres; angular limits are in degrees.
// - The anchor is `anchor` in this object's local space; the connected side's
//   anchor is taken where that point is when the joint links (so linking holds
//   the two bodies as they stand).
// - Changing `connectedBody` or any axis at run time relinks at the next step.
#pragma once

#include <memory>

#include "platform/core/object.hpp"
#include "platform/core/ref.hpp"

class btGeneric6DofSpring2Constraint;

namespace ih {

class RigidBody;
class PhysicsWorld;

enum class JointMotion { Free = 0, Limited = 1, Locked = 2 };

class ConfigurableJoint : public Component {
 public:
  IH_COMPONENT(ConfigurableJoint)
  ConfigurableJoint();
  ~ConfigurableJoint() override;

  Ref<RigidBody> connectedBody;
  Vec3 anchor{};
  JointMotion xMotion = JointMotion::Free, yMotion = JointMotion::Free, zMotion = JointMotion::Free;
  JointMotion angularXMotion = JointMotion::Free, angularYMotion = JointMotion::Free,
              angularZMotion = JointMotion::Free;
  float linearLimit = 0;
  float lowAngularXLimit = -30, highAngularXLimit = 30;
  float angularYLimit = 30, angularZLimit = 30;
  bool collideConnected = false;

  template <class D>
  static void describe(D& d) {
    const std::vector<std::pair<std::string, int>> motions = {{"Free", 0}, {"Limited", 1}, {"Locked", 2}};
    d.field("connectedBody", &ConfigurableJoint::connectedBody);
    d.field("anchor", &ConfigurableJoint::anchor);
    d.field("xMotion", &ConfigurableJoint::xMotion, motions);
    d.field("yMotion", &ConfigurableJoint::yMotion, motions);
    d.field("zMotion", &ConfigurableJoint::zMotion, motions);
    d.field("angularXMotion", &ConfigurableJoint::angularXMotion, motions);
    d.field("angularYMotion", &ConfigurableJoint::angularYMotion, motions);
    d.field("angularZMotion", &ConfigurableJoint::angularZMotion, motions);
    d.field("linearLimit", &ConfigurableJoint::linearLimit);
    d.field("lowAngularXLimit", &ConfigurableJoint::lowAngularXLimit);
    d.field("highAngularXLimit", &ConfigurableJoint::highAngularXLimit);
    d.field("angularYLimit", &ConfigurableJoint::angularYLimit);
    d.field("angularZLimit", &ConfigurableJoint::angularZLimit);
    d.field("collideConnected", &ConfigurableJoint::collideConnected);
  }

  void setConnectedBody(RigidBody* body) { connectedBody = body; }
  void lockLinear() { xMotion = yMotion = zMotion = JointMotion::Locked; }
  bool linked() const { return bt_ != nullptr; }

 protected:
  void onActivityChanged() override;
  void onDetach() override;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorldImpl;
  struct Settings {
    RigidBody* own = nullptr;
    RigidBody* other = nullptr;
    int ownGen = -1, otherGen = -1;
    JointMotion m[6]{};
    float lin = 0, ax0 = 0, ax1 = 0, ay = 0, az = 0;
    Vec3 anchor{};
    bool collide = false;
    bool operator==(const Settings&) const = default;
  };
  Settings current() const;
  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<btGeneric6DofSpring2Constraint> bt_;
  Settings applied_;
  bool registered_ = false;
};

}  // namespace ih
