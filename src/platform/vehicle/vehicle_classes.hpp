// Scene-file classes of the vehicle package (fields as each header lists):
//   VehicleController, BoatController, Trailer, RollingWheel, ChaseCamera,
//   Autopilot, VehicleControls, ControlButtons, DrivePedals, TiltControl,
//   SteeringWheelControl, JoystickControl.
#pragma once

#include "platform/data/class_description.hpp"

namespace ih {

void registerVehicleClasses(ClassRegistry& registry);

}  // namespace ih
