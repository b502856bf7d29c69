/*
 * Adds the eight level classes to the registry the caller passes in. A new level class needs its
 * own line here and its header included.
 */
#include "level/register_classes.hpp"

#include "level/finish_trigger.hpp"
#include "level/game_manager.hpp"
#include "level/level_content.hpp"
#include "level/level_objective.hpp"
#include "level/parking_spot.hpp"
#include "platform/data/class_description.hpp"

namespace ih {

void registerLevelClasses(ClassRegistry& r) {
  r.add<gameManager>();
  r.add<Level_Objective>();
  r.add<TextTyper>();
  r.add<Timer>();
  r.add<FadeUi>();
  r.add<FinishTrigger>();
  r.add<LevelContent>();
  r.add<ParkingSpot>();
}

}  // namespace ih
