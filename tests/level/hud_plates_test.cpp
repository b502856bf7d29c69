// The HUD's plates (timer, fuel, health bar, speed, pause, settings) keep a
// visible gap (3 px or more) between them on every level of both modes, at 16:9 and 4:3,
// with the two top banners up: a plate touching another reads as one
// smudge, and a level's vehicle may hide the fuel gauge or the health bar.
#include <algorithm>

#include "level/gameplay_fixture.hpp"
#include "platform/ads/local_ads.hpp"
#include "services/varnel_controller.hpp"

namespace ih::testing {
namespace {

struct PlatesCase {
  const char* name;
  int mode;
  const char* scene;
  int levels;
  int width, height;
};

void PrintTo(const PlatesCase& c, std::ostream* os) { *os << c.name; }

class HudPlates : public GameplayTest, public ::testing::WithParamInterface<PlatesCase> {
 protected:
  void SetUp() override {
    GameplayTest::SetUp();
    ads.reset();  // the game's house ads, so the banners really take room
    ASSERT_NE(ads::LocalAds::current(), nullptr);
  }

  // What a plate draws on screen: the union of its own and its children's
  // drawn rectangles (a slider's handle reaches past its track).
  static bool drawnRect(const SceneObject& o, ScreenRect& out, bool& any) {
    if (!o.activeInHierarchy()) return any;
    if ((o.get<Image>() || o.get<Label>()) && o.get<UiRect>()) {
      const ScreenRect& r = o.get<UiRect>()->screenRect();
      if (!any) {
        out = r;
      } else {
        const float x1 = std::max(out.x + out.width, r.x + r.width), y1 = std::max(out.y + out.height, r.y + r.height);
        out.x = std::min(out.x, r.x);
        out.y = std::min(out.y, r.y);
        out.width = x1 - out.x;
        out.height = y1 - out.y;
      }
      any = true;
    }
    for (const auto& c : o.children()) drawnRect(*c, out, any);
    return any;
  }

  // The gap between two rectangles: negative when they overlap.
  static float gap(const ScreenRect& a, const ScreenRect& b) {
    const float dx = std::max(b.x - (a.x + a.width), a.x - (b.x + b.width));
    const float dy = std::max(b.y - (a.y + a.height), a.y - (b.y + b.height));
    return std::max(dx, dy);
  }
};

TEST_P(HudPlates, EveryLevelsPlatesKeepAGapBetweenThemUnderTheBanners) {
  const PlatesCase& c = GetParam();
  const char* plates[] = {"TimerPlate", "Fuel", "Health", "Speed", "Pause", "Settings"};
  rt.screen().width = c.width;
  rt.screen().height = c.height;
  for (int level = 0; level < c.levels; ++level) {
    SCOPED_TRACE(std::string(c.scene) + " level " + std::to_string(level));
    firstRunKeys(c.mode, level);
    setInt(c.mode == kFreeRide ? keys::LevelCompletedFree : keys::LevelCompleted, c.levels);
    setInt(keys::Controlls, 2);
    load(c.scene);
    closeBriefing();
    VarnelController::Instance->RequestBannerAd();
    VarnelController::Instance->RequestBannerAd1();
    run(5);  // level 6 of the Career opens on its start camera for 4 s
    ASSERT_EQ(ads::LocalAds::current()->displayedBanners().size(), 2u);
    services->ui().layout();
    std::vector<std::pair<std::string, ScreenRect>> shown;
    for (const char* p : plates) {
      SceneObject* o = rt.find(std::string("Canvas/GameUI/") + p);
      ScreenRect r;
      bool any = false;
      if (o && drawnRect(*o, r, any)) shown.emplace_back(p, r);
    }
    ASSERT_GE(shown.size(), 4u);
    for (size_t i = 0; i < shown.size(); ++i)
      for (size_t j = i + 1; j < shown.size(); ++j)
        EXPECT_GE(gap(shown[i].second, shown[j].second), 3.0f) << shown[i].first << " and " << shown[j].first;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, HudPlates,
    ::testing::Values(PlatesCase{"CareerWide", kCareer, "GamePlay", 16, 1280, 720},
                      PlatesCase{"CareerFourByThree", kCareer, "GamePlay", 16, 1024, 768},
                      PlatesCase{"FreeRideWide", kFreeRide, "GamePlayFreeRide", 7, 1280, 720},
                      PlatesCase{"FreeRideFourByThree", kFreeRide, "GamePlayFreeRide", 7, 1024, 768}),
    [](const ::testing::TestParamInfo<PlatesCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace ih::testing
