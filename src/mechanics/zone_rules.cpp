/*
 * Turns the tag of a trigger zone into actions through constant tables, with one pair of enter and
 * exit rules per vehicle status. runZoneActions collects the matching actions, carries out the
 * gate and level-manager ones itself and hands the rest to the caller's callback. The tables never
 * change; the only state kept between calls is the caller's `reported` flag in reportObstacle.
 */
#include "mechanics/zone_rules.hpp"

#include "level/game_manager.hpp"
#include "platform/core/log.hpp"
#include "platform/render/animator.hpp"

namespace ih {

namespace {

constexpr ZoneRule kVehicleEnter[] = {
    {"Gate", ZoneAction::OpenGate},       {"Lava", ZoneAction::FailLevel},
    {"lowfuel", ZoneAction::DrainFuel},   {"fuelfill", ZoneAction::Refuel},
    {"Finish", ZoneAction::CompleteLevel}, {"checkpoint", ZoneAction::Bonus},
};
constexpr ZoneRule kVehicleExit[] = {
    {"Finish", ZoneAction::ResetParking},
    {"Gate", ZoneAction::CloseGate},
};

// No fuel rows: "lowfuel" and "fuelfill" zones match nothing here and run nothing.
constexpr ZoneRule kFreeRideEnter[] = {
    {"Gate", ZoneAction::OpenGate},
    {"checkpoint", ZoneAction::Bonus},
    {"Lava", ZoneAction::FailLevel},
    {"Finish", ZoneAction::CompleteLevel},
};
constexpr ZoneRule kFreeRideExit[] = {
    {"Gate", ZoneAction::CloseGate},
};

}  // namespace

// The spans point into the arrays above, which have static storage, so copies of these rules stay
// valid for the whole run.
const ZoneRules kVehicleZones{kVehicleEnter, kVehicleExit};
const ZoneRules kFreeRideZones{kFreeRideEnter, kFreeRideExit};

std::vector<std::string_view> handledTags(const ZoneRules& rules) {
  std::vector<std::string_view> out;
  // Keeps the first appearance of each tag. For kVehicleZones that is 6 entry tags, nothing new
  // from the exit rules, and the 6 names below: 12 in all.
  auto add = [&out](std::string_view t) {
    for (std::string_view have : out)
      if (have == t) return;
    out.push_back(t);
  };
  for (const ZoneRule& r : rules.enter) add(r.tag);
  for (const ZoneRule& r : rules.exit) add(r.tag);
  // reportObstacle; finish zones, hand-over and coupling; the coupling; the hand-over.
  for (std::string_view t : {"Hurdle", "Last", "Player", "connect", "gunConnector", "Done"}) add(t);
  return out;
}

std::vector<ZoneAction> zoneActions(std::span<const ZoneRule> rules, std::string_view tag) {
  std::vector<ZoneAction> out;
  for (const ZoneRule& r : rules)
    if (r.tag == tag) out.push_back(r.action);
  return out;
}

namespace {

// Gates open on entry and close on exit through the zone's own animator.
void setGate(SceneObject& zone, bool open) {
  if (auto* anim = zone.get<Animator>()) {
    anim->setBool("Open", open);
    anim->setBool("Close", !open);
  }
}

// False for an action the class carries out itself.
bool applySharedZoneAction(ZoneAction action, SceneObject& zone) {
  // Without a level manager its actions are dropped but still count as handled, so they do not
  // reach the class's callback.
  gameManager* gm = gameManager::instance.get();
  switch (action) {
    case ZoneAction::OpenGate: setGate(zone, true); return true;
    case ZoneAction::CloseGate: setGate(zone, false); return true;
    case ZoneAction::FailLevel:
      if (gm) gm->LevelFailed();
      return true;
    case ZoneAction::CompleteLevel:
      if (gm) gm->LevelCompleted();
      return true;
    case ZoneAction::ResetParking:
      if (gm) gm->ParkingTimeReset();
      return true;
    case ZoneAction::DrainFuel:
    case ZoneAction::Refuel:
    case ZoneAction::Bonus: return false;
  }
  return false;
}

}  // namespace

void runZoneActions(std::span<const ZoneRule> rules, SceneObject& zone, const std::function<void(ZoneAction)>& own) {
  for (ZoneAction a : zoneActions(rules, zone.tag()))
    if (!applySharedZoneAction(a, zone) && own) own(a);
}

void reportObstacle(SceneObject& obstacle, bool& reported) {
  debugLog("collider name==" + obstacle.name());
  if (obstacle.compareTag("Last")) debugLog("this is last collider");
  if (obstacle.compareTag("Hurdle") && !reported) {
    if (gameManager* gm = gameManager::instance.get()) gm->CarDamage();
    // Set even when there is no level manager. Later hurdle hits are still logged, but not counted
    // until the caller clears the flag.
    reported = true;
  }
}

}  // namespace ih
