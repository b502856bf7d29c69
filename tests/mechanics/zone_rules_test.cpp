// The zone tables of the two vehicle-status classes: which actions a tag
// runs, in which order, on entry and on exit.
#include "mechanics/zone_rules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ih {
namespace {

using A = ZoneAction;
using Actions = std::vector<ZoneAction>;

struct ZoneCase {
  const char* tag;
  Actions vehicleEnter, vehicleExit, freeEnter, freeExit;
};

TEST(ZoneRules, EachTagRunsItsClassesActions) {
  const ZoneCase cases[] = {
      {"Gate", {A::OpenGate}, {A::CloseGate}, {A::OpenGate}, {A::CloseGate}},
      {"Lava", {A::FailLevel}, {}, {A::FailLevel}, {}},
      {"lowfuel", {A::DrainFuel}, {}, {}, {}},
      {"fuelfill", {A::Refuel}, {}, {}, {}},
      {"Finish", {A::CompleteLevel}, {A::ResetParking}, {A::CompleteLevel}, {}},
      {"checkpoint", {A::Bonus}, {}, {A::Bonus}, {}},
      // tags are exact text; the obstacle tags belong to the collision step
      {"finish", {}, {}, {}, {}},
      {"Gate ", {}, {}, {}, {}},
      {"Hurdle", {}, {}, {}, {}},
      {"", {}, {}, {}, {}},
  };
  for (const ZoneCase& c : cases) {
    SCOPED_TRACE(std::string("tag \"") + c.tag + "\"");
    EXPECT_EQ(zoneActions(kVehicleZones.enter, c.tag), c.vehicleEnter);
    EXPECT_EQ(zoneActions(kVehicleZones.exit, c.tag), c.vehicleExit);
    EXPECT_EQ(zoneActions(kFreeRideZones.enter, c.tag), c.freeEnter);
    EXPECT_EQ(zoneActions(kFreeRideZones.exit, c.tag), c.freeExit);
  }
}

// The order the tags are tested in is part of each class's step.
TEST(ZoneRules, TagsAreTestedInEachClassesOrder) {
  auto tags = [](std::span<const ZoneRule> rules) {
    std::vector<std::string> out;
    for (const ZoneRule& r : rules) out.emplace_back(r.tag);
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(tags(kVehicleZones.enter), (V{"Gate", "Lava", "lowfuel", "fuelfill", "Finish", "checkpoint"}));
  EXPECT_EQ(tags(kVehicleZones.exit), (V{"Finish", "Gate"}));
  EXPECT_EQ(tags(kFreeRideZones.enter), (V{"Gate", "checkpoint", "Lava", "Finish"}));
  EXPECT_EQ(tags(kFreeRideZones.exit), (V{"Gate"}));
}

}  // namespace
}  // namespace ih
