// Trigger and collision notifications: order, receivers, and leaving a trigger
// by being hidden, disabled or destroyed.
#include <gmock/gmock.h>

#include <stdexcept>

#include "physics_fixture.hpp"
#include "platform/core/log.hpp"

namespace ih::testing {
namespace {

using ::testing::ElementsAre;

// Each test builds a small scene inside loadNow, advances it in 0.02 s steps and compares the text
// lines its receivers wrote. ContactLog keeps one list per object, enough to check what one
// receiver heard, while SharedLog writes to a single journal so that the order between objects
// shows too. Thrower fails in its contact handlers to check that the other receivers are still
// told. The scene pointers are filled by the build callback, so a test must build before it steps
// or reads a log.
class Contacts : public PhysicsTest {
 protected:
  SceneObject* zone = nullptr;
  SceneObject* ball = nullptr;
  RigidBody* ballBody = nullptr;

  // A static trigger 4 m deep around z = 10 and a weightless ball at `start`.
  void buildZoneAndBall(Vec3 start, Vec3 velocity) {
    // The zone spans z 8 to 12 and the ball's radius is 0.5, so they overlap while the ball's
    // centre is between 7.5 and 12.5.
    loadNow("S", [&](Runtime& r) {
      zone = &box(r, "Zone", {0, 0, 10}, {4, 4, 4});
      zone->get<BoxCollider>()->isTrigger = true;
      zone->add<ContactLog>();
      ball = &r.create("Ball");
      ball->transform().setLocalPosition(start);
      ball->add<SphereCollider>().radius = 0.5f;
      ballBody = &body(*ball, 1, false);
      ballBody->setVelocity(velocity);
      ball->add<ContactLog>();
    });
  }
};

TEST_F(Contacts, BodyDrivenThroughZoneGivesEnterThenStaysThenOneExit) {
  buildZoneAndBall({0, 0, 0}, {0, 0, 5});
  steps(250);  // 5 s at 5 m/s: from z 0 to z 25
  EXPECT_THAT(zone->get<ContactLog>()->folded(), ElementsAre("enter Ball", "stay Ball*", "exit Ball"));
  EXPECT_THAT(ball->get<ContactLog>()->folded(), ElementsAre("enter Zone", "stay Zone*", "exit Zone"));
  // 5 m of overlap (4 m zone + 1 m ball) at 0.1 m a step is about 50 steps inside.
  size_t stays = zone->get<ContactLog>()->lines.size() - 2;
  // The subtraction above removes the one enter and the one exit. The margin of 3 allows for where
  // in a step the ball crosses each edge.
  EXPECT_NEAR(static_cast<double>(stays), 50.0, 3.0);
}

TEST_F(Contacts, NothingMovesOrIsReportedAtTimeScaleZero) {
  // At z 9 the ball already overlaps the zone, so an enter is due on the very first step. An empty
  // log after 30 frames therefore shows that no step ran, not that there was nothing to report.
  buildZoneAndBall({0, 0, 9}, {0, 0, 5});
  rt.time().timeScale = 0;
  frames(30);
  EXPECT_EQ(ball->transform().position().z, 9.0f);
  EXPECT_TRUE(zone->get<ContactLog>()->lines.empty());
  rt.time().timeScale = 1;
  steps(1);
  EXPECT_THAT(zone->get<ContactLog>()->lines, ElementsAre("enter Ball"));
}

struct LeaveCase {
  const char* name;
  // A plain function pointer, so the lambdas given below cannot capture; whatever they need comes
  // in as arguments.
  void (*leave)(Runtime&, SceneObject& ball);
};

class LeavingTheZone : public Contacts, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingTheZone, GivesTheZoneAnExitAtOnce) {
  buildZoneAndBall({0, 0, 10}, {0, 0, 0});
  // Three steps give an enter and two stays, the fewest that fold to "stay Ball*", since a single
  // stay has no star.
  steps(3);
  ASSERT_THAT(zone->get<ContactLog>()->folded(), ElementsAre("enter Ball", "stay Ball*"));
  zone->get<ContactLog>()->lines.clear();
  // The ball rests at the zone's centre, so only this call can end the overlap. The first check
  // follows with no step between, so the exit must come from the call itself; the five steps after
  // it would show a second exit. In the destroyed case `ball` must not be used from here on.
  GetParam().leave(rt, *ball);
  EXPECT_THAT(zone->get<ContactLog>()->lines, ElementsAre("exit Ball"));
  steps(5);
  EXPECT_THAT(zone->get<ContactLog>()->lines, ElementsAre("exit Ball"));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingTheZone,
    ::testing::Values(LeaveCase{"hidden", [](Runtime&, SceneObject& b) { b.setActive(false); }},
                      LeaveCase{"disabled", [](Runtime&, SceneObject& b) { b.get<SphereCollider>()->setEnabled(false); }},
                      LeaveCase{"destroyed", [](Runtime& r, SceneObject& b) {
                                  r.destroy(b);
                                  r.flushDestroyed();
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Contacts, ShownAgainInsideTheZoneEntersAgain) {
  buildZoneAndBall({0, 0, 10}, {0, 0, 0});
  steps(2);
  ball->setActive(false);
  // Cleared after hiding, not before, so that the exit caused by hiding is dropped and only what
  // follows showing the ball remains.
  zone->get<ContactLog>()->lines.clear();
  ball->setActive(true);
  steps(1);
  EXPECT_THAT(zone->get<ContactLog>()->lines, ElementsAre("enter Ball"));
}

// Writes every trigger event into one journal shared by all its kind, and
// can hide whatever enters it.
class SharedLog : public Behaviour {
 public:
  IH_COMPONENT(SharedLog)
  std::vector<std::string>* journal = nullptr;
  bool hidesWhatEnters = false;
  void onTriggerEnter(Collider& c) override {
    note("enter", c);
    // Runs after note, so the enter is in the journal before anything that hiding the ball causes.
    if (hidesWhatEnters) c.object().setActive(false);
  }
  void onTriggerStay(Collider& c) override { note("stay", c); }
  void onTriggerExit(Collider& c) override { note("exit", c); }

 private:
  // The receiver comes first and the other object second, as in "Z1: enter Ball". The journal
  // pointer must be set before the first contact, as it is used here unchecked.
  void note(const char* what, Collider& c) { journal->push_back(object().name() + ": " + what + " " + c.object().name()); }
};

class OrderedContacts : public Contacts {
 protected:
  std::vector<std::string> journal;
  // Hides the inherited `zone` pointer: in these tests the name means this function, and the
  // pointer stays null.
  SceneObject& zone(Runtime& r, const std::string& name, Vec3 at, Vec3 size) {
    SceneObject& z = box(r, name, at, size);
    z.get<BoxCollider>()->isTrigger = true;
    z.add<SharedLog>().journal = &journal;
    return z;
  }
  SceneObject& weightlessBall(Runtime& r, Vec3 at) {
    SceneObject& b = r.create("Ball");
    b.transform().setLocalPosition(at);
    b.add<SphereCollider>().radius = 0.5f;
    body(b, 1, false);
    b.add<SharedLog>().journal = &journal;
    return b;
  }
};

TEST_F(OrderedContacts, OneStepsEventsGoOutPairByPairInTheOrderTheCollidersJoined) {
  // Z1 spans both spots, Z2 holds the first, Z3 the second.
  loadNow("S", [&](Runtime& r) {
    // Along z, Z1 covers -3 to 9, Z2 -1 to 1 and Z3 5 to 7. The ball at 0 touches Z1 and Z2, and
    // at 6 it touches Z1 and Z3.
    zone(r, "Z1", {0, 0, 3}, {4, 4, 12});
    zone(r, "Z2", {0, 0, 0}, {2, 2, 2});
    zone(r, "Z3", {0, 0, 6}, {2, 2, 2});
    ball = &weightlessBall(r, {0, 0, 0});
  });
  steps(1);
  EXPECT_THAT(journal, ElementsAre("Z1: enter Ball", "Ball: enter Z1", "Z2: enter Ball", "Ball: enter Z2"));
  journal.clear();
  // Moving the ball in one go, not by velocity, makes a stay, an exit and an enter fall in the
  // same step.
  ball->transform().setPosition({0, 0, 6});
  steps(1);
  // Each kind goes where its pair falls, not grouped by kind.
  EXPECT_THAT(journal, ElementsAre("Z1: stay Ball", "Ball: stay Z1", "Z2: exit Ball", "Ball: exit Z2",
                                   "Z3: enter Ball", "Ball: enter Z3"));
}

TEST_F(OrderedContacts, AnExitCausedByAReceiverGoesOutAfterTheStepsOwnEvents) {
  // Entering the hider hides the ball in the step it also enters the zone.
  loadNow("S", [&](Runtime& r) {
    // Built before "Zone", so its pair is reported first and the ball is already hidden when the
    // zone's enter goes out.
    zone(r, "Hider", {0, 0, 0}, {4, 4, 4}).get<SharedLog>()->hidesWhatEnters = true;
    zone(r, "Zone", {0, 0, 0}, {4, 4, 4});
    ball = &weightlessBall(r, {0, 0, 0});
  });
  steps(1);
  EXPECT_FALSE(ball->activeSelf());
  // The zone still gets its enter, and both exits follow. The ball has no lines of its own,
  // because it is hidden before its first turn to be told.
  EXPECT_THAT(journal, ElementsAre("Hider: enter Ball", "Zone: enter Ball", "Hider: exit Ball", "Zone: exit Ball"));
  journal.clear();
  steps(5);
  EXPECT_THAT(journal, ::testing::IsEmpty());
  EXPECT_EQ(world.contactPairCount(), 0);
}

TEST_F(Contacts, ColliderOnAChildReportsTheAncestorsBodyToBothObjects) {
  SceneObject *ground = nullptr, *truck = nullptr, *hull = nullptr;
  loadNow("S", [&](Runtime& r) {
    ground = &box(r, "Ground", {0, -0.5f, 0}, {20, 1, 20});
    ground->setTag("Road");
    ground->add<ContactLog>();
    truck = &r.create("Truck");
    truck->transform().setLocalPosition({0, 2, 0});
    body(*truck, 100);
    truck->add<ContactLog>();
    SceneObject& chassis = r.create("Chassis", truck);
    // The hull sits two levels below the body, with a plain object between them, so the body must
    // be found by going up past the direct parent.
    hull = &box(r, "Hull", {0, 0, 0}, {2, 1, 4}, &chassis);
    hull->add<ContactLog>();
  });
  // The hull's underside starts at 1.5 m. At 9.8 m/s² that drop takes about 0.55 s, so 1.2 s
  // leaves time to land and settle.
  steps(60);
  RigidBody* truckBody = truck->get<RigidBody>();
  ASSERT_EQ(hull->get<BoxCollider>()->attachedBody(), truckBody);
  auto& g = *ground->get<ContactLog>();
  // The ground is told of the object that holds the collider, not the one that holds the body. An
  // ASSERT, because the lines below index collisions[0].
  ASSERT_THAT(g.lines, ElementsAre("begin Hull"));
  EXPECT_EQ(g.collisions[0].body, truckBody);
  EXPECT_EQ(g.collisions[0].collider, hull->get<BoxCollider>());
  EXPECT_GT(g.collisions[0].relativeSpeed, 3.0f);  // fell about 1.5 m
  EXPECT_NEAR(g.collisions[0].normal.y, -1.0f, 0.05f);  // from the hull down into the ground
  for (SceneObject* o : {truck, hull}) {
    auto& log = *o->get<ContactLog>();
    ASSERT_THAT(log.lines, ElementsAre("begin Ground")) << o->name();
    EXPECT_EQ(log.collisions[0].tag, "Road");
    EXPECT_EQ(log.collisions[0].body, nullptr);
    // The sign is opposite to the ground's: each receiver gets the normal pointing towards itself.
    EXPECT_NEAR(log.collisions[0].normal.y, 1.0f, 0.05f);
  }
  // Resting on the ground: the truck stands on its hull, half a metre up.
  EXPECT_NEAR(truck->transform().position().y, 0.5f, 0.05f);
}

TEST_F(Contacts, CollisionEndsWhenTheBodyLeaves) {
  SceneObject* ground = nullptr;
  SceneObject* crate = nullptr;
  loadNow("S", [&](Runtime& r) {
    ground = &box(r, "Ground", {0, -0.5f, 0}, {20, 1, 20});
    ground->add<ContactLog>();
    crate = &box(r, "Crate", {0, 0.6f, 0}, {1, 1, 1});
    body(*crate, 1);
  });
  steps(20);
  // At 8 m/s upwards the crate is still in the air 0.4 s later, so no second begin can follow the
  // end.
  crate->get<RigidBody>()->setVelocity({0, 8, 0});
  steps(20);
  EXPECT_THAT(ground->get<ContactLog>()->lines, ElementsAre("begin Crate", "end Crate"));
}

TEST_F(Contacts, TriggerOnAMovingBodyMeetsStaticSolidsWithoutPushing) {
  SceneObject* sensor = nullptr;
  SceneObject* car = nullptr;
  loadNow("S", [&](Runtime& r) {
    box(r, "Wall", {0, 0, 6}, {4, 4, 1});
    car = &r.create("Car");
    body(*car, 1, false).setVelocity({0, 0, 10});
    sensor = &box(r, "Sensor", {0, 0, 0}, {1, 1, 1}, car);
    sensor->get<BoxCollider>()->isTrigger = true;
    // The log is on the car, which has the body but no collider, so the lines show that a child
    // trigger's events reach the body's object.
    car->add<ContactLog>();
  });
  // The sensor overlaps the wall while its centre is between z 5 and 7, about 10 steps at 0.2 m
  // each.
  steps(100);  // 20 m: straight through the wall
  EXPECT_GT(car->transform().position().z, 15.0f);
  EXPECT_THAT(car->get<ContactLog>()->folded(), ElementsAre("enter Wall", "stay Wall*", "exit Wall"));
}

}  // namespace
}  // namespace ih::testing

namespace ih::testing {
namespace {

// Throws from every contact step, naming the step.
class Thrower : public Behaviour {
 public:
  IH_COMPONENT(Thrower)
  int frames = 0;
  void onFrame() override { ++frames; }
  void onTriggerEnter(Collider&) override { throw std::runtime_error("enter"); }
  void onTriggerStay(Collider&) override { throw std::runtime_error("stay"); }
  void onTriggerExit(Collider&) override { throw std::runtime_error("exit"); }
  void onCollisionBegin(Collision&) override { throw std::runtime_error("begin"); }
  // An int, not a std::exception, so there is no text to report; the test below looks for the
  // message without a reason.
  void onCollisionEnd(Collision&) override { throw 7; }
};

TEST_F(Contacts, ATriggerStepThatThrowsIsLoggedAndTheOthersStillHear) {
  LogCapture log;
  loadNow("S", [&](Runtime& r) {
    zone = &box(r, "Zone", {0, 0, 10}, {4, 4, 4});
    zone->get<BoxCollider>()->isTrigger = true;
    // Added ahead of ContactLog, so that a throw that cut delivery short in that order would leave
    // gaps in the log.
    zone->add<Thrower>();
    zone->add<ContactLog>();
    ball = &r.create("Ball");
    ball->transform().setLocalPosition({0, 0, 0});
    ball->add<SphereCollider>().radius = 0.5f;
    ballBody = &body(*ball, 1, false);
    ballBody->setVelocity({0, 0, 5});
  });
  steps(250);
  EXPECT_THAT(zone->get<ContactLog>()->folded(), ElementsAre("enter Ball", "stay Ball*", "exit Ball"));
  EXPECT_EQ(log.count("onTriggerEnter of Thrower on Zone failed: enter"), 1);
  EXPECT_GT(log.count("onTriggerStay of Thrower on Zone failed: stay"), 40);
  EXPECT_EQ(log.count("onTriggerExit of Thrower on Zone failed: exit"), 1);
  // One onFrame for each of the 250 frames: the throws did not stop the component from running.
  EXPECT_EQ(zone->get<Thrower>()->frames, 250);
  EXPECT_GT(ball->transform().position().z, 20.0f);
}

TEST_F(Contacts, ACollisionStepThatThrowsIsLoggedAndTheOthersStillHear) {
  LogCapture log;
  SceneObject* ground = nullptr;
  SceneObject* crate = nullptr;
  loadNow("S", [&](Runtime& r) {
    ground = &box(r, "Ground", {0, -0.5f, 0}, {20, 1, 20});
    ground->add<Thrower>();
    ground->add<ContactLog>();
    crate = &box(r, "Crate", {0, 0.6f, 0}, {1, 1, 1});
    body(*crate, 1);
  });
  steps(20);
  crate->get<RigidBody>()->setVelocity({0, 8, 0});
  steps(20);
  EXPECT_THAT(ground->get<ContactLog>()->lines, ElementsAre("begin Crate", "end Crate"));
  EXPECT_TRUE(log.contains("onCollisionBegin of Thrower on Ground failed: begin"));
  EXPECT_TRUE(log.contains("onCollisionEnd of Thrower on Ground failed"));
  EXPECT_EQ(ground->get<Thrower>()->frames, 40);
}

}  // namespace
}  // namespace ih::testing
