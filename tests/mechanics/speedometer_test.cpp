// The HUD's speed readout while the player flies: the air speed of the
// helicopter that is out, read on the frame it comes out; a hidden one is
// never read.
#include "mechanics/speedometer.hpp"

#include <gtest/gtest.h>

#include "mechanics/helicopter.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/ui/graphic.hpp"
#include "support/runtime_fixture.hpp"

namespace ih {
namespace {

class Shows : public Behaviour {
 public:
  IH_COMPONENT(Shows)
  SceneObject* target = nullptr;
  Vec3 velocity{};
  void onFrame() override {
    if (!target) return;
    target->setActive(true);
    target->get<RigidBody>()->setVelocity(velocity);
    target = nullptr;
  }
};

class SpeedometerTest : public testing::RuntimeTest {
 protected:
  PhysicsWorld world{rt};
  Label* readout = nullptr;
  Shows* shows = nullptr;
  SceneObject* heli[2] = {};
  RigidBody* body[2] = {};

  void SetUp() override {
    world.setGravity({0, 0, 0});
    loadNow("Hud", [&](Runtime& r) {
      shows = &r.create("Shows").add<Shows>();
      auto& hud = r.create("Hud");
      readout = &hud.add<Label>();
      hud.add<Speedometer>().readout = Ref<Label>(readout);
      for (int i = 0; i < 2; ++i) {
        heli[i] = &r.create("Helicopter" + std::to_string(i));
        body[i] = &heli[i]->add<RigidBody>();
        body[i]->mass = 2;
        body[i]->drag = 0;
        heli[i]->add<MobileHelicopterController>().HelicopterModel = Ref<RigidBody>(body[i]);
        heli[i]->setActive(false);
      }
    });
  }
  void frame() { rt.frame(0.02); }
};

TEST_F(SpeedometerTest, ReadsTheHelicopterThatIsOutFromTheFrameItComesOut) {
  frames(3, 0.02);
  EXPECT_EQ(readout->text, "0");  // none out
  body[0]->setVelocity({0, 0, 20});
  shows->velocity = {0, 0, 10};
  shows->target = heli[1];  // comes out in the middle of this frame
  frame();
  EXPECT_EQ(readout->text, "36");  // not 72: the hidden one is never read
  frame();
  EXPECT_EQ(readout->text, "36");
}

}  // namespace
}  // namespace ih
