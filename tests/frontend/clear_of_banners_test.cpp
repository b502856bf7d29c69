// The two small banners stay up on every screen once the boot screen has
// asked for them. No control of a front-end screen, and neither balance, may
// sit under them, at 16:9 or at 4:3.
#include "frontend_fixture.hpp"

namespace ih::testing {
namespace {

struct ScreenCase {
  const char* scene;
  int width, height;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.scene << " " << c.width << "x" << c.height; }

class ClearOfBanners : public FrontendTest, public ::testing::WithParamInterface<ScreenCase> {
 protected:
  static bool overlap(const ScreenRect& a, const ScreenArea& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  }
};

TEST_P(ClearOfBanners, NoControlOrBalanceIsUnderASmallBanner) {
  const ScreenCase& c = GetParam();
  rt.screen().width = c.width;
  rt.screen().height = c.height;
  // Standard banners (320 x 50) in the two top corners, as the ads SDK
  // places them at this density; origin bottom-left.
  const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
  rt.screen().covered = {{0, h - 50, 320, 50}, {w - 320, h - 50, 320, 50}};
  open(c.scene);
  settle();
  ui.layout();
  int checked = 0;
  for (const UiNode& n : ui.lastLayout().nodes) {
    SceneObject& o = *n.object;
    if (!o.activeInHierarchy()) continue;
    const std::string path = o.path();
    bool control = o.get<Button>() || o.get<Toggle>();
    bool balance = path == "Store/Cash" || path == "Garage/Coins";
    if (!control && !balance) continue;
    ++checked;
    for (const ScreenArea& b : rt.screen().covered) EXPECT_FALSE(overlap(n.rect, b)) << path << " is under a banner";
  }
  EXPECT_GE(checked, 3);
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, ClearOfBanners,
                         ::testing::Values(ScreenCase{"MainMenu", 1280, 720}, ScreenCase{"MainMenu", 1024, 768},
                                           ScreenCase{"ModeSelection", 1280, 720},
                                           ScreenCase{"ModeSelection", 1024, 768},
                                           ScreenCase{"CareerLevels", 1280, 720},
                                           ScreenCase{"CareerLevels", 1024, 768},
                                           ScreenCase{"FreeLevels", 1280, 720}, ScreenCase{"FreeLevels", 1024, 768},
                                           ScreenCase{"Garage", 1280, 720}, ScreenCase{"Garage", 1024, 768},
                                           ScreenCase{"Store", 1280, 720}, ScreenCase{"Store", 1024, 768},
                                           ScreenCase{"Showroom", 1280, 720}, ScreenCase{"Showroom", 1024, 768}));

}  // namespace
}  // namespace ih::testing
