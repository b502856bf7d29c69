// Scenes for driving tests, built in code: flat ground or a road mesh, and
// a six-tonne army truck on four or six wheels.
#pragma once

#include <string>
#include <vector>

#include "platform/physics/collider.hpp"
#include "platform/physics/mesh_shapes.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/vehicle/vehicle_controller.hpp"
#include "support/runtime_fixture.hpp"

namespace ih::testing {

struct TruckParts {
  SceneObject* root = nullptr;
  SceneObject* sprung = nullptr;
  VehicleController* controller = nullptr;
  RigidBody* body = nullptr;
  std::vector<SceneObject*> wheels;
};

// The truck's origin is at the bottom of its wheels.
inline TruckParts buildTruck(Runtime& r, Vec3 at, float yawDegrees = 0, int wheelCount = 4,
                             const std::string& name = "Truck") {
  TruckParts t;
  t.root = &r.create(name);
  t.root->setTag("Player");
  t.root->transform().setLocalPosition(at);
  t.root->transform().setLocalEulerAngles({0, yawDegrees, 0});
  t.body = &t.root->add<RigidBody>();
  t.body->mass = 6000;
  t.body->centerOfMass = {0, 0.9f, 0};
  t.body->angularDrag = 0.1f;
  SceneObject& chassis = r.create("Chassis", t.root);
  chassis.transform().setLocalPosition({0, 1.45f, -0.4f});
  chassis.add<BoxCollider>().size = {2.4f, 0.9f, 6.4f};
  SceneObject& cab = r.create("Cab", t.root);
  cab.transform().setLocalPosition({0, 2.4f, 2.0f});
  cab.add<BoxCollider>().size = {2.3f, 1.2f, 1.8f};
  std::vector<float> axles = wheelCount == 6 ? std::vector<float>{2.1f, -1.4f, -2.8f} : std::vector<float>{2.1f, -2.1f};
  for (size_t a = 0; a < axles.size(); ++a)
    for (int side = 0; side < 2; ++side) {
      SceneObject& w = r.create("Wheel" + std::to_string(a) + (side ? "R" : "L"), t.root);
      w.transform().setLocalPosition({side ? 1.05f : -1.05f, 0.55f, axles[a]});
      t.wheels.push_back(&w);
    }
  // The drawn cab and bed hang on a pivot at axle height.
  SceneObject& sprung = r.create("Sprung", t.root);
  sprung.transform().setLocalPosition({0, 0.7f, 0});
  t.controller = &t.root->add<VehicleController>();
  for (SceneObject* w : t.wheels) t.controller->wheels.push_back(w);
  t.controller->sprungBody = &sprung;
  t.sprung = &sprung;
  return t;
}

inline SceneObject& buildGround(Runtime& r, float size = 2000) {
  SceneObject& g = r.create("Ground");
  g.transform().setLocalPosition({0, -0.5f, 0});
  g.add<BoxCollider>().size = {size, 1, size};
  return g;
}

class DrivingTest : public RuntimeTest {
 protected:
  PhysicsWorld world{rt};
  static constexpr double kStep = 0.02;

  void seconds(float s) { frames(static_cast<int>(s / kStep + 0.5f), kStep); }
  void hold(Key k, bool down = true) { rt.input().injectKey(k, down); }
  void releaseAll() { rt.input().releaseAll(); }
  // Holds the brake until the truck stands, then lets go; the time it took.
  float brakeToStop(VehicleController& v, float maxSeconds = 20) {
    releaseAll();
    hold(Key::Down);
    int n = 0;
    while (std::fabs(v.speedKmh()) > 0.5f && n * kStep < maxSeconds) {
      frames(1, kStep);
      ++n;
    }
    releaseAll();
    return static_cast<float>(n * kStep);
  }
};

}  // namespace ih::testing
