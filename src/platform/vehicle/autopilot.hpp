// Autopilot: drives the player's vehicle along a route of markers with the
// same inputs a player gives (throttle, brake, steering, handbrake), slowing
// for bends and stopping on the last marker.
//
// Contract:
// - The route is the points of the road `road` names (an object with a
//   RouteSource), joined at the nearest point ahead of the vehicle; else the
//   children of `route`, in order, else `markers`.
// - `vehicle` is the vehicle driven; when unset, the active player vehicle.
// - It drives only while it is enabled and the class-wide switch is on
//   (setEnabledGlobally, which automation scripts call); otherwise the
//   player drives.
// - Having stopped within `stopRadius` of the last marker it holds the
//   vehicle there with the handbrake and reports arrived().
// - A marker carrying a RouteMarker with `reverse` set is reached backing
//   up: the vehicle stops where the direction changes, then reverses at
//   up to `reverseKmh`, steering by its rear.
#pragma once

#include <vector>

#include "platform/core/behaviour.hpp"
#include "platform/core/ref.hpp"
#include "platform/vehicle/vehicle_controller.hpp"

namespace ih {

// A component that lays out a route by itself (a road along its centre line).
class RouteSource {
 public:
  virtual ~RouteSource() = default;
  // World points, start to end.
  virtual std::vector<Vec3> routePoints() const = 0;
};

// Marks a route marker as reached in reverse (see Autopilot).
class RouteMarker : public Component {
 public:
  IH_COMPONENT(RouteMarker)
  bool reverse = false;

  template <class D>
  static void describe(D& d) {
    d.field("reverse", &RouteMarker::reverse);
  }
};

class Autopilot : public Behaviour, public VehicleDriver {
 public:
  IH_COMPONENT(Autopilot)
  Ref<SceneObject> road;
  Ref<SceneObject> route;
  std::vector<Ref<SceneObject>> markers;
  Ref<VehicleController> vehicle;
  float cruiseKmh = 40;
  float cornerKmh = 12;      // never slower than this for a bend
  float cornerGrip = 1.6f;   // m/s2 of sideways pull it allows in a bend
  float lookAhead = 9;       // metres ahead on the route that it steers for
  float stopRadius = 3;
  float brakeDecel = 2.0f;   // m/s2 it plans its slowing with
  float reverseKmh = 6;      // top speed backing up

  template <class D>
  static void describe(D& d) {
    d.field("road", &Autopilot::road);
    d.field("route", &Autopilot::route);
    d.field("markers", &Autopilot::markers);
    d.field("vehicle", &Autopilot::vehicle);
    d.field("cruiseKmh", &Autopilot::cruiseKmh);
    d.field("cornerKmh", &Autopilot::cornerKmh);
    d.field("cornerGrip", &Autopilot::cornerGrip);
    d.field("lookAhead", &Autopilot::lookAhead);
    d.field("stopRadius", &Autopilot::stopRadius);
    d.field("brakeDecel", &Autopilot::brakeDecel);
    d.field("reverseKmh", &Autopilot::reverseKmh);
  }

  // The switch is the run's, kept on its Runtime; the forms without one use
  // the current Runtime.
  static void setEnabledGlobally(Runtime& rt, bool on);
  static bool enabledGlobally(const Runtime& rt);
  static void setEnabledGlobally(bool on);
  static bool enabledGlobally();

  bool arrived() const { return arrived_; }
  int nextMarker() const { return next_; }
  // Marker positions in route order.
  std::vector<Vec3> points() const;
  // Per marker, in the same order: reached backing up (empty for a road).
  std::vector<bool> reverseLegs() const;
  VehicleController* drivenVehicle() const;

  bool drive(VehicleController& v, DriveInput& out) override;
  void onPhysicsStep() override;
  void onHide() override;

 private:
  std::vector<SceneObject*> markerObjects() const;
  // The vehicle must stand still at marker k: the route ends or changes direction there.
  bool stopAt(const std::vector<bool>& rev, int k) const;
  float targetSpeed(const std::vector<Vec3>& pts, Vec3 pos) const;
  float bendSpeed(Vec3 a, Vec3 b, Vec3 c, float cruise, float corner) const;
  Vec3 steerPoint(const std::vector<Vec3>& pts, Vec3 pos) const;
  int next_ = 0;
  bool arrived_ = false;
  bool joined_ = false;  // a road's route: started at the point ahead of the vehicle
  float reach_ = 9;   // look-ahead in use: a ship's is longer
  float decel_ = 2;   // slowing planned with, in use
  std::vector<bool> rev_;  // reverseLegs() of the step being driven, one per point
  Ref<VehicleController> claimed_;
};

}  // namespace ih
