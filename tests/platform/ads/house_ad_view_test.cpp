// The house ads as UI widgets: where banners land, the close buttons a
// script clicks by path, and the countdown text.
#include <gmock/gmock.h>

#include "platform/ads/local_ads.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/ui_system.hpp"
#include "support/runtime_fixture.hpp"

namespace ih::ads {
namespace {

// Drives the house ads as widgets, with LocalAds and UiSystem both registered in the runtime. The
// loaded() helper hooks an ad's notifications to the journal, requests it and runs frames until
// the answer is in. Tests then show the ad, step it and look up its widgets by path. Stepping
// ads->heldFrame advances the ad system alone, while rt.heldFrame also carries injected keys to
// the UI. The journal is read after a further frame, so that notifications waiting for the loop
// have been delivered.
const std::string kGood = "ih-ads-1234567890123456/1234567890";

class HouseAdViewTest : public ih::testing::RuntimeTest {
 protected:
  std::unique_ptr<LocalAds> ads;
  std::unique_ptr<UiSystem> ui;
  std::vector<std::string> journal;

  void SetUp() override {
    rt.screen().width = 1280;
    rt.screen().height = 720;
    rt.screen().dpi = 240;  // 1.5 pixels per density-independent pixel
    AdSettings s;
    // Must stay shorter than the ten frames loaded() runs, or the ads would not be ready when
    // shown.
    s.latency = 0.1f;
    s.rewardSeconds = 2;
    ads = std::make_unique<LocalAds>(s);
    ui = std::make_unique<UiSystem>(rt);
    rt.addSystem(ads.get());
    rt.addSystem(ui.get());
    loadNow("S", [](Runtime&) {});
  }
  // The runtime was handed raw pointers, which would dangle once the unique_ptrs free the two
  // systems.
  void TearDown() override {
    rt.removeSystem(ads.get());
    rt.removeSystem(ui.get());
  }
  // A template so that the caller gets the concrete ad type back.
  template <class T>
  std::shared_ptr<T> loaded(std::shared_ptr<T> ad) {
    ad->onOpening = [this] { journal.push_back("opening"); };
    ad->onClosed = [this] { journal.push_back("closed"); };
    ad->onEarnedReward = [this](const Reward&) { journal.push_back("reward"); };
    ad->load({});
    frames(10);
    return ad;
  }
  std::string text(const char* path) { return labelText(*rt.findIncludingInactive(path)).value_or("<none>"); }
};

TEST_F(HouseAdViewTest, BannersAreLaidOutAtTheirCornersAtTheirSizes) {
  auto top = loaded(ads->createBanner(kGood, kStandardBanner, Corner::TopRight));
  auto rect = loaded(ads->createBanner(kGood, kMediumRectangle, Corner::BottomLeft));
  frames(1);
  const ScreenRect& t = rt.find("HouseAds/BannerTopRight")->get<UiRect>()->screenRect();
  // The 320x50 banner becomes 480x75 at 1.5 pixels per unit. y counts up from the bottom edge, so
  // the top banner starts at 720 - 75 = 645.
  EXPECT_EQ(t, (ScreenRect{1280 - 480, 720 - 75, 480, 75}));
  const ScreenRect& r = rt.find("HouseAds/BannerBottomLeft")->get<UiRect>()->screenRect();
  EXPECT_EQ(r, (ScreenRect{0, 0, 450, 375}));
  EXPECT_EQ(text("HouseAds/BannerTopRight/Title"), LocalAds::promotionFor(*top).title);
}

TEST_F(HouseAdViewTest, TheInterstitialCloseButtonClosesItWhenClickedByPath) {
  auto ad = loaded(ads->createInterstitial(kGood));
  ad->show();
  ads->heldFrame(1.0 / 60);
  SceneObject* close = rt.find("HouseAds/Interstitial/Close");
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(text("HouseAds/Interstitial/Title"), LocalAds::promotionFor(*ad).title);
  EXPECT_TRUE(ui->click(*close));
  EXPECT_FALSE(ads->holdingGame());
  frames(1);
  EXPECT_THAT(journal, ::testing::ElementsAre("opening", "closed"));
  // find() skips inactive objects, so null here means the panel is switched off, not that it was
  // destroyed.
  EXPECT_EQ(rt.find("HouseAds/Interstitial"), nullptr) << "hidden once closed";
}

TEST_F(HouseAdViewTest, TheRewardedCountdownShowsSecondsLeftThenTheReward) {
  auto ad = loaded(ads->createRewarded(kGood));
  ad->show();
  // The text rounds up: 2 - 0.25 = 1.75 s left reads as 2, and four steps later 0.75 s reads as 1.
  // Steps of 0.25 stay under the third of a second at which a held frame is clamped.
  ads->heldFrame(0.25);
  EXPECT_EQ(text("HouseAds/Rewarded/Countdown"), "Reward in 2");
  for (int i = 0; i < 4; ++i) ads->heldFrame(0.25);
  EXPECT_EQ(text("HouseAds/Rewarded/Countdown"), "Reward in 1");
  for (int i = 0; i < 4; ++i) ads->heldFrame(0.25);
  EXPECT_EQ(text("HouseAds/Rewarded/Countdown"), "Reward granted");
  EXPECT_TRUE(ui->click(*rt.find("HouseAds/Rewarded/Close")));
  frames(1);
  EXPECT_THAT(journal, ::testing::ElementsAre("opening", "reward", "closed"));
}

TEST_F(HouseAdViewTest, TheFullScreenAdTakesPressesMeantForTheGame) {
  SceneObject& game = rt.create("Game");
  game.add<Canvas>();
  SceneObject& play = rt.create("Play", &game);
  play.add<UiRect>().fillParent();
  play.add<Image>();
  play.add<Button>();
  // Shows that the button does get the press before the ad is up, so the null below is due to the
  // ad.
  EXPECT_EQ(ui->pressTargetAt(100, 100), &play);
  auto ad = loaded(ads->createInterstitial(kGood));
  ad->show();
  // A step of zero seconds brings the ad's widgets up without moving its time.
  ads->heldFrame(0);
  EXPECT_EQ(ui->pressTargetAt(100, 100), nullptr) << "the ad's backdrop swallows it";
  SceneObject* close = rt.find("HouseAds/Interstitial/Close");
  // No runtime frame has run since the ad was shown, so the layout is asked for here before the
  // button's rectangle is read.
  ui->layout();
  const ScreenRect& r = close->get<UiRect>()->screenRect();
  EXPECT_EQ(ui->pressTargetAt(r.centerX(), r.centerY()), close);
}

// While a full-screen ad holds the game, keys go to the ad alone: the back
// key and Enter press nothing of the screen underneath (Enter is the
// interstitial's close button); once it is closed they work again.
TEST_F(HouseAdViewTest, KeysUnderAFullScreenAdPressNothingUnderneath) {
  std::vector<std::string> pressed;
  SceneObject& game = rt.create("Game");
  Canvas& canvas = game.add<Canvas>();
  auto button = [&](const char* name, Vec2 anchor) -> Button& {
    SceneObject& o = rt.create(name, &game);
    o.add<UiRect>().place(anchor, {0, 0}, {200, 80});
    o.add<Image>();
    Button& b = o.add<Button>();
    // The listener outlives this call, so name is captured by value; it points to a string
    // literal.
    b.addListener([&pressed, name] { pressed.push_back(name); });
    return b;
  };
  canvas.backButton = &button("Back", {0.1f, 0.5f});
  canvas.defaultButton = &button("Play", {0.9f, 0.5f});
  // Press and release get a frame each, so the next use of the same key counts as a new press. The
  // flag picks the held frame that runs while an ad is up, or a normal one.
  auto keyFrame = [&](Key k, bool held) {
    rt.input().injectKey(k, true);
    held ? rt.heldFrame(1.0 / 60) : rt.frame(1.0 / 60);
    rt.input().injectKey(k, false);
    held ? rt.heldFrame(1.0 / 60) : rt.frame(1.0 / 60);
  };

  for (const AdKind kind : {AdKind::Interstitial, AdKind::Rewarded}) {
    SCOPED_TRACE(kindName(kind));
    std::shared_ptr<Ad> ad;
    if (kind == AdKind::Interstitial) {
      auto a = loaded(ads->createInterstitial(kGood));
      a->show();
      ad = a;
    } else {
      auto a = loaded(ads->createRewarded(kGood));
      a->show();
      ad = a;
    }
    ASSERT_TRUE(ads->holdingGame());
    keyFrame(Key::Escape, true);
    EXPECT_TRUE(ads->holdingGame()) << "the back key does not close the ad";
    keyFrame(Key::Enter, true);
    EXPECT_THAT(pressed, ::testing::IsEmpty());
    EXPECT_EQ(ads->holdingGame(), kind == AdKind::Rewarded) << "Enter closes an interstitial only";
    // The four held frames add up to about 0.07 s of the 2 s countdown, so Enter left the rewarded
    // ad open and it is closed by hand.
    if (ads->holdingGame()) ads->closeAdOnScreen();
    frames(1);
    keyFrame(Key::Enter, false);
    keyFrame(Key::Escape, false);
    // Enter reaches the canvas's default button and Escape its back button, in the order the keys
    // were sent.
    EXPECT_THAT(pressed, ::testing::ElementsAre("Play", "Back"));
    pressed.clear();
  }
}

// Without a pointer (a gamepad) Enter is the way out of a reward video too,
// but only once the reward is granted: a stray press gives up nothing.
TEST_F(HouseAdViewTest, EnterClosesARewardVideoOnlyOnceTheRewardIsGranted) {
  auto ad = loaded(ads->createRewarded(kGood));
  ad->show();
  auto enter = [&] {
    rt.input().injectKey(Key::Enter, true);
    rt.heldFrame(0.25);
    rt.input().injectKey(Key::Enter, false);
    rt.heldFrame(0.25);
  };
  // Two held frames of 0.25 s leave 1.5 s, which still reads as 2.
  enter();
  EXPECT_TRUE(ads->holdingGame());
  EXPECT_EQ(text("HouseAds/Rewarded/Countdown"), "Reward in 2");
  // Six more steps bring the total to exactly 2 s; 0.25 has an exact binary form, so no rounding
  // leaves a remainder.
  for (int i = 0; i < 6; ++i) rt.heldFrame(0.25);
  EXPECT_EQ(text("HouseAds/Rewarded/Countdown"), "Reward granted");
  enter();
  EXPECT_FALSE(ads->holdingGame());
  frames(1);
  EXPECT_THAT(journal, ::testing::ElementsAre("opening", "reward", "closed"));
}

}  // namespace
}  // namespace ih::ads
