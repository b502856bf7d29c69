// A headless runtime with a physics world, and a behaviour that writes down
// every contact it is told about.
#pragma once

#include <string>
#include <vector>

#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "support/runtime_fixture.hpp"

namespace ih::testing {

// Gives the physics tests a recorder and a small scene kit. ContactLog turns each callback into a
// line naming the other object, and folded() shortens the list so that tests need not know exact
// stay counts. PhysicsTest ties a world to the runtime and offers steps(), box() and body() for
// building and advancing a scene.
class ContactLog : public Behaviour {
 public:
  IH_COMPONENT(ContactLog)
  std::vector<std::string> lines;
  // Filled on begin only, so its indices match the begin lines, not `lines` as a whole.
  std::vector<Collision> collisions;
  void onTriggerEnter(Collider& c) override { lines.push_back("enter " + c.object().name()); }
  void onTriggerStay(Collider& c) override { lines.push_back("stay " + c.object().name()); }
  void onTriggerExit(Collider& c) override { lines.push_back("exit " + c.object().name()); }
  void onCollisionBegin(Collision& c) override {
    lines.push_back("begin " + c.object->name());
    collisions.push_back(c);
  }
  void onCollisionEnd(Collision& c) override { lines.push_back("end " + c.object->name()); }
  // The log with runs of the same line folded: "stay X" x 12 reads "stay X*".
  std::vector<std::string> folded() const {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
      if (!out.empty() && (out.back() == l || out.back() == l + "*")) {
        // Three equal lines give "a", then "a*", then no change. A lone line keeps no star, so
        // "a*" means two or more.
        if (out.back() == l) out.back() += "*";
        continue;
      }
      out.push_back(l);
    }
    return out;
  }
};

class PhysicsTest : public RuntimeTest {
 protected:
  PhysicsWorld world{rt};

  // Equal to the 50 Hz physics step, so one frame runs one step.
  static constexpr double kStep = 0.02;
  void steps(int n) { frames(n, kStep); }

  // `pos` is relative to the parent if there is one, and `size` is the full extent: 4 at z 10
  // spans 8 to 12.
  SceneObject& box(Runtime& r, const std::string& name, Vec3 pos, Vec3 size, SceneObject* parent = nullptr) {
    SceneObject& o = r.create(name, parent);
    o.transform().setLocalPosition(pos);
    o.add<BoxCollider>().size = size;
    return o;
  }
  RigidBody& body(SceneObject& o, float mass = 1, bool gravity = true) {
    RigidBody& b = o.add<RigidBody>();
    b.mass = mass;
    b.useGravity = gravity;
    b.angularDrag = 0;
    return b;
  }
};

}  // namespace ih::testing
