// BoatController: the vehicle controller of a ship. It floats at
// `waterHeight` on four buoyancy points at the corners of its hull, is pushed
// by a propeller at the stern and steered by a rudder that bites harder the
// faster the boat goes. Fuel, input and the finders are the vehicle
// controller's.
#pragma once

#include "platform/vehicle/vehicle_controller.hpp"

namespace ih {

class BoatController : public VehicleController {
 public:
  IH_COMPONENT(BoatController)
  float waterHeight = 0;
  float hullLength = 20;
  float hullWidth = 6;
  float floatDepth = 1.0f;    // how deep the hull sits when afloat and at rest
  float heaveDamping = 1.5f;  // per second
  float sideDrag = 1.2f;      // per second, across the hull
  float forwardDrag = 0.08f;  // per second, along it
  float rudderTurn = 0.03f;   // yaw acceleration (rad/s2) per m/s of speed at full rudder
  float yawDamping = 1.2f;    // per second

  template <class D>
  static void describe(D& d) {
    VehicleController::describe(d);
    d.field("waterHeight", &BoatController::waterHeight);
    d.field("hullLength", &BoatController::hullLength);
    d.field("hullWidth", &BoatController::hullWidth);
    d.field("floatDepth", &BoatController::floatDepth);
    d.field("heaveDamping", &BoatController::heaveDamping);
    d.field("sideDrag", &BoatController::sideDrag);
    d.field("forwardDrag", &BoatController::forwardDrag);
    d.field("rudderTurn", &BoatController::rudderTurn);
    d.field("yawDamping", &BoatController::yawDamping);
  }

  BoatController();
  // Points of the hull below the water this step (0..4).
  int submergedPoints() const { return submerged_; }

 protected:
  void driveStep(const DriveInput& in, float dt) override;

 private:
  int submerged_ = 0;
};

}  // namespace ih
