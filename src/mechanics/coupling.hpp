// Coupling: trailers and the howitzer hung on the player's vehicle, and the
// faded swap into a vehicle that already tows the gun.
//
// What a towable body carries (scene data, see prefabs/vehicles/Howitzer):
// a RigidBody, a ConfigurableJoint and the Trailer behaviour on its root; a
// child "Wheel Colliders" whose direct children carry RollingWheel; a
// collider on an object tagged "gunConnector" (the tow eye). A parked one is
// kinematic with its trailer and wheels switched off; coupling reverses that.
//
// The trailer's root is the nearest object up from the tow eye that carries
// the Trailer behaviour, and the towing vehicle is the nearest object up from
// the connector with a RigidBody: a level keeps its objects under its own
// level object, so the topmost object of the hierarchy is never either.
#pragma once

#include "platform/core/behaviour.hpp"
#include "platform/core/ref.hpp"

namespace ih {

class Collider;

// On the towing vehicle's connector (a trigger): couples a trailer whose tow
// eye touches it, once, and records it as the level's attached gun.
class Playerrot : public Behaviour {
 public:
  IH_COMPONENT(Playerrot)
  Ref<SceneObject> trailer;

  void onTriggerEnter(Collider& other) override;
  void DetachTrailer();
  void connect2();

  template <class D>
  static void describe(D& d) {
    d.field("trailer", &Playerrot::trailer);
    d.method("DetachTrailer", &Playerrot::DetachTrailer);
    d.method("connect2", &Playerrot::connect2);
  }
};

// The same coupling without the record: every contact couples again, and the
// connector grows by one on each axis each time.
class TrailerConnector : public Behaviour {
 public:
  IH_COMPONENT(TrailerConnector)
  Ref<SceneObject> trailer;

  void onTriggerEnter(Collider& other) override;
  void connect2();

  template <class D>
  static void describe(D& d) {
    d.field("trailer", &TrailerConnector::trailer);
    d.method("connect2", &TrailerConnector::connect2);
  }
};

// On a trigger of a howitzer: the player's vehicle entering it fastens the
// howitzer's joint to the vehicle, all three linear motions locked.
class connectGun : public Behaviour {
 public:
  IH_COMPONENT(connectGun)
  Ref<SceneObject> howitzer;

  void onTriggerEnter(Collider& other) override;

  template <class D>
  static void describe(D& d) {
    d.field("howitzer", &connectGun::howitzer);
  }
};

// On the hand-over trigger: the player's vehicle entering it fades out, is
// replaced by the level's vehicle that tows the gun, and fades back in.
class jointGun : public Behaviour {
 public:
  IH_COMPONENT(jointGun)
  Ref<SceneObject> mycar;  // scene data only

  void onTriggerEnter(Collider& other) override;
  Sequence changeCar();

  template <class D>
  static void describe(D& d) {
    d.field("mycar", &jointGun::mycar);
  }
};

}  // namespace ih
