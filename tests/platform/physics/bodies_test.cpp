// Forces, impulses, freezes, kinematic bodies, placements, joints and rays.
#include <gmock/gmock.h>

#include "physics_fixture.hpp"
#include "platform/physics/configurable_joint.hpp"
#include "platform/physics/mesh_shapes.hpp"

namespace ih::testing {
namespace {

// Applies one push in its first physics step, then nothing.
class Pusher : public Behaviour {
 public:
  IH_COMPONENT(Pusher)
  std::function<void(RigidBody&)> push;
  // Needs a RigidBody on the same object. Clearing push afterwards makes the effect of a single
  // step measurable, and a later step shows whether the force lingers.
  void onPhysicsStep() override {
    if (push) push(*get<RigidBody>());
    push = nullptr;
  }
};

struct PushCase {
  const char* name;
  // Turns the block before the push, so that body axes and world axes differ: at 90 degrees the
  // body's z axis points along world x.
  float yawDegrees;
  std::function<void(RigidBody&)> push;
  // Metres per second. A step lasts 0.02 s: a continuous 10 N on 2 kg gives 10 / 2 * 0.02 = 0.1,
  // while an impulse of 10 skips the time factor and gives 10 / 2 = 5.
  Vec3 velocityAfterOneStep;
  // A torque of 1 on an inertia of 0.2 gives 1 / 0.2 * 0.02 = 0.1 rad/s, about 5.7 degrees; an
  // impulse of 0.2 gives 1 rad/s, about 57.3 degrees.
  Vec3 spinAfterOneStep;  // degrees per second
};

// Joins the physics fixture with a parameter; WithParamInterface is used because PhysicsTest
// already supplies the gtest base class.
class Pushes : public PhysicsTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(Pushes, GiveTheExpectedVelocityChangeAfterOneStep) {
  RigidBody* b = nullptr;
  loadNow("S", [&](Runtime& r) {
    SceneObject& o = r.create("Block");
    o.transform().setLocalEulerAngles({0, GetParam().yawDegrees, 0});
    o.add<SphereCollider>().radius = 0.5f;  // inertia 0.1 kg m2 at 1 kg
    // The last argument leaves gravity out, so the push is the sole cause of the measured
    // velocity.
    b = &body(o, 2, false);
    b->mass = 2;
    o.add<Pusher>().push = GetParam().push;
  });
  steps(1);
  Vec3 v = b->velocity(), w = b->angularVelocity();
  Vec3 ev = GetParam().velocityAfterOneStep, ew = GetParam().spinAfterOneStep;
  EXPECT_NEAR(v.x, ev.x, 1e-4f);
  EXPECT_NEAR(v.y, ev.y, 1e-4f);
  EXPECT_NEAR(v.z, ev.z, 1e-4f);
  EXPECT_NEAR(w.x, ew.x, 0.05f);
  EXPECT_NEAR(w.y, ew.y, 0.05f);
  EXPECT_NEAR(w.z, ew.z, 0.05f);
  steps(1);  // a continuous force lasts one step only
  EXPECT_NEAR(length(b->velocity() - v), 0.0f, 1e-4f);
}

// 2 kg; a 0.5 m sphere of 2 kg has inertia 0.2 kg m2 about every axis.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Pushes,
    ::testing::Values(
        PushCase{"ContinuousWorld", 0, [](RigidBody& b) { b.addForce({10, 0, 0}); }, {0.1f, 0, 0}, {}},
        PushCase{"ImpulseWorld", 0, [](RigidBody& b) { b.addForce({10, 0, 0}, ForceKind::Impulse); }, {5, 0, 0}, {}},
        PushCase{"ContinuousBodyAxes", 90, [](RigidBody& b) { b.addBodyForce({0, 0, 10}); }, {0.1f, 0, 0}, {}},
        PushCase{"ImpulseBodyAxes", 90, [](RigidBody& b) { b.addBodyForce({0, 0, 4}, ForceKind::Impulse); },
                 {2, 0, 0}, {}},
        PushCase{"ContinuousTorqueBodyAxes", 90, [](RigidBody& b) { b.addBodyTorque({0, 0, 1}); }, {},
                 {0.1f * kRad2Deg, 0, 0}},
        PushCase{"ImpulseTorqueWorld", 0, [](RigidBody& b) { b.addTorque({0, 0.2f, 0}, ForceKind::Impulse); }, {},
                 {0, kRad2Deg, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, FrozenAxesHoldAgainstGravityAndPushes) {
  RigidBody* b = nullptr;
  loadNow("S", [&](Runtime& r) {
    SceneObject& o = box(r, "Block", {0, 5, 0}, {1, 1, 1});
    b = &body(o, 1);
    b->freezePositionY = true;
    b->freezeRotationX = b->freezeRotationY = b->freezeRotationZ = true;
  });
  steps(10);
  // Hits half a metre above the centre, which would tip the block about x if its rotation were not
  // frozen. 50 on 1 kg gives about 50 m/s, roughly 10 m along z in ten steps.
  b->addForceAtPosition({0, 0, 50}, {0, 5.5f, 0}, ForceKind::Impulse);
  steps(10);
  EXPECT_FLOAT_EQ(b->transform().position().y, 5.0f);
  EXPECT_GT(b->transform().position().z, 5.0f);
  EXPECT_LT(angleBetween(b->transform().rotation(), Quat::identity()), 0.01f);
  // Without the freezes gravity takes over: ten steps are 0.2 s, a fall of about 0.2 m.
  b->clearFreezes();
  steps(10);
  EXPECT_LT(b->transform().position().y, 4.9f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
  SceneObject *pusher = nullptr, *crate = nullptr;
  loadNow("S", [&](Runtime& r) {
    box(r, "Ground", {0, -0.5f, 0}, {40, 1, 40});
    pusher = &box(r, "Pusher", {0, 1, -3}, {2, 2, 1});
    body(*pusher, 10).kinematic = true;
    crate = &box(r, "Crate", {0, 0.5f, 0}, {1, 1, 1});
    body(*crate, 1);
  });
  // Starts with a 2 m gap between the facing sides (-2.5 and -0.5). At 0.05 m a step the pusher
  // reaches the crate after about 40 steps and shoves it for the rest.
  for (int i = 0; i < 100; ++i) {
    pusher->transform().setPosition({0, 1, -3 + 0.05f * i});  // 2.5 m/s
    steps(1);
  }
  // The kinematic body stands exactly where the transform last put it, 1.95, unaffected by the
  // crate's weight or contact.
  EXPECT_FLOAT_EQ(pusher->transform().position().z, -3 + 0.05f * 99);
  EXPECT_GT(crate->transform().position().z, 1.0f);
}

TEST_F(PhysicsTest, PlacementByGameCodeTeleportsAndStopsWhenAsked) {
  RigidBody* b = nullptr;
  loadNow("S", [&](Runtime& r) {
    b = &body(box(r, "Crate", {0, 0, 0}, {1, 1, 1}), 1, false);
    b->setVelocity({3, 0, 0});
    b->interpolate = false;  // the stepped pose itself, not the drawn one
  });
  steps(5);
  // Moving the transform of a dynamic body places the body there. One step at 3 m/s then adds 3 *
  // 0.02 = 0.06 m.
  b->transform().setPosition({50, 0, 0});
  steps(1);
  EXPECT_NEAR(b->transform().position().x, 50.06f, 1e-3f);  // kept its velocity
  // Set before the placement it should affect. Position and rotation are both changed ahead of one
  // step, and both must arrive with the velocity cleared.
  b->stopOnPlacement = true;
  b->transform().setPosition({0, 0, 0});
  b->transform().setRotation(Quat::euler(0, 90, 0));
  steps(1);
  EXPECT_EQ(b->transform().position(), Vec3(0, 0, 0));
  EXPECT_LT(angleBetween(b->transform().rotation(), Quat::euler(0, 90, 0)), 0.01f);
  EXPECT_EQ(b->velocity(), Vec3(0, 0, 0));
}

TEST_F(PhysicsTest, DynamicChildBodyIsNotDraggedByItsParentsTransform) {
  // A towed body parented to its tower keeps its own motion.
  SceneObject *tower = nullptr, *towed = nullptr;
  loadNow("S", [&](Runtime& r) {
    tower = &box(r, "Tower", {0, 0, 0}, {1, 1, 1});
    body(*tower, 1, false).setVelocity({0, 0, 5});
    towed = &box(r, "Towed", {0, 0, -5}, {1, 1, 1}, tower);
    body(*towed, 1, false);
  });
  // One second at 5 m/s takes the tower 5 m along z. A child that followed its parent's transform
  // would end at 0 instead of -5.
  steps(50);
  EXPECT_NEAR(tower->transform().position().z, 5.0f, 1e-3f);
  EXPECT_NEAR(towed->transform().position().z, -5.0f, 1e-3f);  // world position: it never moved
}

TEST_F(PhysicsTest, LockedJointKeepsItsLengthUnderAPull) {
  SceneObject *tractor = nullptr, *trailer = nullptr;
  ConfigurableJoint* joint = nullptr;
  loadNow("S", [&](Runtime& r) {
    tractor = &box(r, "Tractor", {0, 0, 0}, {2, 1, 3});
    body(*tractor, 500, false);
    trailer = &box(r, "Trailer", {0, 0, -6}, {2, 1, 3});
    body(*trailer, 300, false);
    joint = &trailer->add<ConfigurableJoint>();
    // In the trailer's own space: from its centre at z -6 this is the point z -3, halfway to the
    // tractor's centre.
    joint->anchor = {0, 0, 3};
    joint->lockLinear();
    joint->connectedBody = tractor->get<RigidBody>();
  });
  float start = distance(tractor->transform().position(), trailer->transform().position());
  float worst = 0;
  for (int i = 0; i < 150; ++i) {
    // Renewed before each step, since a continuous force lasts for one step. The sideways part
    // makes the trailer swing as well as follow.
    tractor->get<RigidBody>()->addForce({3000, 0, 4000});
    steps(1);
    // Takes the absolute difference, so squeezing the pair together counts as much as stretching
    // it.
    worst = std::max(worst, std::fabs(distance(tractor->transform().position(), trailer->transform().position()) - start));
  }
  EXPECT_TRUE(joint->linked());
  EXPECT_GT(trailer->transform().position().z, 5.0f);  // dragged along
  EXPECT_LT(worst, 0.05f);
  // Released, the pull leaves the trailer behind.
  joint->connectedBody = nullptr;
  // Clearing connectedBody is not enough: a joint without one is tied to the world, so the three
  // axes have to be freed as well.
  joint->xMotion = joint->yMotion = joint->zMotion = JointMotion::Free;
  for (int i = 0; i < 50; ++i) {
    // 20000 N on 500 kg is 40 m/s2, so within this second the tractor pulls far ahead of the 2 m
    // asked for.
    tractor->get<RigidBody>()->addForce({0, 0, 20000});
    steps(1);
  }
  EXPECT_GT(distance(tractor->transform().position(), trailer->transform().position()) - start, 2.0f);
}

TEST_F(PhysicsTest, LimitedAxisLetsTheBodyMoveUpToTheLimit) {
  SceneObject* weight = nullptr;
  loadNow("S", [&](Runtime& r) {
    weight = &box(r, "Weight", {0, 5, 0}, {1, 1, 1});
    body(*weight, 10);
    auto& j = weight->add<ConfigurableJoint>();  // to the world
    j.xMotion = j.zMotion = JointMotion::Locked;
    j.yMotion = JointMotion::Limited;
    // Metres of travel allowed from the starting height, so the weight falls from 5 and hangs at
    // 4. A free fall of 1 m takes about 0.45 s and the test runs for 2 s.
    j.linearLimit = 1;
  });
  steps(100);
  EXPECT_NEAR(weight->transform().position().y, 4.0f, 0.05f);
}

TEST_F(PhysicsTest, RaysHitRoadMeshesAndSkipTriggersAndFilteredColliders) {
  SceneObject* roof = nullptr;
  loadNow("S", [&](Runtime& r) {
    SceneObject& road = r.create("Road");
    TriangleMesh m = makeRoadStrip({{0, 1, 0}, {0, 1, 50}, {30, 3, 80}}, 8, 2, 10);
    road.add<MeshCollider>().setMesh(m.vertices, m.indices);
    // The three targets are stacked under the ray: Roof with its top at 6.5, the Zone trigger at
    // 4.5 and the road at 1. Taking one away reveals the next.
    box(r, "Zone", {0, 4, 10}, {4, 1, 4}).get<BoxCollider>()->isTrigger = true;
    roof = &box(r, "Roof", {0, 6, 10}, {4, 1, 4});
  });
  steps(1);
  RaycastHit hit;
  ASSERT_TRUE(world.raycast({0, 10, 10}, {0, -1, 0}, 20, hit));
  EXPECT_EQ(&hit.collider->object(), roof);
  auto notRoof = [&](const Collider& c) { return &c.object() != roof; };
  // The filter drops Roof and the trigger is skipped by default, so the ray goes on to the road.
  // At z 10 the road is still level, hence the upright normal.
  ASSERT_TRUE(world.raycast({0, 10, 10}, {0, -1, 0}, 20, hit, notRoof));
  EXPECT_EQ(hit.collider->object().name(), "Road");
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
  // A collider without a RigidBody reports no body.
  EXPECT_EQ(hit.body, nullptr);
  // The final true lets triggers count, and Zone now comes before the road.
  ASSERT_TRUE(world.raycast({0, 10, 10}, {0, -1, 0}, 20, hit, notRoof, true));
  EXPECT_EQ(hit.collider->object().name(), "Zone");
  EXPECT_FALSE(world.raycast({100, 10, 10}, {0, -1, 0}, 20, hit));
}

TEST_F(PhysicsTest, RampMeshCarriesABoxUpItsSlope) {
  SceneObject* crate = nullptr;
  loadNow("S", [&](Runtime& r) {
    SceneObject& ramp = r.create("Ramp");
    TriangleMesh m = makeRamp(6, 10, 15, 5);
    ramp.add<MeshCollider>().setMesh(m.vertices, m.indices);
    // The crate's underside starts 0.1 m above a surface at 2.68, the height a 15 degree slope
    // reaches after 10 m. It should settle with its centre half a metre above that, at about 3.18.
    crate = &box(r, "Crate", {0, 2.68f + 0.6f, 12}, {1, 1, 1});
    body(*crate, 1);
  });
  steps(50);
  EXPECT_NEAR(crate->transform().position().y, 10 * std::tan(15 * kDeg2Rad) + 0.5f, 0.05f);
}

}  // namespace
}  // namespace ih::testing

namespace ih::testing {
namespace {

// Uses its own Runtime and not the fixture, because the world has to be created after the scene.
TEST(PhysicsWorldLate, ObjectsShownBeforeTheWorldExistedJoinIt) {
  Runtime rt;
  SceneObject* crate = nullptr;
  rt.registerScene("S", [&](Runtime& r, Scene&) {
    crate = &r.create("Crate");
    crate->transform().setLocalPosition({0, 5, 0});
    crate->add<BoxCollider>();
    crate->add<RigidBody>();
    return true;
  });
  ASSERT_TRUE(rt.loadSceneNow("S"));
  // Built last on purpose: it must pick up a collider and a body that are already active. Being
  // declared after rt, it is also destroyed before it.
  PhysicsWorld world(rt);
  for (int i = 0; i < 50; ++i) rt.frame(0.02);
  EXPECT_EQ(world.bodyCount(), 1);
  // 50 frames of 0.02 s make the second. The tolerance leaves room for the fall being added up in
  // steps.
  EXPECT_NEAR(crate->transform().position().y, 5 - 0.5f * 9.81f, 0.15f);  // a second of free fall
}

TEST_F(PhysicsTest, JointRelinksWhenItsBodyTurnsKinematicAndBack) {
  SceneObject *a = nullptr, *b = nullptr;
  ConfigurableJoint* j = nullptr;
  loadNow("S", [&](Runtime& r) {
    a = &box(r, "A", {0, 0, 0}, {1, 1, 1});
    body(*a, 10, false);
    b = &box(r, "B", {0, 0, -3}, {1, 1, 1});
    body(*b, 10, false).kinematic = true;
    j = &b->add<ConfigurableJoint>();
    j->lockLinear();
    j->connectedBody = a->get<RigidBody>();
  });
  steps(1);
  EXPECT_TRUE(j->linked());  // a kinematic body still holds a dynamic one
  // A pulls away at 5 m/s, but the joint to the kinematic B has to keep it near its starting
  // place.
  a->get<RigidBody>()->setVelocity({0, 0, 5});
  steps(10);
  EXPECT_NEAR(a->transform().position().z, 0.0f, 0.05f);
  // The joint has to notice this change by itself; the test does not touch it again.
  b->get<RigidBody>()->kinematic = false;
  // With two bodies of 10 kg the pull is shared, so 5 m/s becomes 2.5 for both. Over 20 steps B
  // travels 1 m, from -3 to -2.
  a->get<RigidBody>()->setVelocity({0, 0, 5});
  steps(20);
  EXPECT_TRUE(j->linked());
  EXPECT_NEAR(b->transform().position().z, -2.0f, 0.1f);  // pulled along now: 2.5 m/s for 0.4 s
  EXPECT_NEAR(distance(a->transform().position(), b->transform().position()), 3.0f, 0.05f);
}

}  // namespace
}  // namespace ih::testing
