/*
 * Enters the vehicle package's components in the registry the caller passes in, one add per class,
 * so that scene files can use them; it keeps no state of its own.
 */
#include "platform/vehicle/vehicle_classes.hpp"

#include "platform/vehicle/autopilot.hpp"
#include "platform/vehicle/boat_controller.hpp"
#include "platform/vehicle/chase_camera.hpp"
#include "platform/vehicle/trailer.hpp"
#include "platform/vehicle/vehicle_controller.hpp"
#include "platform/vehicle/vehicle_controls.hpp"
#include "platform/vehicle/vehicle_recovery.hpp"
#include "platform/vehicle/world_bounds.hpp"

namespace ih {

void registerVehicleClasses(ClassRegistry& registry) {
  registry.add<VehicleController>();
  registry.add<VehicleRecovery>();
  registry.add<WorldBounds>();
  // Its describe() runs VehicleController's first, so a ship takes the truck's fields as well as
  // its own.
  registry.add<BoatController>();
  registry.add<Trailer>();
  registry.add<RollingWheel>();
  registry.add<ChaseCamera>();
  registry.add<Autopilot>();
  // Carries only a flag and has no step of its own; it matters on a marker of an Autopilot's
  // route.
  registry.add<RouteMarker>();
  registry.add<VehicleControls>();
  registry.add<ControlButtons>();
  registry.add<DrivePedals>();
  registry.add<TiltControl>();
  registry.add<SteeringWheelControl>();
  registry.add<JoystickControl>();
}

}  // namespace ih
