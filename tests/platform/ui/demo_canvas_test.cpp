// The demo canvas other tests and screenshots rely on.
#include <gtest/gtest.h>

#include "support/demo_canvas.hpp"
#include "ui_fixture.hpp"

namespace ih::testing {
namespace {

class DemoCanvas : public UiTest {};

TEST_F(DemoCanvas, HoldsEveryWidgetKindAndAMarkerInTheBottomRightCorner) {
  UiDemoInfo info;
  loadNow("Demo", [&](Runtime& r) { info = buildUiDemoCanvas(r); });
  frames(1);
  EXPECT_FALSE(rt.findAll<Label>().empty());
  EXPECT_FALSE(rt.findAll<Image>().empty());
  EXPECT_FALSE(rt.findAll<Button>().empty());
  EXPECT_FALSE(rt.findAll<Toggle>().empty());
  EXPECT_FALSE(rt.findAll<Slider>().empty());
  EXPECT_FALSE(rt.findAll<PointerEvents>().empty());
  ASSERT_NE(info.marker, nullptr);
  EXPECT_EQ(info.marker->get<Image>()->color, kUiDemoMarkerColor);
  EXPECT_EQ(info.marker->get<UiRect>()->screenRect(), (ScreenRect{1840, 45, 60, 60}));
  // Nothing covers the marker, so a screenshot finds its colour there.
  EXPECT_EQ(ui.hitTest(1870, 75), info.marker);
}

}  // namespace
}  // namespace ih::testing
