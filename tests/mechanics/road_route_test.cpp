// The route a road gives the autopilot is kept between physics steps; it
// must follow the road whenever its control points, its sampling or where
// it stands change, and agree with a road just made in the same place.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "mechanics/ground.hpp"
#include "platform/physics/physics_world.hpp"
#include "support/runtime_fixture.hpp"

namespace ih::testing {
namespace {

class RoadRoute : public RuntimeTest {
 protected:
  PhysicsWorld world{rt};
  SceneObject* parent = nullptr;
  Road* road = nullptr;

  // A road made now, in the same world place with the same points: nothing kept.
  std::vector<Vec3> twinRoute() {
    SceneObject& twin = rt.create("Twin");
    twin.transform().setPosition(road->transform().position());
    twin.transform().setRotation(road->transform().rotation());
    twin.transform().setLocalScale(road->transform().lossyScale());
    Road& r = twin.add<Road>();
    r.points = road->points;
    r.step = road->step;
    std::vector<Vec3> out = r.routePoints();
    rt.destroy(twin);
    return out;
  }
};

TEST_F(RoadRoute, FollowsTheRoadWhenItsPointsSamplingOrPlaceChange) {
  loadNow("Road", [&](Runtime& r) {
    parent = &r.create("Parent");
    road = &r.create("Road", parent).add<Road>();
    road->points = {{0, 0, 0}, {30, 0, 10}, {60, 0, 0}};
  });
  frames(1);
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const std::vector<Change> changes = {
      {"nothing", [] {}},
      {"moved", [&] { road->transform().setLocalPosition({5, 1, -3}); }},
      {"turned", [&] { road->transform().setLocalEulerAngles({0, 40, 0}); }},
      {"scaled", [&] { road->transform().setLocalScale({2, 1, 1.5f}); }},
      {"its parent moved", [&] { parent->transform().setLocalPosition({-20, 0, 7}); }},
      {"a point moved", [&] { road->points[1] = {30, 0, -15}; }},
      {"a point added", [&] { road->points.push_back({90, 0, 20}); }},
      {"sampled finer", [&] { road->step = 0.5f; }},
  };
  std::vector<Vec3> before = road->routePoints();
  for (const Change& c : changes) {
    c.apply();
    frames(1);
    std::vector<Vec3> got = road->routePoints();
    std::vector<Vec3> want = twinRoute();
    ASSERT_EQ(got.size(), want.size()) << c.what;
    for (size_t k = 0; k < got.size(); ++k)
      ASSERT_LT(length(got[k] - want[k]), 1e-3f) << c.what << ", point " << k;
    if (std::string(c.what) != "nothing") EXPECT_NE(got, before) << c.what << ": the route did not follow";
    before = got;
  }
}

}  // namespace
}  // namespace ih::testing
