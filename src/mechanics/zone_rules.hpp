// What the tagged zones and obstacles of a level do to the player's vehicle,
// as one table per vehicle-status class: the tags are tested in table order,
// each on its own, so a zone runs the action of every rule its tag matches.
#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/object.hpp"

namespace ih {

enum class ZoneAction {
  OpenGate,       // the zone's animator: "Open" true, "Close" false
  CloseGate,      // the zone's animator: "Open" false, "Close" true
  FailLevel,      // the level manager's LevelFailed()
  CompleteLevel,  // the level manager's LevelCompleted()
  ResetParking,   // the level manager's ParkingTimeReset()
  DrainFuel,      // fuel level = the low-fuel level
  Refuel,         // the class's refuel sequence
  Bonus,          // the class's bonus sequence
};

struct ZoneRule {
  std::string_view tag;
  ZoneAction action;
};

struct ZoneRules {
  std::span<const ZoneRule> enter;  // a trigger is entered
  std::span<const ZoneRule> exit;   // a trigger is left
};

// GameController: the full status with fuel and the parking reset.
extern const ZoneRules kVehicleZones;
// GameControllerFree: the Free ride status, no fuel.
extern const ZoneRules kFreeRideZones;

// Every tag a level's objects may carry for a vehicle status of these rules:
// its zone tags, the obstacle tags of reportObstacle, and the tags other
// classes look for (the player's vehicle, the coupling's tow eye and
// connector, the hand-over's end zone). The level checker refuses others.
std::vector<std::string_view> handledTags(const ZoneRules& rules);

// The actions a zone of this tag runs, in order (none for an unknown tag).
std::vector<ZoneAction> zoneActions(std::span<const ZoneRule> rules, std::string_view tag);

// Runs the actions of every rule the zone's tag matches, in table order: the
// shared ones (gates, the level manager's outcome and parking calls) here,
// the rest (fuel, refuel, bonus) through the class's own `own`.
void runZoneActions(std::span<const ZoneRule> rules, SceneObject& zone,
                    const std::function<void(ZoneAction)>& own = {});

// The collision step of both classes: logs the obstacle's name, notes the
// "Last" collider and reports the first "Hurdle" hit of the scene to the
// level manager's CarDamage(); `reported` latches that first hit.
void reportObstacle(SceneObject& obstacle, bool& reported);

}  // namespace ih
