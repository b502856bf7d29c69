// The HUD and the on-screen driving controls lay themselves out in the part
// of the screen the ad banners leave free, at 16:9 and 4:3, and follow the
// banners as they show and hide. The game's own ads SDK serves the banners.
#include "platform/ads/local_ads.hpp"
#include "level/gameplay_fixture.hpp"
#include "services/varnel_controller.hpp"

namespace ih::testing {
namespace {

struct ScreenCase {
  const char* name;
  int width, height;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class HudSafeArea : public GameplayTest, public ::testing::WithParamInterface<ScreenCase> {
 protected:
  void SetUp() override {
    GameplayTest::SetUp();
    ads.reset();  // the game's house ads, not the recording SDK
    ASSERT_NE(ads::LocalAds::current(), nullptr);
    rt.screen().width = GetParam().width;
    rt.screen().height = GetParam().height;
    firstRunKeys(kCareer, 0);
    setInt(keys::Controlls, 2);  // the one-time hint was seen
    load("GamePlay");
    closeBriefing();
    run(2.5);  // the driving controls are up
  }

  VarnelController& controller() { return *VarnelController::Instance.get(); }

  std::vector<ScreenRect> bannerRects() {
    std::vector<ScreenRect> out;
    for (auto& b : ads::LocalAds::current()->displayedBanners()) {
      ads::PixelRect r = ads::LocalAds::bannerRect(*b, rt.screen());
      out.push_back({r.x, r.y, r.width, r.height});
    }
    return out;
  }

  static bool overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  }

  // Every widget of the HUD and of the driving controls that draws something.
  std::vector<SceneObject*> hudWidgets() {
    std::vector<SceneObject*> out;
    services->ui().layout();
    for (const UiNode& n : services->ui().lastLayout().nodes) {
      const std::string path = n.object->path();
      bool hud = path.rfind("Canvas/GameUI/", 0) == 0 || path.rfind("Driving Controls/", 0) == 0;
      if (hud && (n.object->get<Image>() || n.object->get<Label>())) out.push_back(n.object);
    }
    return out;
  }

  void expectNothingUnderABanner(const char* when) {
    std::vector<ScreenRect> banners = bannerRects();
    std::vector<SceneObject*> widgets = hudWidgets();
    ASSERT_GT(widgets.size(), 5u) << when;
    const float w = static_cast<float>(rt.screen().width), h = static_cast<float>(rt.screen().height);
    for (SceneObject* o : widgets) {
      const ScreenRect& r = o->get<UiRect>()->screenRect();
      for (const ScreenRect& b : banners) EXPECT_FALSE(overlap(r, b)) << when << ": " << o->path() << " under a banner";
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= w && r.y + r.height <= h) << when << ": " << o->path();
    }
    // The whole of Pause takes presses: its top corners too.
    const ScreenRect& p = component<UiRect>("Canvas/GameUI/Pause").screenRect();
    for (float fx : {0.1f, 0.5f, 0.9f})
      EXPECT_EQ(services->ui().pressTargetAt(p.x + p.width * fx, p.y + p.height * 0.9f), &at("Canvas/GameUI/Pause"))
          << when << " at " << fx;
  }
};

TEST_P(HudSafeArea, NoHudControlIsEverUnderABanner) {
  const float pauseTopAlone = component<UiRect>("Canvas/GameUI/Pause").screenRect().y;
  controller().RequestBannerAd();
  controller().RequestBannerAd1();
  run(1.5);
  ASSERT_EQ(bannerRects().size(), 2u) << "both top banners are up";
  for (int scheme : {0, 1, 2, 3}) {
    VehicleControls::setScheme(scheme);
    frames(1);
    expectNothingUnderABanner(("top banners, scheme " + std::to_string(scheme)).c_str());
  }
  EXPECT_LT(component<UiRect>("Canvas/GameUI/Pause").screenRect().y, pauseTopAlone);

  // The rectangle banner at the bottom-left corner joins them.
  controller().BannerRectShow();
  frames(1);
  ASSERT_EQ(bannerRects().size(), 3u);
  for (int scheme : {0, 1, 2, 3}) {
    VehicleControls::setScheme(scheme);
    frames(1);
    expectNothingUnderABanner(("three banners, scheme " + std::to_string(scheme)).c_str());
  }

  // Banners gone: the HUD goes back to the edges.
  controller().HideBanners();
  controller().BannerRectHide();
  frames(1);
  EXPECT_TRUE(bannerRects().empty());
  EXPECT_FLOAT_EQ(component<UiRect>("Canvas/GameUI/Pause").screenRect().y, pauseTopAlone);
}

// The notices that pop up over the driving view (damage, fuel, bonus, the
// parking clock) move down with the HUD: with both top banners up none of
// them lands on a banner or on a HUD plate, so the speed stays readable.
TEST_P(HudSafeArea, NoticesStayClearOfTheBannersAndTheHudPlates) {
  controller().RequestBannerAd();
  controller().RequestBannerAd1();
  run(1.5);
  ASSERT_EQ(bannerRects().size(), 2u);
  const char* plates[] = {"Canvas/GameUI/TimerPlate", "Canvas/GameUI/Fuel", "Canvas/GameUI/Health",
                          "Canvas/GameUI/Speed", "Canvas/GameUI/Pause", "Canvas/GameUI/Settings"};
  const char* notices[] = {"Canvas/Health Dialog", "Canvas/LowFuel", "Canvas/OutOfFuel", "Canvas/FuelFill",
                           "Canvas/Bonus", "Canvas/WaitImage", "Canvas/Parking Timer"};
  for (const char* notice : notices) {
    at(notice).setActive(true);
    frames(1);
    services->ui().layout();
    const ScreenRect& n = component<UiRect>(notice).screenRect();
    for (const ScreenRect& b : bannerRects()) EXPECT_FALSE(overlap(n, b)) << notice << " under a banner";
    for (const char* plate : plates)
      EXPECT_FALSE(overlap(n, component<UiRect>(plate).screenRect())) << notice << " covers " << plate;
    at(notice).setActive(false);
  }
}

// The damage notice stays up until it is closed, so whatever notice comes up
// while it is there (a checkpoint's bonus, the fuel warnings, the parking
// clock) must leave it whole: readable, and all of it there to tap.
TEST_P(HudSafeArea, TheDamageNoticeAndAnyOtherNoticeDoNotOverlap) {
  for (bool banners : {false, true}) {
    if (banners) {
      controller().RequestBannerAd();
      controller().RequestBannerAd1();
      run(1.5);
    }
    at("Canvas/Health Dialog").setActive(true);
    for (const char* notice : {"Canvas/LowFuel", "Canvas/OutOfFuel", "Canvas/FuelFill", "Canvas/Bonus",
                               "Canvas/Parking Timer"}) {
      at(notice).setActive(true);
      frames(1);
      services->ui().layout();
      EXPECT_FALSE(overlap(component<UiRect>("Canvas/Health Dialog").screenRect(), component<UiRect>(notice).screenRect()))
          << notice << (banners ? " with banners" : "");
      at(notice).setActive(false);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, HudSafeArea,
                         ::testing::Values(ScreenCase{"Wide", 1280, 720}, ScreenCase{"FourByThree", 1024, 768}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ih::testing
