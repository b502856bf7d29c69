// Which vehicle is the player's, frame by frame, while vehicles are shown,
// hidden, destroyed, made (un)controllable and moved in the hierarchy in the
// middle of a frame. The answer is kept between changes of the scene, so
// each change is read back by a behaviour before it and one after it in the
// same frame.
#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "truck_fixture.hpp"

namespace ih::testing {
namespace {

std::string nameOf(VehicleController* v) { return v ? v->object().name() : "-"; }

class ReadsPlayerVehicle : public Behaviour {
 public:
  IH_COMPONENT(ReadsPlayerVehicle)
  std::vector<std::string> seen;
  void onFrame() override { seen.push_back(nameOf(VehicleController::activePlayerVehicle())); }
};

class RunsChange : public Behaviour {
 public:
  IH_COMPONENT(RunsChange)
  std::function<void()> change;
  void onFrame() override {
    if (change) change();
    change = nullptr;
  }
};

struct Step {
  const char* what;
  std::function<void(Runtime&, std::vector<TruckParts>&)> change;
  const char* before;  // read earlier in the frame than the change
  const char* after;   // read later in the same frame
};

TEST(PlayerVehicle, IsTheOneASearchWouldFindOnTheFrameOfEachChange) {
  Runtime rt;
  PhysicsWorld world(rt);
  std::vector<TruckParts> trucks;
  ReadsPlayerVehicle* first = nullptr;
  ReadsPlayerVehicle* last = nullptr;
  RunsChange* changer = nullptr;
  rt.registerScene("Trucks", [&](Runtime& r, Scene&) {
    buildGround(r);
    first = &r.create("First").add<ReadsPlayerVehicle>();
    changer = &r.create("Changer").add<RunsChange>();
    for (const char* n : {"A", "B", "C"}) trucks.push_back(buildTruck(r, {0, 0.2f, 10.0f * trucks.size()}, 0, 4, n));
    last = &r.create("Last").add<ReadsPlayerVehicle>();
    return true;
  });
  ASSERT_TRUE(rt.loadSceneNow("Trucks"));
  auto ctl = [](std::vector<TruckParts>& t, size_t i) { return t[i].controller; };

  const std::vector<Step> steps = {
      {"nothing: the one shown last", nullptr, "C", "C"},
      {"the one shown last is hidden", [](Runtime&, auto& t) { t[2].root->setActive(false); }, "C", "A"},
      {"the first is no longer controllable", [&](Runtime&, auto& t) { ctl(t, 0)->canControl = false; }, "A", "B"},
      {"destroyed: still there to the end of the frame", [](Runtime& r, auto& t) { r.destroy(*t[1].root); }, "B",
       "B"},
      {"gone, none left", nullptr, "-", "-"},
      {"controllable again", [&](Runtime&, auto& t) { ctl(t, 0)->canControl = true; }, "-", "A"},
      {"a new one, not yet controllable, comes later",
       [](Runtime& r, auto& t) {
         r.beginBuild();  // shown once it is not controllable: not the one shown last
         TruckParts d = buildTruck(r, {40, 0.2f, 0}, 0, 4, "D");
         d.controller->canControl = false;
         r.endBuild(d.root);
         t.push_back(d);
       },
       "A", "A"},
      {"both controllable: the earlier one", [&](Runtime&, auto& t) { ctl(t, 3)->canControl = true; }, "A", "A"},
      {"the earlier one is moved behind the other",
       [](Runtime& r, auto& t) { t[0].root->transform().setParent(&r.create("Tail").transform()); }, "A", "D"},
      {"hidden in turn", [](Runtime&, auto& t) { t[3].root->setActive(false); }, "D", "A"},
      {"shown again: the one shown last", [](Runtime&, auto& t) { t[2].root->setActive(true); }, "A", "C"},
      {"its controller destroyed", [](Runtime& r, auto& t) { r.destroy(*t[2].controller); }, "C", "C"},
      {"after the end of that frame", nullptr, "A", "A"},
  };
  for (const Step& s : steps) {
    if (s.change) changer->change = [&] { s.change(rt, trucks); };
    rt.frame(1.0 / 60);
    ASSERT_FALSE(first->seen.empty());
    EXPECT_EQ(first->seen.back(), s.before) << s.what;
    EXPECT_EQ(last->seen.back(), s.after) << s.what;
  }
}

}  // namespace
}  // namespace ih::testing
