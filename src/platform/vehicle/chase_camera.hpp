// ChaseCamera: keeps its object (the camera's) behind and above a target,
// looking at it, and never behind a wall: a ray from the target to the wanted
// place pulls the camera in front of whatever it hits, and it never sinks
// into the ground.
//
// It tells the story of the drive: it swings round behind the direction of
// travel with a lag (`headingLag`), so turns and slides show the truck's
// side; it pulls back with speed (`speedPullBack` of the distance at
// `pullBackKmh`) and widens the view of the Camera beside it by
// `speedWiden` degrees at that speed, so speed is felt; it dips under hard
// braking (`brakeDip` metres).
//
// A vehicle put down somewhere else (a refuel back at the start, a script's
// placement) takes the camera with it at once rather than have it fly there
// across the level. `followDistance` is read every frame; setFollowDistance() is the call the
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
  float groundMargin = 0.6f; // kept above the ground below it
  float headingLag = 2.2f;   // per second: how fast it swings round behind the travel
  float speedPullBack = 0.35f;
  float pullBackKmh = 85;
  float brakeDip = 0.8f;
  float speedWiden = 10;  // degrees added to the field of view at pullBackKmh

  template <class D>
  static void describe(D& d) {
    d.field("target", &ChaseCamera::target);
    d.field("followDistance", &ChaseCamera::followDistance);
    d.field("height", &ChaseCamera::height);
    d.field("lookHeight", &ChaseCamera::lookHeight);
    d.field("followSpeed", &ChaseCamera::followSpeed);
    d.field("wallMargin", &ChaseCamera::wallMargin);
    d.field("groundMargin", &ChaseCamera::groundMargin);
    d.field("headingLag", &ChaseCamera::headingLag);
    d.field("speedPullBack", &ChaseCamera::speedPullBack);
    d.field("pullBackKmh", &ChaseCamera::pullBackKmh);
    d.field("brakeDip", &ChaseCamera::brakeDip);
    d.field("speedWiden", &ChaseCamera::speedWiden);
  }

  void setFollowDistance(float d) { followDistance = d; }
  void setTarget(SceneObject* t) { target = t; }
  // Goes to its place at once (after a placement or a cut).
  void snap();
  // The flat direction it looks along the target from (lags the target's heading).
  Vec3 heading() const { return heading_; }
  // Distance behind the followed vehicle it aims for now (pulled back with speed).
  float currentDistance() const;

  void onStart() override;
  void onLateFrame() override;
  // What the camera follows now.
  SceneObject* followed() const;

 private:
  Vec3 wanted(SceneObject& followed, Vec3& lookAt) const;
  Vec3 travelHeading(SceneObject& followed) const;
  Vec3 velocityOf(SceneObject& followed) const;
  Vec3 heading_ = Vec3::forward();
  // The camera's field of view when still, and how far it is widened now.
  void widen(float dt);
  Vec3 lastVelocity_{};
  // Where the followed vehicle stood last frame: a jump further than any
  // drive in one frame is a placement, and the view cuts with it.
  Ref<SceneObject> lastFollowed_;
  Vec3 lastFollowedAt_{};
  float dip_ = 0;
  float baseFov_ = -1;
  float widened_ = 0;
};

}  // namespace ih
