// Rotations, placement through the hierarchy, and finding objects and components.
#include <gmock/gmock.h>

#include "support/runtime_fixture.hpp"

namespace ih {
namespace {

using testing::RuntimeTest;

void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps) << "x";
  EXPECT_NEAR(a.y, b.y, eps) << "y";
  EXPECT_NEAR(a.z, b.z, eps) << "z";
}

struct EulerCase {
  Vec3 euler;
  Vec3 input;
  Vec3 expected;  // worked out by hand: Z first, then X, then Y
};

class EulerComposition : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerComposition, RotatesAboutZThenXThenY) {
  const auto& c = GetParam();
  expectNear(Quat::euler(c.euler) * c.input, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    HandComputed, EulerComposition,
    ::testing::Values(
        // single axes (left-handed: +X turns forward down, +Y turns forward right, +Z turns right up)
        EulerCase{{90, 0, 0}, {0, 0, 1}, {0, -1, 0}}, EulerCase{{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
        EulerCase{{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
        // X then Y: forward goes down, stays down; right stays right, then turns to back
        EulerCase{{90, 90, 0}, {0, 0, 1}, {0, -1, 0}}, EulerCase{{90, 90, 0}, {1, 0, 0}, {0, 0, -1}},
        // Z then Y: up turns to -X, then Y takes -X to +Z
        EulerCase{{0, 90, 90}, {0, 1, 0}, {0, 0, 1}},
        // Z then X: right turns up, then X takes up to forward
        EulerCase{{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
        // all three, 30/45/60 degrees: composed by hand as Ry(45) Rx(30) Rz(60) (1,0,0)
        EulerCase{{30, 45, 60}, {1, 0, 0}, {0.6597396f, 0.75f, -0.0473672f}}));

TEST(EulerRoundTrip, AnglesReadBackAsTheSameRotation) {
  const Vec3 cases[] = {{10, 20, 30}, {-30, 200, 5}, {89, 0, 0}, {0, 359, 0}, {45, -45, 170}, {90, 30, 0}};
  for (Vec3 e : cases) {
    Quat q = Quat::euler(e);
    Quat back = Quat::euler(q.eulerAngles());
    EXPECT_LT(angleBetween(q, back), 0.05f) << e.x << "," << e.y << "," << e.z;
    Vec3 a = q.eulerAngles();
    for (float v : {a.x, a.y, a.z}) {
      EXPECT_GE(v, 0.0f);
      EXPECT_LT(v, 360.0f);
    }
  }
}

TEST(LookRotation, PointsForwardWithTheRequestedUp) {
  expectNear(Quat::lookRotation({1, 0, 0}).eulerAngles(), {0, 90, 0}, 1e-3f);
  Quat q = Quat::lookRotation({0, 0, 5}, {1, 0, 0});
  expectNear(q * Vec3::forward(), {0, 0, 1});
  expectNear(q * Vec3::up(), {1, 0, 0});
  // Forward parallel to up still gives a valid rotation.
  Quat v = Quat::lookRotation({0, 1, 0});
  expectNear(v * Vec3::forward(), {0, 1, 0});
  // A tilted up is made perpendicular to forward.
  Quat t = Quat::lookRotation({0, 0, 1}, {0, 1, 1});
  expectNear(t * Vec3::up(), {0, 1, 0});
}

TEST(Slerp, HalfwayAndShortestArc) {
  Quat a = Quat::euler(0, 0, 0), b = Quat::euler(0, 90, 0);
  expectNear(Quat::slerp(a, b, 0.5f).eulerAngles(), {0, 45, 0}, 1e-3f);
  // The two signs of one rotation interpolate along the short way.
  Quat nb{-b.x, -b.y, -b.z, -b.w};
  EXPECT_LT(angleBetween(Quat::slerp(a, nb, 0.5f), Quat::euler(0, 45, 0)), 0.01f);
  EXPECT_EQ(Quat::slerp(a, b, 2.0f).eulerAngles().y, Quat::slerp(a, b, 1.0f).eulerAngles().y);
}

class Hierarchy : public RuntimeTest {};

TEST_F(Hierarchy, WorldPlacementComposesParentPositionRotationAndScale) {
  loadNow("S", [](Runtime&) {});
  auto& p = rt.create("P");
  p.transform().setLocalPosition({10, 0, 0});
  p.transform().setLocalEulerAngles({0, 90, 0});
  p.transform().setLocalScale({2, 2, 2});
  auto& c = rt.create("C", &p);
  c.transform().setLocalPosition({0, 0, 1});
  expectNear(c.transform().position(), {12, 0, 0});
  expectNear(c.transform().forward(), {1, 0, 0});
  expectNear(c.transform().lossyScale(), {2, 2, 2});
  c.transform().setPosition({10, 4, 0});
  expectNear(c.transform().localPosition(), {0, 2, 0});
}

TEST_F(Hierarchy, ReparentingAndUnparentingKeepTheWorldPlacement) {
  loadNow("S", [](Runtime&) {});
  auto& a = rt.create("A");
  a.transform().setLocalPosition({5, 0, 0});
  a.transform().setLocalEulerAngles({0, 180, 0});
  auto& b = rt.create("B");
  b.transform().setLocalPosition({1, 2, 3});
  b.transform().setLocalEulerAngles({0, 30, 0});
  b.transform().setParent(&a.transform());
  expectNear(b.transform().position(), {1, 2, 3});
  EXPECT_LT(angleBetween(b.transform().rotation(), Quat::euler(0, 30, 0)), 0.01f);
  expectNear(b.transform().localPosition(), {4, 2, -3});
  b.transform().setParent(nullptr);
  expectNear(b.transform().position(), {1, 2, 3});
  EXPECT_EQ(b.parent(), nullptr);
  EXPECT_EQ(rt.find("B"), &b);
}

TEST_F(Hierarchy, ParentingUnderOwnDescendantIsRefused) {
  loadNow("S", [](Runtime&) {});
  auto& a = rt.create("A");
  auto& b = rt.create("B", &a);
  b.transform().setParent(nullptr);
  b.transform().setParent(&a.transform());
  a.transform().setParent(&b.transform());
  EXPECT_EQ(a.parent(), nullptr);
  EXPECT_EQ(b.parent(), &a);
}

TEST_F(Hierarchy, ChildrenByIndexNameAndPath) {
  loadNow("S", [](Runtime& r) {
    auto& root = r.create("Root");
    r.create("First", &root);
    auto& second = r.create("Second", &root);
    r.create("Leaf", &second).setActive(false);
  });
  SceneObject* root = rt.find("Root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->child(1)->name(), "Second");
  EXPECT_EQ(root->child(5), nullptr);
  EXPECT_EQ(root->child("Second/Leaf")->path(), "Root/Second/Leaf");
  // Searching the scene skips inactive objects unless asked to include them.
  EXPECT_EQ(rt.find("Leaf"), nullptr);
  EXPECT_NE(rt.findIncludingInactive("Leaf"), nullptr);
  EXPECT_NE(rt.find("Root/Second"), nullptr);
  EXPECT_EQ(rt.find("Root/Missing"), nullptr);
}

struct Marker : Behaviour {
  IH_COMPONENT(Marker)
  int id = 0;
};

TEST_F(Hierarchy, ComponentsOnSelfAncestorsAndChildren) {
  loadNow("S", [](Runtime& r) {
    auto& top = r.create("Top");
    top.add<Marker>().id = 1;
    auto& mid = r.create("Mid", &top);
    auto& low = r.create("Low", &mid);
    low.add<Marker>().id = 3;
    auto& hidden = r.create("Hidden", &top);
    hidden.setActive(false);
    hidden.add<Marker>().id = 4;
  });
  SceneObject* mid = rt.find("Top/Mid");
  EXPECT_EQ(mid->get<Marker>(), nullptr);
  EXPECT_EQ(mid->getInParent<Marker>()->id, 1);
  EXPECT_EQ(mid->getInChildren<Marker>()->id, 3);
  std::vector<Marker*> all;
  rt.find("Top")->getAllInChildren<Marker>(all);
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(rt.findAll<Marker>(true).size(), 3u);
  EXPECT_EQ(rt.findFirst<Marker>()->id, 1);
}

TEST(InputFrames, PressedAndReleasedLastExactlyOneFrame) {
  Input in;
  in.injectKey(Key::Space, true);
  in.beginFrame();
  EXPECT_TRUE(in.pressed(Key::Space));
  EXPECT_TRUE(in.held(Key::Space));
  in.beginFrame();
  EXPECT_FALSE(in.pressed(Key::Space));
  EXPECT_TRUE(in.held(Key::Space));
  in.injectKey(Key::Space, false);
  in.beginFrame();
  EXPECT_TRUE(in.released(Key::Space));
  EXPECT_FALSE(in.held(Key::Space));
  // A tap inside one frame still counts as pressed that frame.
  in.injectPointerButton(PointerButton::Left, true);
  in.injectPointerButton(PointerButton::Left, false);
  in.beginFrame();
  EXPECT_TRUE(in.pointerPressed());
  EXPECT_FALSE(in.pointerHeld());
}

TEST(InputFrames, PointerAxisIsTheHorizontalMovementOfTheFrame) {
  Input in;
  in.injectPointerMove(100, 50);
  in.beginFrame();
  in.injectPointerMove(160, 10);
  in.beginFrame();
  EXPECT_FLOAT_EQ(in.pointerAxisX(), 6.0f);
  in.beginFrame();
  EXPECT_FLOAT_EQ(in.pointerAxisX(), 0.0f);
  in.injectTouchCount(2);
  in.beginFrame();
  EXPECT_EQ(in.touchCount(), 2);
  EXPECT_EQ(keyFromName("Escape"), Key::Escape);
  EXPECT_EQ(keyFromName("Back"), Key::Escape);
  EXPECT_EQ(keyFromName("Nope"), Key::None);
}

}  // namespace
}  // namespace ih
