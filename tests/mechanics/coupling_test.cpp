// Coupling on the real "GamePlay" level 0: its truck gets a connector at the
// hitch, the real howitzer prefab is parked beside it and then moved onto the
// connector, so every coupling below comes from a real trigger contact.
#include "level/gameplay_fixture.hpp"
#include "mechanics/coupling.hpp"
#include "platform/data/scene_files.hpp"
#include "platform/physics/configurable_joint.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/vehicle/chase_camera.hpp"
#include "platform/vehicle/trailer.hpp"

namespace ih::testing {
namespace {

constexpr Vec3 kHitch{0, 0.9f, -3.9f};  // in the truck's space

class Coupling : public GameplayTest {
 protected:
  SceneObject* connector = nullptr;
  SceneObject* gun = nullptr;

  void SetUp() override {
    GameplayTest::SetUp();
    firstRunKeys(kCareer, 0);
    load("GamePlay");
    closeBriefing();
    gm().isPause = true;  // the countdown holds: these runs are about the coupling
    placeTruck({0, 0.1f, 0});
    run(0.5);
  }

  // The truck's connector, a trigger at the hitch.
  template <class C>
  C& addConnector(Vec3 size = {1, 1, 1}) {
    connector = &rt.create("Connector", &at(kTruck));
    connector->setActive(false);
    connector->setTag("connect");
    connector->transform().setLocalPosition(kHitch);
    auto& box = connector->add<BoxCollider>();
    box.isTrigger = true;
    box.size = size;
    C& c = connector->add<C>();
    connector->setActive(true);
    return c;
  }
  SceneObject& parkGun(Vec3 at) {
    SceneObject* g = instantiatePrefab(rt, "vehicles/Howitzer", &this->at("Levels/Level 0"));
    if (!g) throw std::runtime_error("no howitzer");
    g->transform().setPosition(at);
    gun = g;
    run(0.2);
    return *g;
  }
  Vec3 hitchNow() { return at(kTruck).transform().transformPoint(kHitch); }
  // Brings the parked gun's tow eye onto the connector.
  void pushEyeOntoConnector() {
    gun->transform().setPosition(hitchNow() + Vec3{0, 0, -0.2f});
    run(0.1);
  }
  bool coupledTo(SceneObject& g, SceneObject& vehicle) {
    return g.parent() == &vehicle && !g.get<RigidBody>()->kinematic && g.get<Trailer>()->enabled() &&
           g.get<ConfigurableJoint>()->connectedBody.get() == vehicle.get<RigidBody>();
  }
  void expectParked(SceneObject& g) {
    EXPECT_EQ(g.parent(), nullptr);
    EXPECT_TRUE(g.get<RigidBody>()->kinematic);
    EXPECT_FALSE(g.get<Trailer>()->enabled());
    EXPECT_EQ(g.get<ConfigurableJoint>()->connectedBody.get(), nullptr);
    for (RollingWheel* w : g.get<Trailer>()->wheels()) EXPECT_FALSE(w->enabled());
  }
};

TEST_F(Coupling, TheEyeOnTheConnectorCouplesTheGunAndTheTruckTowsIt) {
  Playerrot& rot = addConnector<Playerrot>();
  SceneObject& g = parkGun({4, 0.9f, -4});
  EXPECT_FALSE(gm().isGunAttach);
  EXPECT_TRUE(g.get<RigidBody>()->kinematic);
  pushEyeOntoConnector();
  ASSERT_TRUE(gm().isGunAttach);
  EXPECT_EQ(rot.trailer.get(), &g);
  EXPECT_TRUE(coupledTo(g, at(kTruck)));
  EXPECT_EQ(g.get<Trailer>()->wheels().size(), 2u);
  for (RollingWheel* w : g.get<Trailer>()->wheels()) EXPECT_TRUE(w->enabled());
  EXPECT_LT(distance(g.transform().position(), hitchNow()), 0.3f);
  // Towed: it follows at the hitch, on its wheels, upright.
  gm().isPause = false;
  gm().isObjective = false;
  rt.input().injectKey(Key::Up, true);
  run(8);
  rt.input().injectKey(Key::Up, false);
  EXPECT_GT(at(kTruck).transform().position().z, 30.0f);
  EXPECT_LT(distance(g.transform().position(), hitchNow()), 0.3f);
  EXPECT_GT(g.transform().up().y, 0.97f);
  for (RollingWheel* w : g.get<Trailer>()->wheels()) EXPECT_TRUE(w->grounded());
}

TEST_F(Coupling, NothingCouplesOnceTheMissionIsCompleted) {
  addConnector<Playerrot>();
  SceneObject& g = parkGun({4, 0.9f, -4});
  gm().isMissionCompleted = true;
  pushEyeOntoConnector();
  EXPECT_FALSE(gm().isGunAttach);
  EXPECT_TRUE(g.get<RigidBody>()->kinematic);
  EXPECT_NE(g.parent(), &at(kTruck));
}

TEST_F(Coupling, OneGunAtATimeUntilDetachedThenDetachedItStandsAndCouplesAgain) {
  Playerrot& rot = addConnector<Playerrot>();
  rot.DetachTrailer();  // nothing coupled: nothing happens
  EXPECT_FALSE(gm().isGunAttach);
  SceneObject& first = parkGun({4, 0.9f, -4});
  pushEyeOntoConnector();
  ASSERT_TRUE(gm().isGunAttach);
  // A second gun's eye on the connector couples nothing.
  SceneObject& second = parkGun({-4, 0.9f, -4});
  second.transform().setPosition(hitchNow() + Vec3{0.3f, 0, -0.2f});
  run(0.1);
  EXPECT_EQ(rot.trailer.get(), &first);
  EXPECT_TRUE(second.get<RigidBody>()->kinematic);
  second.transform().setPosition({-4, 0.9f, -4});
  run(0.1);

  rot.DetachTrailer();
  EXPECT_FALSE(gm().isGunAttach);
  expectParked(first);
  Vec3 left = first.transform().position();
  gm().isPause = false;
  gm().isObjective = false;
  rt.input().injectKey(Key::Up, true);
  run(3);
  rt.input().injectKey(Key::Up, false);
  EXPECT_EQ(first.transform().position(), left);  // stands where it was left
  EXPECT_GT(distance(hitchNow(), left), 5.0f);
  // A new contact couples it again.
  gm().isPause = true;
  gun = &first;
  placeTruck(at(kTruck).transform().position());
  run(0.3);
  pushEyeOntoConnector();
  EXPECT_TRUE(gm().isGunAttach);
  EXPECT_TRUE(coupledTo(first, at(kTruck)));
}

TEST_F(Coupling, ATrailerConnectorCouplesOnEveryContactAndGrowsEachTime) {
  TrailerConnector& tc = addConnector<TrailerConnector>({0.6f, 0.6f, 0.6f});
  SceneObject& g = parkGun({4, 0.9f, -4});
  for (int i = 1; i <= 3; ++i) {
    // Let go as Playerrot detaches and off the connector (an exit), then
    // back on (a new contact).
    g.get<ConfigurableJoint>()->connectedBody = nullptr;
    g.get<RigidBody>()->kinematic = true;
    g.transform().setParent(&at("Levels/Level 0").transform());
    g.transform().setPosition({4, 0.9f, -4});
    run(0.1);
    pushEyeOntoConnector();
    EXPECT_EQ(tc.trailer.get(), &g) << "contact " << i;
    EXPECT_TRUE(coupledTo(g, at(kTruck))) << "contact " << i;
    EXPECT_EQ(connector->transform().localScale(), Vec3(1.0f + i, 1.0f + i, 1.0f + i));
  }
  EXPECT_FALSE(gm().isGunAttach);  // this coupling keeps no record
}

TEST_F(Coupling, ConnectTwoHidesOnlyAConnectorTaggedConnect) {
  Playerrot& rot = addConnector<Playerrot>();
  connector->setTag("Untagged");
  rot.connect2();
  EXPECT_TRUE(connector->activeSelf());
  connector->setTag("connect");
  rot.connect2();
  EXPECT_FALSE(connector->activeSelf());
}

// connectGun on a trigger around a parked howitzer.
TEST_F(Coupling, APlayerColliderOnAChildFastensTheHowitzerToItsVehiclesBody) {
  SceneObject& g = parkGun({0, 0.9f, 30});
  g.get<RigidBody>()->kinematic = false;
  auto& joint = *g.get<ConfigurableJoint>();
  joint.xMotion = joint.yMotion = joint.zMotion = JointMotion::Free;
  SceneObject& zone = rt.create("Fasten Zone", &at("Levels/Level 0"));
  zone.setActive(false);
  zone.transform().setPosition({0, 0, 20});
  auto& box = zone.add<BoxCollider>();
  box.isTrigger = true;
  box.size = {6, 4, 4};
  box.center = {0, 2, 0};
  connectGun& cg = zone.add<connectGun>();
  cg.howitzer = &g;
  zone.setActive(true);
  // Something untagged first: logged, nothing fastened.
  SceneObject& crate = rt.create("Crate", &at("Levels/Level 0"));
  crate.transform().setPosition({0, 1, 20});
  crate.add<BoxCollider>().size = {1, 1, 1};
  crate.add<RigidBody>().kinematic = true;
  run(0.1);
  EXPECT_EQ(log.count("connected"), 1);
  EXPECT_EQ(joint.connectedBody.get(), nullptr);
  crate.setActive(false);
  // The truck's "Player" collider is its Hull, a child of the truck.
  placeTruck({0, 0.1f, 20});
  run(0.1);
  EXPECT_GE(log.count("connected"), 2);
  EXPECT_EQ(joint.connectedBody.get(), at(kTruck).get<RigidBody>());
  EXPECT_EQ(joint.xMotion, JointMotion::Locked);
  EXPECT_EQ(joint.yMotion, JointMotion::Locked);
  EXPECT_EQ(joint.zMotion, JointMotion::Locked);
  EXPECT_EQ(joint.angularYMotion, JointMotion::Limited);  // as the scene set it
}

// jointGun: the hand-over into a vehicle that tows the gun.
class Swap : public Coupling {
 protected:
  SceneObject* newCar = nullptr;
  SceneObject* marker = nullptr;
  SceneObject* zone = nullptr;
  void SetUp() override {
    Coupling::SetUp();
    SceneObject& level = at("Levels/Level 0");
    newCar = instantiatePrefab(rt, "vehicles/ArmyTruck", &level);
    newCar->setName("Gun Tractor");
    newCar->setActive(false);
    marker = &rt.create("Swap Marker", &level);
    marker->transform().setPosition({40, 0.1f, 40});
    parkGun({6, 0.9f, 30});
    gun->setName("Parked Gun");
    gm().oldCar = &at(kTruck);
    gm().newCar = newCar;
    gm().Gun = gun;
    gm().l2position = marker;
    zone = &rt.create("Swap Zone", &level);
    zone->setActive(false);
    zone->transform().setPosition({0, 0, 20});
    auto& box = zone->add<BoxCollider>();
    box.isTrigger = true;
    box.size = {6, 4, 4};
    box.center = {0, 2, 0};
    zone->add<jointGun>();
    zone->setActive(true);
    run(0.1);
  }
  Image& fade() { return component<Image>("Canvas/Fade"); }
  void enterZone() {
    placeTruck({0, 0.1f, 20});
    run(0.1);
    placeTruck({0, 0.1f, 0});
  }
};

TEST_F(Swap, FadesOutSwapsTheVehiclesAtTheMarkerAndFadesBackIn) {
  ChaseCamera& cam = component<ChaseCamera>("Levels/Level 0/Main Camera");
  enterZone();
  run(0.8);
  EXPECT_FALSE(fade().enabled());  // the first second: nothing yet
  run(0.3);
  EXPECT_TRUE(fade().enabled());
  EXPECT_LT(fade().alpha(), 0.2f);
  EXPECT_TRUE(fade().fading());
  run(1.6);
  EXPECT_GT(fade().alpha(), 0.5f);
  EXPECT_TRUE(active(kTruck));  // still the old vehicle, under the dark
  run(0.4);
  EXPECT_FALSE(active(kTruck));
  EXPECT_FALSE(gun->activeSelf());
  EXPECT_TRUE(newCar->activeInHierarchy());
  EXPECT_EQ(VehicleController::activePlayerVehicle(), newCar->get<VehicleController>());
  EXPECT_TRUE(fade().fading());  // clearing again
  EXPECT_NE(cam.followDistance, 8.0f);
  run(2.1);
  EXPECT_FALSE(fade().enabled());
  EXPECT_EQ(cam.followDistance, 8.0f);
}

TEST_F(Swap, TwoEntriesASecondApartRunTwoSwapsWithTheSameEndState) {
  enterZone();
  run(1.0);
  enterZone();  // about 1.1 s after the first
  run(2.2);     // the first copy has swapped
  ASSERT_TRUE(newCar->activeInHierarchy());
  EXPECT_LT(distance(newCar->transform().position(), marker->transform().position()), 0.5f);
  // Driven off, the second copy puts the new vehicle on the marker once more.
  newCar->get<VehicleController>()->placeAt({40, 0.1f, 70}, Quat::identity());
  run(1.0);
  EXPECT_LT(distance(newCar->transform().position(), marker->transform().position()), 0.5f);
  run(3.0);
  EXPECT_FALSE(fade().enabled());
  EXPECT_FALSE(active(kTruck));
  EXPECT_FALSE(gun->activeSelf());
  EXPECT_TRUE(newCar->activeInHierarchy());
  EXPECT_EQ(component<ChaseCamera>("Levels/Level 0/Main Camera").followDistance, 8.0f);
}

}  // namespace
}  // namespace ih::testing
