// Canvas scaling and rectangle placement, on 16:9 and 4:3 screens.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/layout.hpp"
#include "ui_fixture.hpp"

namespace ih::testing {
namespace {

// Checks canvas scaling, safe areas and rectangle placement against numbers worked out by hand.
// The first two tests call the scale and safe-area calculations directly with plain sizes; the
// Layout tests build a small scene, let a frame run and read the resulting rectangles back. A
// change to the screen, the covered areas or a transform shows in those rectangles only after
// another layout, so each such change is followed by a frame. Screen rectangles are x, y, width,
// height in pixels, with y growing upwards from the bottom-left corner.
struct ScaleCase {
  int width, height;
  float match;
  float expected;
};

TEST(CanvasScale, FollowsTheScreenFromTheReference) {
  const ScaleCase cases[] = {
      {1920, 1080, 0.5f, 1.0f},     // the reference itself
      {1280, 720, 0.5f, 2 / 3.0f},  // any 16:9 screen: width and height agree
      {3840, 2160, 0.0f, 2.0f},
      {1024, 768, 0.0f, 1024 / 1920.0f},  // 4:3 following the width
      {1024, 768, 1.0f, 768 / 1080.0f},   // 4:3 following the height
      // 4:3 halfway: the geometric mean of the two fits, not the average
      {1024, 768, 0.5f, std::sqrt((1024 / 1920.0f) * (768 / 1080.0f))},
  };
  Runtime rt;
  SceneObject& o = rt.create("Canvas");
  Canvas& c = o.add<Canvas>();
  for (const ScaleCase& k : cases) {
    c.matchWidthOrHeight = k.match;
    // For 1024x768 the fits are 0.5333 by width and 0.7111 by height. Their geometric mean is
    // 0.6158 and their average 0.6222, far enough apart for this tolerance to tell them.
    EXPECT_NEAR(c.scaleFor(k.width, k.height), k.expected, 1e-4f) << k.width << "x" << k.height << " match " << k.match;
  }
  // The match is still 0.5 from the last case, so a factor of exactly 1 shows that it no longer
  // counts.
  c.scaleWithScreen = false;
  EXPECT_EQ(c.scaleFor(1024, 768), 1.0f);
}

// Cheapest means the least screen lost, not the shorter side. For the 300x250 square on 1280x720,
// a cut from the left loses 300 * 720 = 216000 pixels and one from the bottom 250 * 1280 = 320000,
// so the width goes. Cuts on the same edge overlap rather than add up: banners 50 and 75 high cost
// 75.
TEST(SafeArea, CutsEachCoveredAreaOffAlongItsCheapestEdge) {
  struct Case {
    const char* name;
    int w, h;
    std::vector<ScreenArea> covered;
    ScreenRect safe;
  } cases[] = {
      {"nothing covered", 1280, 720, {}, {0, 0, 1280, 720}},
      {"a top-left banner costs its height", 1280, 720, {{0, 670, 320, 50}}, {0, 0, 1280, 670}},
      {"two top banners of different heights", 1024, 768, {{0, 718, 320, 50}, {544, 693, 480, 75}}, {0, 0, 1024, 693}},
      {"a big bottom-left square costs its width", 1280, 720, {{0, 0, 300, 250}}, {300, 0, 980, 720}},
      {"top and bottom at once", 1280, 720, {{960, 670, 320, 50}, {0, 0, 300, 250}}, {300, 0, 980, 670}},
      {"a tall strip on the right", 1280, 720, {{1200, 0, 80, 720}}, {0, 0, 1200, 720}},
      {"off the screen it costs nothing", 1280, 720, {{1400, 800, 320, 50}}, {0, 0, 1280, 720}},
      {"partly off the screen only its visible part", 1280, 720, {{-100, 680, 300, 90}}, {0, 0, 1280, 680}},
  };
  for (const Case& c : cases) EXPECT_EQ(safeArea(c.covered, c.w, c.h), c.safe) << c.name;
}

class Layout : public UiTest {};

TEST_F(Layout, ASafeAreaWidgetKeepsClearOfTheCoveredAreasAndFollowsThem) {
  SceneObject& c = canvas();
  c.get<Canvas>()->scaleWithScreen = false;
  SceneObject& hud = rt.create("Hud", &c);
  hud.add<UiRect>().fillParent();
  hud.add<SafeArea>();
  SceneObject& pause = box(hud, "Pause", 0, 0, 100, 100);
  // The offset runs from the corner to the box's centre, so the lower-left corner lies 60 + 50 =
  // 110 in from the right and top edges.
  pause.get<UiRect>()->place({1, 1}, {-60, -60}, {100, 100});  // the top-right corner
  SceneObject& dim = box(c, "Dim", 0, 0, 0, 0);
  dim.get<UiRect>()->fillParent();  // no SafeArea: the whole screen
  frames(1);
  EXPECT_EQ(pause.get<UiRect>()->screenRect(), (ScreenRect{1920 - 110, 1080 - 110, 100, 100}));
  // A cut from the top loses 75 rows and one from the right 480 columns, so the safe area drops by
  // 75 and the button moves down with it.
  rt.screen().covered = {{1920 - 480, 1080 - 75, 480, 75}};
  frames(1);
  EXPECT_EQ(pause.get<UiRect>()->screenRect(), (ScreenRect{1920 - 110, 1080 - 75 - 110, 100, 100}));
  EXPECT_EQ(dim.get<UiRect>()->screenRect(), (ScreenRect{0, 0, 1920, 1080}));
  rt.screen().covered.clear();
  frames(1);
  EXPECT_EQ(pause.get<UiRect>()->screenRect(), (ScreenRect{1920 - 110, 1080 - 110, 100, 100}));
}

// A corner button and a stretched bar, laid out on two screen shapes.
TEST_F(Layout, AnchorsPivotAndOffsetsPlaceWidgetsOnBothScreenShapes) {
  UiRect* corner = nullptr;
  UiRect* bar = nullptr;
  loadNow("S", [&](Runtime&) {
    SceneObject& c = canvas();
    SceneObject& b = rt.create("Pause", &c);
    corner = &b.add<UiRect>();
    corner->anchorMin = corner->anchorMax = {1, 1};  // top-right corner
    corner->pivot = {1, 1};
    corner->anchoredPosition = {-20, -30};
    corner->sizeDelta = {200, 100};
    SceneObject& s = rt.create("Bar", &c);
    bar = &s.add<UiRect>();
    bar->anchorMin = {0, 0};
    bar->anchorMax = {1, 0};  // along the bottom edge
    bar->pivot = {0.5f, 0};
    bar->anchoredPosition = {0, 10};
    // With stretched anchors the size is added to the anchored span: 1920 - 100 = 1820 wide,
    // centred on 960, hence x = 50.
    bar->sizeDelta = {-100, 80};  // 50 in from each side
  });
  frames(1);
  EXPECT_EQ(corner->screenRect(), (ScreenRect{1920 - 20 - 200, 1080 - 30 - 100, 200, 100}));
  EXPECT_EQ(bar->screenRect(), (ScreenRect{50, 10, 1820, 80}));

  // The scale is now about 0.616, which makes the canvas about 1663 units wide instead of 1920.
  // Fixed sizes keep their units, while the stretched bar shrinks to about 1563.
  rt.screen().width = 1024;
  rt.screen().height = 768;
  frames(1);
  float s = std::sqrt((1024 / 1920.0f) * (768 / 1080.0f));
  const ScreenRect& r = corner->screenRect();
  EXPECT_NEAR(r.x + r.width, 1024 - 20 * s, 1e-3f);
  EXPECT_NEAR(r.y + r.height, 768 - 30 * s, 1e-3f);
  EXPECT_NEAR(r.width, 200 * s, 1e-3f);
  EXPECT_NEAR(corner->size().x, 200, 1e-3f);  // canvas units stay the same
  const ScreenRect& q = bar->screenRect();
  EXPECT_NEAR(q.x, 50 * s, 1e-3f);
  EXPECT_NEAR(q.width, 1024 - 100 * s, 1e-3f);
  EXPECT_NEAR(bar->size().x, 1024 / s - 100, 1e-2f);
}

TEST_F(Layout, ChildrenSitInTheNearestRectAboveAndScaleWithIt) {
  UiRect* inner = nullptr;
  UiRect* deep = nullptr;
  SceneObject* panelObj = nullptr;
  loadNow("S", [&](Runtime&) {
    SceneObject& c = canvas();
    SceneObject& panel = rt.create("Panel", &c);
    panelObj = &panel;
    panel.add<UiRect>().place({0.5f, 0.5f}, {0, 0}, {800, 600});  // centred: 560..1360 x 240..840
    SceneObject& group = rt.create("Group", &panel);  // no rect: passes the panel's on
    SceneObject& item = rt.create("Item", &group);
    inner = &item.add<UiRect>();
    inner->fillParent();
    inner->sizeDelta = {-40, -40};  // 20 in on each side
    SceneObject& d = rt.create("Deep", &item);
    deep = &d.add<UiRect>();
    deep->place({0, 0}, {10, 10}, {100, 50});
    // The offset now runs to the lower-left corner, giving 580 + 10 = 590; measured to the centre,
    // the box would start at 540.
    deep->pivot = {0, 0};
  });
  frames(1);
  EXPECT_EQ(inner->screenRect(), (ScreenRect{580, 260, 760, 560}));
  EXPECT_EQ(deep->screenRect(), (ScreenRect{590, 270, 100, 50}));

  // Half scale on the panel: it shrinks about its pivot, and what is inside
  // shrinks with it, offsets included.
  panelObj->transform().setLocalScale({0.5f, 0.5f, 1});
  frames(1);
  // The panel now spans 760..1160 x 390..690 around its centre at 960, 540. The 20 inset becomes
  // 10, and the 10 offset inside it becomes 5.
  EXPECT_EQ(inner->screenRect(), (ScreenRect{770, 400, 380, 280}));
  EXPECT_EQ(deep->screenRect(), (ScreenRect{775, 405, 50, 25}));
}

// Top is created before Low, so only the sort order can put Low first in the list.
TEST_F(Layout, OnlyActiveCanvasesAndObjectsAreLaidOutInDrawingOrder) {
  SceneObject *top = nullptr, *low = nullptr, *hidden = nullptr, *off = nullptr;
  loadNow("S", [&](Runtime&) {
    top = &canvas("Top", 5);
    box(*top, "TopBox", 100, 100, 10, 10);
    low = &canvas("Low", 1);
    box(*low, "A", 100, 100, 10, 10);
    hidden = &box(*low, "Hidden", 100, 100, 10, 10);
    // Active itself, so it can drop out only through its hidden parent.
    box(*hidden, "UnderHidden", 100, 100, 10, 10);
    box(*low, "B", 100, 100, 10, 10);
    off = &canvas("Off", 9);
    box(*off, "OffBox", 100, 100, 10, 10);
  });
  hidden->setActive(false);
  // Only the component is switched off here; the object stays active, and its box must still be
  // left out.
  off->get<Canvas>()->setEnabled(false);
  ui.layout();
  std::vector<std::string> names;
  for (const UiNode& n : ui.lastLayout().nodes) names.push_back(n.object->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Low", "A", "B", "Top", "TopBox"}));
  const auto& nodes = ui.lastLayout().nodes;
  // The nodes are a flat list with parents before their children. The end index is one past the
  // last descendant, so Low at 0 covers 1 and 2, and Top starts at 3.
  EXPECT_EQ(nodes[0].subtreeEnd, 3);  // Low holds A and B
  EXPECT_EQ(nodes[1].parent, 0);
}

}  // namespace
}  // namespace ih::testing
