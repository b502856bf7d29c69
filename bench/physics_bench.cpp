// 100 simulated seconds of a truck towing a trailer along a 20,000-triangle
// road, through 100 loose boxes, at the fixed physics step. Reports the wall
// time of one physics step (the runtime's frame of exactly one step). The
// autopilot drives, so the truck keeps to the road and meets the boxes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "platform/core/runtime.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/configurable_joint.hpp"
#include "platform/physics/mesh_shapes.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/vehicle/autopilot.hpp"
#include "platform/vehicle/trailer.hpp"
#include "platform/vehicle/vehicle_controller.hpp"

namespace {

using namespace ih;

// A gently winding road 2.2 km long along +Z.
std::vector<Vec3> roadPath() {
  // Fifty points 45 m apart, from z = 0 to 2,205. The road mesh and the autopilot's markers both
  // use this path, so they bend together.
  std::vector<Vec3> pts;
  for (int i = 0; i <= 49; ++i) {
    float z = i * 45.0f;
    pts.push_back({6 * std::sin(z * 0.004f), 0.5f * std::sin(z * 0.01f), z});
  }
  return pts;
}

SceneObject& truck(Runtime& r) {
  SceneObject& t = r.create("Truck");
  t.setTag("Player");
  t.transform().setLocalPosition({0, 0.8f, 20});
  auto& b = t.add<RigidBody>();
  b.mass = 6000;
  b.centerOfMass = {0, 0.9f, 0};
  r.create("Chassis", &t).add<BoxCollider>().size = {2.4f, 0.9f, 6.4f};
  // child(0) is the chassis only while it is the first child created; adding another before it
  // would move the wrong object.
  t.child(0)->transform().setLocalPosition({0, 1.45f, -0.4f});
  auto& cab = r.create("Cab", &t);
  cab.transform().setLocalPosition({0, 2.4f, 2});
  cab.add<BoxCollider>().size = {2.3f, 1.2f, 1.8f};
  auto& v = t.add<VehicleController>();
  for (float z : {2.1f, -1.4f, -2.8f})
    for (float x : {-1.05f, 1.05f}) {
      SceneObject& w = r.create("Wheel", &t);
      w.transform().setLocalPosition({x, 0.55f, z});
      v.wheels.push_back(&w);
    }
  return t;
}

// Needs the tower's rigid body to exist already, so the truck is built first. The joint anchor
// lies at z = 11 + 4.5 = 15.5, which is 4.5 m behind the truck's origin at 20 and between the
// bed's front at 14 and the chassis's rear at 16.4.
void trailer(Runtime& r, SceneObject& tower) {
  SceneObject& t = r.create("Trailer");
  t.transform().setLocalPosition({0, 0.8f, 11});
  auto& b = t.add<RigidBody>();
  b.mass = 2500;
  b.centerOfMass = {0, 0.9f, 0};
  SceneObject& bed = r.create("Bed", &t);
  bed.transform().setLocalPosition({0, 1.3f, 0});
  bed.add<BoxCollider>().size = {2.4f, 0.8f, 6};
  t.add<Trailer>();
  SceneObject& wheels = r.create("Wheel Colliders", &t);
  for (float z : {-1.6f, -2.6f})
    for (float x : {-1.05f, 1.05f}) {
      SceneObject& w = r.create("Wheel", &wheels);
      w.transform().setLocalPosition({x, 0.95f, z});
      auto& rw = w.add<RollingWheel>();
      rw.radius = 0.5f;
      rw.suspensionDistance = 0.4f;
    }
  auto& j = t.add<ConfigurableJoint>();
  j.anchor = {0, 1.0f, 4.5f};
  j.lockLinear();
  j.connectedBody = tower.get<RigidBody>();
}

void BM_TruckTrailerRoadBoxes(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Runtime rt;
    PhysicsWorld world(rt);
    int triangles = 0;
    rt.registerScene("Bench", [&](Runtime& r, Scene&) {
      SceneObject& road = r.create("Road");
      TriangleMesh m = makeRoadStrip(roadPath(), 12, 4, 51);
      triangles = static_cast<int>(m.indices.size() / 3);
      road.add<MeshCollider>().setMesh(m.vertices, m.indices);
      SceneObject& t = truck(r);
      trailer(r, t);
      // The autopilot keeps it on the winding road, as a player would.
      SceneObject& route = r.create("Route");
      for (Vec3 p : roadPath())
        if (p.z > 30) r.create("Marker", &route).transform().setLocalPosition(p);
      auto& pilot = r.create("Autopilot").add<Autopilot>();
      pilot.route = &route;
      // 60 km/h is about 16.7 m/s, so 100 s covers at most some 1,670 m at that speed: past the
      // last boxes and short of the road's end.
      pilot.cruiseKmh = 60;
      for (int i = 0; i < 100; ++i) {
        SceneObject& box = r.create("Box");
        // Integer division puts four boxes in a row, 25 rows from z = 60 to 900. Box 5 is in row 1
        // at z = 95, second across, at x = -1.5 plus the road's own bend there, about 2.2.
        float z = 60 + (i / 4) * 35.0f;
        box.transform().setLocalPosition({-4.5f + (i % 4) * 3.0f + 6 * std::sin(z * 0.004f), 2.5f, z});
        box.add<BoxCollider>().size = {0.8f, 0.8f, 0.8f};
        box.add<RigidBody>().mass = 40;
      }
      return true;
    });
    rt.loadSceneNow("Bench");
    Autopilot::setEnabledGlobally(true);
    state.ResumeTiming();

    auto start = std::chrono::steady_clock::now();
    const int steps = 5000;  // 100 s
    for (int i = 0; i < steps; ++i) rt.frame(0.02);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    state.PauseTiming();
    SceneObject* tr = rt.find("Truck");
    // Each iteration overwrites these counters, so the report shows the last run's values. A run
    // of 2.5 s would give 0.5 ms per step.
    state.counters["ms_per_step"] = seconds * 1000.0 / steps;
    state.counters["triangles"] = triangles;
    // Shows how far the truck got from its start at 20, a check that it really drove; -1 means no
    // truck was found.
    state.counters["truck_z_m"] = tr ? tr->transform().position().z : -1;
    state.counters["bodies"] = world.bodyCount();
    state.ResumeTiming();
  }
}
// Each of the three iterations builds a new world, so none starts with boxes the last one
// scattered.
BENCHMARK(BM_TruckTrailerRoadBoxes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
