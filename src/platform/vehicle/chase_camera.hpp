// ChaseCamera: keeps its object (the camera's) behind and above a target,
// looking at it, and never behind a wall: a ray from the target to the wanted
// place pulls the camera in front of whatever it hits.
//
// `followDistance` is read every frame; setFollowDistance() is the call the
// game uses to change it. While `target` is unset or hidden (a vehicle swapped
// out), the camera follows the active player vehicle.
#pragma once

#include "platform/core/behaviour.hpp"
#include "platform/core/ref.hpp"

namespace ih {

class ChaseCamera : public Behaviour {
 public:
  IH_COMPONENT(ChaseCamera)
  Ref<SceneObject> target;
  float followDistance = 10;
  float height = 4;
  float lookHeight = 1.5f;   // the point looked at, above the target's origin
  float followSpeed = 6;     // per second: how fast it closes on its place
  float wallMargin = 0.3f;   // kept from walls

  template <class D>
  static void describe(D& d) {
    d.field("target", &ChaseCamera::target);
    d.field("followDistance", &ChaseCamera::followDistance);
    d.field("height", &ChaseCamera::height);
    d.field("lookHeight", &ChaseCamera::lookHeight);
    d.field("followSpeed", &ChaseCamera::followSpeed);
    d.field("wallMargin", &ChaseCamera::wallMargin);
  }

  void setFollowDistance(float d) { followDistance = d; }
  void setTarget(SceneObject* t) { target = t; }
  // Goes to its place at once (after a placement or a cut).
  void snap();

  void onStart() override { snap(); }
  void onLateFrame() override;
  // What the camera follows now.
  SceneObject* followed() const;

 private:
  Vec3 wanted(SceneObject& followed, Vec3& lookAt) const;
};

}  // namespace ih
