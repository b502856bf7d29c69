/*
 * Adds the behaviours of the mechanics folder to a class registry in a single call, one line for
 * each class. The registry comes from the caller and is only filled here. A class added to the
 * list also needs its header included above, since add takes the full type as its template
 * argument.
 */
#include "mechanics/register_classes.hpp"

#include "mechanics/checkpoints.hpp"
#include "mechanics/coupling.hpp"
#include "mechanics/drag_control_view.hpp"
#include "mechanics/engine_sound.hpp"
#include "mechanics/flight.hpp"
#include "mechanics/fuel_gauge.hpp"
#include "mechanics/impact_sound.hpp"
#include "mechanics/speedometer.hpp"
#include "mechanics/game_controller.hpp"
#include "mechanics/ground.hpp"
#include "mechanics/hand_over.hpp"
#include "mechanics/helicopter.hpp"
#include "mechanics/scene_props.hpp"
#include "platform/data/class_description.hpp"

namespace ih {

void registerMechanicsClasses(ClassRegistry& r) {
  r.add<GameController>();
  r.add<HealthBar>();
  r.add<levelFailedTrigger>();
  r.add<GameControllerFree>();
  r.add<CheckpointManager>();
  r.add<CheckpointFree>();
  r.add<Checkpoint>();
  r.add<CheckpointController>();
  r.add<LookAtTargetController>();
  r.add<CarArrow>();
  r.add<VehicleMarker>();
  r.add<EngineSound>();
  r.add<DragControlView>();
  r.add<FuelGauge>();
  r.add<Speedometer>();
  r.add<ImpactSound>();
  r.add<Playerrot>();
  r.add<TrailerConnector>();
  r.add<connectGun>();
  r.add<jointGun>();
  r.add<enterInCar>();
  r.add<ExitingCar>();
  r.add<SpinLogic>();
  // This and rotateImages are listed but their shared base EulerSpinner is not: its constructor is
  // protected and needs a rate, which each of the two supplies.
  r.add<antiClockRotation>();
  r.add<rotateImages>();
  r.add<waterMove>();
  r.add<LevelLighting>();
  r.add<MonitorController>();
  r.add<TurnOffTireSmoke>();
  r.add<anim_sensor>();
  r.add<ForceOnStart>();
  r.add<EntityByButton>();
  r.add<PoliceLights>();
  r.add<Terrain>();
  r.add<Road>();
  r.add<ControlPanel>();
  r.add<HeliRotorController>();
  r.add<MobileHelicopterController>();
  r.add<FollowTargetCamera>();
  r.add<HelicameraController>();
  r.add<CockpitView>();
  r.add<FlightPad>();
  r.add<HeliAutopilot>();
}

}  // namespace ih
