// The local ads SDK through the real frame loop: latency, fill, unit
// identifiers, main-thread notifications, holding the game, rewards, banners.
#include <gmock/gmock.h>

#include "platform/ads/local_ads.hpp"
#include "support/runtime_fixture.hpp"

namespace ih::ads {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs LocalAds inside the runtime's frame loop and checks when and in what order its answers
// arrive. An ad is created, watched by the Journal, loaded, and then given enough frames for the
// latency to pass. Showing a full-screen ad makes the SDK hold the game, after which the tests
// step it with heldFrame until it is closed. Requests take effect at once on the ad's state, but
// the notifications are read after a later normal or held frame. Banners are checked apart from
// this, first as plain geometry and then as scene objects.
const std::string kGood = "ih-ads-1234567890123456/1234567890";

struct UnitCase {
  const char* name;
  std::string unit;
  bool good;
};
// The good unit is the prefix "ih-ads-", sixteen digits, a slash and ten digits. Apart from the
// empty text, each bad case differs from it in a single place, so a failure points to the part
// that is checked wrongly.
class UnitForm : public ::testing::TestWithParam<UnitCase> {};
TEST_P(UnitForm, IsCheckedExactly) { EXPECT_EQ(isWellFormedUnit(GetParam().unit), GetParam().good); }
// gtest builds test names from the last argument; they must be unique and hold only letters,
// digits and underscores, which the name field has to respect.
INSTANTIATE_TEST_SUITE_P(
    Units, UnitForm,
    ::testing::Values(UnitCase{"Good", kGood, true}, UnitCase{"Empty", "", false},
                      UnitCase{"OtherPrefix", "xx-ads-1234567890123456/1234567890", false},
                      UnitCase{"FifteenDigits", "ih-ads-123456789012345/1234567890", false},
                      UnitCase{"SeventeenDigits", "ih-ads-12345678901234567/1234567890", false},
                      UnitCase{"NoSlash", "ih-ads-1234567890123456-1234567890", false},
                      UnitCase{"ElevenDigitUnit", "ih-ads-1234567890123456/12345678901", false},
                      UnitCase{"LetterInside", "ih-ads-12345678901234a6/1234567890", false},
                      UnitCase{"TrailingSpace", "ih-ads-1234567890123456/1234567890 ", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Records every notification of the ads it watches, in order.
struct Journal {
  std::vector<std::string> lines;
  // The callbacks capture the Journal's address, so it must stay in place while a watched ad can
  // still notify. The "#1 " prefix is copied into each callback and tells the ads apart by id.
  void watch(Ad& ad) {
    std::string n = "#" + std::to_string(ad.id()) + " ";
    ad.onLoaded = [this, n] { lines.push_back(n + "loaded"); };
    ad.onFailedToLoad = [this, n](const AdError& e) { lines.push_back(n + "failedToLoad " + e.message); };
    ad.onOpening = [this, n] { lines.push_back(n + "opening"); };
    ad.onClosed = [this, n] { lines.push_back(n + "closed"); };
    ad.onFailedToShow = [this, n](const AdError& e) { lines.push_back(n + "failedToShow " + e.message); };
    ad.onEarnedReward = [this, n](const Reward&) { lines.push_back(n + "reward"); };
  }
};

class LocalAdsTest : public ih::testing::RuntimeTest {
 protected:
  // The values the timings below are worked out from: an answer after half a second and a reward
  // after three.
  AdSettings settings() {
    AdSettings s;
    s.latency = 0.5f;
    s.fillRate = 1.0f;
    s.rewardSeconds = 3.0f;
    s.adapters = {{"HouseAds", true}, {"Partner", false}};
    return s;
  }
  std::unique_ptr<LocalAds> ads;
  Journal journal;

  void SetUp() override { use(settings()); }
  void TearDown() override {
    if (ads) rt.removeSystem(ads.get());
  }
  // Replaces the SDK set up before, if there is one. The old system leaves the runtime before it
  // is freed, because the runtime holds only a raw pointer to it. A new SDK also starts its ad ids
  // and its fill pattern afresh.
  void use(const AdSettings& s) {
    if (ads) rt.removeSystem(ads.get());
    ads.reset();
    ads = std::make_unique<LocalAds>(s);
    rt.addSystem(ads.get());
    loadNow("S", [](Runtime&) {});
  }
  // Loads an interstitial and runs frames until it has loaded.
  std::shared_ptr<InterstitialAd> loadedInterstitial() {
    auto ad = ads->createInterstitial(kGood);
    journal.watch(*ad);
    ad->load({});
    frames(40);
    EXPECT_TRUE(ad->loaded());
    return ad;
  }
};

TEST_F(LocalAdsTest, LoadsAnswerAfterTheLatencyInUnscaledTimeOnTheFrameLoop) {
  rt.time().timeScale = 0;  // a paused game still gets its ads
  auto ad = ads->createInterstitial(kGood);
  journal.watch(*ad);
  ad->load({});
  EXPECT_THAT(journal.lines, IsEmpty()) << "never inside the call";
  frames(29, 1.0 / 60);  // 0.483 s
  EXPECT_THAT(journal.lines, IsEmpty());
  // Makes 31 frames, or 0.517 s. Thirty would land on the half second itself, where rounding
  // decides the outcome.
  frames(2, 1.0 / 60);
  EXPECT_THAT(journal.lines, ElementsAre("#1 loaded"));
  EXPECT_TRUE(ad->loaded());
}

TEST_F(LocalAdsTest, ItRemembersOnlyTheLoadsInFlightHoweverManyAdsWereLoaded) {
  for (int i = 0; i < 300; ++i) {
    // Every third unit is malformed, so failed loads have to be forgotten as well as successful
    // ones.
    auto ad = ads->createInterstitial(i % 3 ? kGood : "bad unit");
    ad->load({});
    if (i % 5 == 0) ad->load({});  // asked again before the first answer
    // Holds for the malformed units too, since their failure is also answered on a later frame and
    // not inside load().
    EXPECT_GE(ads->loadsInFlight(), 1u);
    frames(40);
    ad->destroy();
  }
  EXPECT_EQ(ads->loadsInFlight(), 0u);
  // A load asked again before the answer still gets only the latest answer.
  auto ad = ads->createInterstitial(kGood);
  journal.watch(*ad);
  ad->load({});
  // Ten frames fall within the latency, so the second load() comes while the first is still
  // waiting.
  frames(10);
  ad->load({});
  frames(40);
  // One line, not two: the repeated request replaced the first. The id follows from the 300 ads
  // created in the loop.
  EXPECT_THAT(journal.lines, ElementsAre("#301 loaded"));
  EXPECT_EQ(ads->loadsInFlight(), 0u);
}

TEST_F(LocalAdsTest, AMalformedUnitFailsItsLoadOnTheNextFrame) {
  auto ad = ads->createBanner("ca-nope", kStandardBanner, Corner::TopLeft);
  journal.watch(*ad);
  ad->load({});
  // A single frame is far less than the latency, so a malformed unit is turned down without
  // waiting for it.
  frames(1);
  ASSERT_EQ(journal.lines.size(), 1u);
  EXPECT_THAT(journal.lines[0], ::testing::StartsWith("#1 failedToLoad Invalid ad unit identifier \"ca-nope\""));
  EXPECT_EQ(ad->state(), AdState::FailedToLoad);
}

struct FillCase {
  float rate;
  std::vector<bool> fills;
};
// LocalAdsTest is already a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class Fill : public LocalAdsTest, public ::testing::WithParamInterface<FillCase> {};
TEST_P(Fill, FollowsTheRateInARepeatablePattern) {
  AdSettings s = settings();
  s.fillRate = GetParam().rate;
  // Starts a new SDK with this rate, so the pattern is seen from its first request.
  use(s);
  std::vector<std::shared_ptr<InterstitialAd>> list;
  for (size_t i = 0; i < GetParam().fills.size(); ++i) {
    list.push_back(ads->createInterstitial(kGood));
    list.back()->load({});
  }
  frames(40);
  std::vector<bool> got;
  for (auto& a : list) got.push_back(a->loaded());
  EXPECT_EQ(got, GetParam().fills);
}
// Of four requests, 0.5 fills two and 0.75 fills three. Which of them fill is part of the
// expectation, so a random draw with the same average would fail here.
INSTANTIATE_TEST_SUITE_P(Rates, Fill,
                         ::testing::Values(FillCase{1.0f, {true, true, true, true}},
                                           FillCase{0.0f, {false, false, false, false}},
                                           FillCase{0.5f, {true, false, true, false}},
                                           FillCase{0.75f, {true, true, false, true}}));

TEST_F(LocalAdsTest, StartAnswersTheConfiguredAdaptersOnTheNextFrame) {
  AdapterStatusMap got;
  bool answered = false;
  // The callback writes to locals by reference, so it has to be answered before the test returns.
  ads->start([&](const AdapterStatusMap& m) {
    got = m;
    answered = true;
  });
  EXPECT_FALSE(answered);
  frames(1);
  ASSERT_TRUE(answered);
  ASSERT_EQ(got.size(), 2u);
  // The settings' true and false come back as Ready and NotReady.
  EXPECT_EQ(got["HouseAds"].state, AdapterState::Ready);
  EXPECT_EQ(got["Partner"].state, AdapterState::NotReady);
}

TEST_F(LocalAdsTest, AnInterstitialHoldsTheGameFromShowUntilItsCloseButton) {
  auto ad = loadedInterstitial();
  // Drops the "#1 loaded" line so that the lists below start at show().
  journal.lines.clear();
  ad->show();
  EXPECT_TRUE(ads->holdingGame()) << "at once, so the driver holds the next frame";
  // The pointer is used again after closing, which works because the panel is switched off and not
  // destroyed.
  SceneObject* panel = rt.findIncludingInactive("HouseAds/Interstitial");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->activeInHierarchy());
  EXPECT_NE(rt.find("HouseAds/Interstitial/Close"), nullptr);
  long long frameBefore = rt.time().frameCount;
  for (int i = 0; i < 30; ++i) ads->heldFrame(1.0 / 60);  // what the driver runs instead of frames
  // Stepping the SDK is not a game frame, so the game's frame count stands still while the ad is
  // up.
  EXPECT_EQ(rt.time().frameCount, frameBefore);
  EXPECT_THAT(journal.lines, ElementsAre("#1 opening"));
  ads->closeAdOnScreen();
  EXPECT_FALSE(ads->holdingGame());
  EXPECT_FALSE(panel->activeSelf());
  frames(1);
  EXPECT_THAT(journal.lines, ElementsAre("#1 opening", "#1 closed"));
  // An interstitial can be shown once; another show() is answered with an error instead of opening
  // it again.
  ad->show();  // used up
  frames(1);
  EXPECT_EQ(journal.lines.back(), "#1 failedToShow The ad has already been shown.");
}

TEST_F(LocalAdsTest, ShowingWhatHasNotLoadedFailsToShowAndHoldsNothing) {
  auto ad = ads->createRewarded(kGood);
  journal.watch(*ad);
  ad->load({});
  // Comes straight after load(), with the answer still half a second away.
  ad->show();
  EXPECT_FALSE(ads->holdingGame());
  // One frame delivers the refusal but is too short for the load to answer, hence the single line
  // expected.
  frames(1);
  EXPECT_THAT(journal.lines, ElementsAre("#1 failedToShow The ad has not loaded yet."));
}

TEST_F(LocalAdsTest, AnAdDestroyedWhileOnScreenStaysUntilClosed) {
  auto ad = loadedInterstitial();
  ad->show();
  ad->destroy();  // what the controller's next request does at once
  EXPECT_TRUE(ads->holdingGame());
  ads->closeAdOnScreen();
  frames(1);
  // The destroyed ad still reports its closing, so a caller waiting for that notification is not
  // left hanging.
  EXPECT_EQ(journal.lines.back(), "#1 closed");
  EXPECT_EQ(ad->state(), AdState::Destroyed);
}

TEST_F(LocalAdsTest, RewardedVideoGrantsItsRewardWhenTheCountdownRunsOut) {
  auto ad = ads->createRewarded(kGood);
  journal.watch(*ad);
  ad->load({});
  frames(40);
  ad->show();
  for (int i = 0; i < 29; ++i) ads->heldFrame(0.1);  // 2.9 s of 3
  EXPECT_NEAR(ads->rewardSecondsLeft(), 0.1f, 1e-3f);
  EXPECT_THAT(journal.lines, ElementsAre("#1 loaded", "#1 opening"));
  ads->heldFrame(0.1);
  // Thirty steps of 0.1 may add up to slightly less than 3, so one more makes sure the countdown
  // has ended. It also shows that the reward is granted once and not on each later step.
  ads->heldFrame(0.1);
  EXPECT_THAT(journal.lines, ElementsAre("#1 loaded", "#1 opening", "#1 reward"));
  EXPECT_TRUE(ads->holdingGame()) << "the player still closes it";
  ads->closeAdOnScreen();
  // The ad no longer holds the game, yet a held frame delivers "closed" just as a normal frame
  // does.
  ads->heldFrame(0.1);
  EXPECT_THAT(journal.lines, ElementsAre("#1 loaded", "#1 opening", "#1 reward", "#1 closed"));
}

TEST_F(LocalAdsTest, ClosingARewardedVideoEarlyGrantsNothing) {
  auto ad = ads->createRewarded(kGood);
  journal.watch(*ad);
  ad->load({});
  frames(40);
  ad->show();
  ads->heldFrame(2.9);  // clamped to a third of a second, like a frame
  // The clamped step leaves about 2.67 s; without the clamp only 0.1 s would remain.
  EXPECT_GT(ads->rewardSecondsLeft(), 2.0f);
  ads->closeAdOnScreen();
  frames(400);
  // No reward follows during the frames after closing, so closing ends the countdown as well.
  EXPECT_THAT(journal.lines, ElementsAre("#1 loaded", "#1 opening", "#1 closed"));
}

TEST_F(LocalAdsTest, OneFullScreenAdAtATime) {
  auto first = loadedInterstitial();
  auto second = loadedInterstitial();
  first->show();
  second->show();
  // Zero seconds are enough to deliver the refusal.
  ads->heldFrame(0);
  EXPECT_EQ(journal.lines.back(), "#2 failedToShow Another ad is on screen.");
  EXPECT_TRUE(second->loaded()) << "still usable later";
}

TEST_F(LocalAdsTest, RewardedInterstitialArrivesLoadedOrWithAnError) {
  std::shared_ptr<RewardedInterstitialAd> got;
  std::optional<AdError> error;
  // The callback gets either an ad or an error, and the ad arrives already loaded, so there is no
  // load() call of its own.
  ads->loadRewardedInterstitial(kGood, {}, [&](auto ad, auto e) {
    got = ad;
    error = e;
  });
  frames(40);
  ASSERT_TRUE(got);
  EXPECT_FALSE(error);
  EXPECT_TRUE(got->loaded());
  journal.watch(*got);
  bool rewarded = false;
  got->show([&](const Reward&) { rewarded = true; });
  // Four seconds of steps pass the three-second countdown with room to spare.
  for (int i = 0; i < 40; ++i) ads->heldFrame(0.1);
  EXPECT_TRUE(rewarded);
  // This kind of ad uses the same panel as a rewarded video, and the panel stays up after the
  // reward until it is closed.
  EXPECT_TRUE(rt.findIncludingInactive("HouseAds/Rewarded")->activeSelf());

  got.reset();
  // The first ad is still on screen at this point, which does not keep a new load from being
  // answered.
  ads->loadRewardedInterstitial("bad", {}, [&](auto ad, auto e) {
    got = ad;
    error = e;
  });
  frames(1);
  EXPECT_FALSE(got);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, AdErrorCode::InvalidRequest);
}

// ---- banners -------------------------------------------------------------------------

struct PlaceCase {
  const char* name;
  BannerSize size;
  Corner corner;
  PixelRect expected;  // on a 1280x720 screen at twice the base density
};
class BannerPlace : public ::testing::TestWithParam<PlaceCase> {};
TEST_P(BannerPlace, SitsAtItsCornerAtItsSizeInDensityIndependentPixels) {
  // Not registered with the runtime and the banner never loaded: bannerRect is static and works
  // from the banner's size and corner and the given screen.
  LocalAds sdk{AdSettings{}};
  auto b = sdk.createBanner(kGood, GetParam().size, GetParam().corner);
  Screen screen;
  screen.width = 1280;
  screen.height = 720;
  // 320 / 160 gives two pixels per unit, so 320x50 becomes 640x100. At the top right that puts x
  // at 1280 - 640 = 640 and y at 720 - 100 = 620, with y counted from the bottom.
  screen.dpi = 320;
  PixelRect r = LocalAds::bannerRect(*b, screen);
  const PixelRect& e = GetParam().expected;
  EXPECT_FLOAT_EQ(r.x, e.x);
  EXPECT_FLOAT_EQ(r.y, e.y);
  EXPECT_FLOAT_EQ(r.width, e.width);
  EXPECT_FLOAT_EQ(r.height, e.height);
}
INSTANTIATE_TEST_SUITE_P(
    Corners, BannerPlace,
    ::testing::Values(PlaceCase{"TopRight", kStandardBanner, Corner::TopRight, {640, 620, 640, 100}},
                      PlaceCase{"TopLeft", kStandardBanner, Corner::TopLeft, {0, 620, 640, 100}},
                      PlaceCase{"BottomLeftRectangle", kMediumRectangle, Corner::BottomLeft, {0, 0, 600, 500}},
                      PlaceCase{"BottomRight", kStandardBanner, Corner::BottomRight, {640, 0, 640, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalAdsTest, LoadedBannersAreDisplayedUnlessHiddenAndTheirCornerObjectFollows) {
  auto top = ads->createBanner(kGood, kStandardBanner, Corner::TopRight);
  auto rect = ads->createBanner(kGood, kMediumRectangle, Corner::BottomLeft);
  top->load({});
  rect->load({});
  rect->hide();  // before it arrives
  frames(40);
  auto shown = ads->displayedBanners();
  // Only the top banner counts as displayed; the other has loaded too but stays hidden as asked.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], top);
  EXPECT_TRUE(rt.findIncludingInactive("HouseAds/BannerTopRight")->activeSelf());
  EXPECT_FALSE(rt.findIncludingInactive("HouseAds/BannerBottomLeft")->activeSelf());
  // Showing the hidden banner needs no new load, because the one requested above was kept.
  rect->show();
  top->destroy();
  // The corner objects are switched on and off by the frame loop, so they follow show() and
  // destroy() after a frame.
  frames(1);
  EXPECT_THAT(ads->displayedBanners(), ElementsAre(rect));
  EXPECT_FALSE(rt.findIncludingInactive("HouseAds/BannerTopRight")->activeSelf());
  EXPECT_TRUE(rt.findIncludingInactive("HouseAds/BannerBottomLeft")->activeSelf());
}

TEST_F(LocalAdsTest, TheHouseAdObjectsSurviveSceneLoads) {
  frames(1);
  rt.registerScene("Next", [](Runtime&, Scene&) { return true; });
  rt.loadScene("Next");
  frames(2);
  // No ad is on screen, so the button is inactive and plain find() would miss it even though it
  // survived.
  EXPECT_NE(rt.findIncludingInactive("HouseAds/Interstitial/Close"), nullptr);
}

}  // namespace
}  // namespace ih::ads
