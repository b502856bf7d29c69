// The ad controller against a scripted SDK, through the real frame loop.
#include <gmock/gmock.h>

#include "ad_fixture.hpp"
#include "platform/core/log.hpp"

namespace ih {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::AdControllerTest;
using testing::kBannerUnit;
using testing::kInterstitialUnit;
using testing::kRectUnit;
using testing::kRewardedUnit;

// Drives VarnelController through the runtime's frames while a scripted SDK writes down its calls
// as text and lets the test answer loads, shows and rewards by hand. Most tests load a scene with
// the controller, run a frame, clear the recorded calls, act, and then compare the call list or
// the notification counts. Each request puts a new ad in the controller's field, so a test copies
// the pointer first when it needs the old ad's id later. The parts follow the controller's
// features: single instance, banners, interstitial, notifications, rewarded ads and the names that
// scene files use.
class Recorder : public Behaviour {
 public:
  IH_COMPONENT(Recorder)
  int created = 0;
  void onCreate() override { ++created; }
};

// ---- single instance and start-up ------------------------------------------------

TEST_F(AdControllerTest, FirstControllerBecomesTheInstanceAndSurvivesSceneLoads) {
  Recorder* after = nullptr;
  VarnelController* first = nullptr;
  // The creation order matters: the recorder has to be the root right after the controller,
  // because that is the one a loop over the roots would miss if the controller left the list
  // during the loop.
  loadNow("Boot", [&](Runtime& r) {
    first = &r.create("Ads").add<VarnelController>();
    after = &r.create("After").add<Recorder>();  // a root that follows the controller
  });
  frames(1);
  EXPECT_EQ(VarnelController::Instance.get(), first);
  EXPECT_EQ(after->created, 1) << "moving the controller out of the scene must not skip the next root";
  // The new scene is empty, so a controller found after the load can only be the one from "Boot".
  rt.registerScene("Menu", [](Runtime&, Scene&) { return true; });
  rt.loadScene("Menu");
  frames(2);
  EXPECT_EQ(rt.activeSceneName(), "Menu");
  EXPECT_EQ(VarnelController::Instance.get(), first);
  EXPECT_EQ(rt.findAll<VarnelController>().size(), 1u);
}

TEST_F(AdControllerTest, SecondControllerRemovesItselfAndTheBannersStayAsTheyWere) {
  VarnelController* first = loadControllerScene("Boot");
  frames(1);
  first->RequestBannerAd();
  first->RequestBannerAd1();
  first->RequestRectangleBannerAd();
  // Copies of the three pointers, to prove later that the fields still hold the same banner
  // objects and not equal looking new ones.
  auto top = first->bannerView, left = first->bannerView1, rect = first->bannerRectView;
  // Loading one banner puts it on screen, which gives the second controller a visible state that
  // it could disturb.
  sdk.succeedLoad(top->id());
  // From here on the list holds only what happens during the second controller's short life.
  sdk.clearCalls();

  rt.registerScene("Menu", [](Runtime& r, Scene&) {
    r.create("Ads").add<VarnelController>();
    return true;
  });
  rt.loadScene("Menu");
  // Leaves time for the scene change and for the removal of the extra controller before they are
  // checked.
  frames(3);

  std::vector<VarnelController*> all = rt.findAll<VarnelController>(true);
  // Must hold before the first element is read.
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], first);
  EXPECT_EQ(VarnelController::Instance.get(), first);
  EXPECT_EQ(first->bannerView, top);
  EXPECT_EQ(first->bannerView1, left);
  EXPECT_EQ(first->bannerRectView, rect);
  EXPECT_TRUE(top->displayed());
  EXPECT_THAT(sdk.calls(), IsEmpty()) << "the removed copy must not start the SDK or touch any ad";
}

// Instance can be tested after its controller is gone: it then reads as false instead of pointing
// at a dead object. The frame after destroy lets the removal take effect.
TEST_F(AdControllerTest, InstanceReadsAbsentOnceTheControllerIsDestroyed) {
  VarnelController* c = loadControllerScene("Boot");
  frames(1);
  rt.destroy(c->object());
  frames(1);
  EXPECT_FALSE(VarnelController::Instance);
}

TEST_F(AdControllerTest, StartUpConfiguresAndStartsTheSdkAndRequestsNoAd) {
  loadControllerScene("Boot");
  frames(1);
  // The list is compared whole and in order, so both settings have to come before "start", and a
  // create or load call during start-up would fail the test.
  EXPECT_THAT(sdk.calls(),
              ElementsAre("setIosPauseOnBackground true", "setRequestConfiguration -1 SIMULATOR,device-7", "start"));
}

TEST_F(AdControllerTest, AdapterLinesOnlyForReadyAndNotReadyStates) {
  loadControllerScene("Boot");
  frames(1);
  LogCapture log;
  // The third adapter has a state made by a cast from 2, which must produce no line. The "timeout"
  // description of the second one does not appear in its line either.
  sdk.finishStart({{"HouseAds", {ads::AdapterState::Ready, ""}},
                   {"Partner Net", {ads::AdapterState::NotReady, "timeout"}},
                   {"Odd", {static_cast<ads::AdapterState>(2), ""}}});
  EXPECT_THAT(log.texts(), ElementsAre("Adapter: HouseAds is initialized.", "Adapter: Partner Net not ready."));
}

// ---- banners ---------------------------------------------------------------------

struct BannerCase {
  const char* name;
  // Pointers to members let one test body call the request method and read the field of three
  // different banners.
  void (VarnelController::*request)();
  std::shared_ptr<ads::BannerAd> VarnelController::*field;
  const char* create;  // the expected create line, after "createBanner #N "
  // True for the rectangle, whose request ends with an extra hide call.
  bool hiddenAfterRequest;
};

// The fixture is already a test class, so the parameter comes in through WithParamInterface.
// TestWithParam would add a second test base class.
class BannerRequests : public AdControllerTest, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(BannerRequests, EachRequestDestroysTheOldBannerThenCreatesAndLoadsAFreshOne) {
  const BannerCase& c = GetParam();
  VarnelController* ctl = loadControllerScene("Boot");
  frames(1);
  sdk.clearCalls();
  (ctl->*c.request)();
  // This copy shares ownership, so the first banner can still be asked for its id and state after
  // the second request has replaced it in the field.
  auto first = ctl->*c.field;
  ASSERT_TRUE(first);
  (ctl->*c.request)();
  auto second = ctl->*c.field;
  ASSERT_NE(first, second);
  // Two requests give five calls for a small banner: create, load, destroy, create, load. The
  // rectangle gives seven, with a hide after each load. The destroy of the first banner stands
  // before the second create, so the two never exist side by side.
  std::vector<std::string> expected{"createBanner " + id(first) + " " + c.create, "load " + id(first) + " keywords=army trucks"};
  if (c.hiddenAfterRequest) expected.push_back("hide " + id(first));
  expected.push_back("destroy " + id(first));
  expected.push_back("createBanner " + id(second) + " " + c.create);
  expected.push_back("load " + id(second) + " keywords=army trucks");
  if (c.hiddenAfterRequest) expected.push_back("hide " + id(second));
  EXPECT_EQ(sdk.calls(), expected);
  EXPECT_EQ(first->state(), ads::AdState::Destroyed);
}

INSTANTIATE_TEST_SUITE_P(
    Banners, BannerRequests,
    ::testing::Values(
        BannerCase{"TopRight", &VarnelController::RequestBannerAd, &VarnelController::bannerView,
                   "ih-ads-1111111111111111/1000000001 320x50 TopRight", false},
        BannerCase{"TopLeft", &VarnelController::RequestBannerAd1, &VarnelController::bannerView1,
                   "ih-ads-1111111111111111/1000000001 320x50 TopLeft", false},
        BannerCase{"Rectangle", &VarnelController::RequestRectangleBannerAd, &VarnelController::bannerRectView,
                   "ih-ads-1111111111111111/1000000002 300x250 BottomLeft", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdControllerTest, RectangleLoadedAfterTheCallStaysHiddenUntilBannerRectShow) {
  VarnelController* ctl = loadControllerScene("Boot");
  frames(1);
  ctl->RequestRectangleBannerAd();
  auto rect = ctl->bannerRectView;
  // The load answer comes some frames after the hide call, so the banner has to remember that it
  // was hidden while it was still loading.
  frames(5);
  sdk.succeedLoad(rect->id());
  EXPECT_TRUE(rect->loaded());
  EXPECT_FALSE(rect->displayed());
  ctl->BannerRectShow();
  EXPECT_TRUE(rect->displayed());
  ctl->BannerRectHide();
  EXPECT_FALSE(rect->displayed());
}

TEST_F(AdControllerTest, SmallBannersAreDisplayedAsSoonAsTheyLoad) {
  VarnelController* ctl = loadControllerScene("Boot");
  frames(1);
  ctl->RequestBannerAd();
  ctl->RequestBannerAd1();
  sdk.succeedLoad(ctl->bannerView->id());
  // One banner loads and the other fails, so each notification is expected once and a mix-up
  // between the two would show.
  sdk.failLoad(ctl->bannerView1->id());
  EXPECT_TRUE(ctl->bannerView->displayed());
  EXPECT_FALSE(ctl->bannerView1->displayed());
  EXPECT_EQ(seen("loaded"), 1);
  EXPECT_EQ(seen("failedToLoad"), 1);
  EXPECT_EQ(sdk.count(ads::AdKind::Banner), 2) << "a failed banner is not requested again";
}

// All five operations have to accept empty banner fields, as a scene may call them before any
// request was made.
TEST_F(AdControllerTest, ShowingHidingAndDestroyingBannersThatDoNotExistDoesNothing) {
  VarnelController* ctl = loadControllerScene("Boot");
  frames(1);
  sdk.clearCalls();
  ctl->BannerRectShow();
  ctl->BannerRectHide();
  ctl->ShowBanners();
  ctl->HideBanners();
  ctl->DestroyBannerAd();
  EXPECT_THAT(sdk.calls(), IsEmpty());
}

TEST_F(AdControllerTest, HideAndShowBannersActOnTopRightThenTopLeft) {
  VarnelController* ctl = loadControllerScene("Boot");
  frames(1);
  ctl->RequestBannerAd();
  ctl->RequestBannerAd1();
  sdk.clearCalls();
  ctl->HideBanners();
  ctl->ShowBanners();
  ctl->DestroyBannerAd();
  // The ids can be read after DestroyBannerAd because the controller keeps its pointer to the
  // destroyed banner. The expected list has no destroy for the top left banner, which that call
  // leaves alone.
  std::string r = id(ctl->bannerView), l = id(ctl->bannerView1);
  EXPECT_THAT(sdk.calls(), ElementsAre("hide " + r, "hide " + l, "show " + r, "show " + l, "destroy " + r));
}

// ---- Initialize and the interstitial ------------------------------------------------

TEST_F(AdControllerTest, InitializeRequestsInterstitialRewardedThenRectangleAndReplacesThemEachTime) {
  VarnelController* ctl = loadControllerScene("Boot");
  frames(1);
  sdk.clearCalls();
  // On the first call there is nothing to replace, so the list has seven entries and no destroy.
  ctl->Initialize();
  auto i1 = ctl->interstitialAd;
  auto r1 = ctl->rewardedAd;
  auto b1 = ctl->bannerRectView;
  const std::string kw = " keywords=army trucks";
  EXPECT_THAT(sdk.calls(), ElementsAre("createInterstitial " + id(i1) + " " + kInterstitialUnit, "load " + id(i1) + kw,
                                       "createRewarded " + id(r1) + " " + kRewardedUnit, "load " + id(r1) + kw,
                                       "createBanner " + id(b1) + " " + kRectUnit + " 300x250 BottomLeft",
                                       "load " + id(b1) + kw, "hide " + id(b1)));
  // The second call gives nine entries: the same seven for the new ads, plus a destroy for the old
  // interstitial and one for the old rectangle, each just before its successor is created.
  sdk.clearCalls();
  ctl->Initialize();
  auto i2 = ctl->interstitialAd;
  auto r2 = ctl->rewardedAd;
  auto b2 = ctl->bannerRectView;
  EXPECT_THAT(sdk.calls(), ElementsAre("destroy " + id(i1), "createInterstitial " + id(i2) + " " + kInterstitialUnit,
                                       "load " + id(i2) + kw, "createRewarded " + id(r2) + " " + kRewardedUnit,
                                       "load " + id(r2) + kw, "destroy " + id(b1),
                                       "createBanner " + id(b2) + " " + kRectUnit + " 300x250 BottomLeft",
                                       "load " + id(b2) + kw, "hide " + id(b2)))
      << "the old rewarded ad is dropped, never destroyed";
  EXPECT_FALSE(b2->displayed());
}

TEST_F(AdControllerTest, NothingIsLoadedBeforeTheFirstInitialize) {
  VarnelController* ctl = loadControllerScene("Boot");
  frames(1);
  EXPECT_FALSE(ctl->IsInterstitialAdLoaded());
  EXPECT_FALSE(ctl->IsRewardVideoAvailable());
  EXPECT_FALSE(ctl->IsRewardedInterstitialAdLoaded());
  sdk.clearCalls();
  // With no ad to show, the call still leaves one loading, which is why one interstitial is
  // counted and no recorded call starts with "show".
  ctl->ShowInterstitialAd();  // still requests the next one
  EXPECT_EQ(sdk.count(ads::AdKind::Interstitial), 1);
  EXPECT_THAT(sdk.calls(), ::testing::Not(::testing::Contains(::testing::StartsWith("show"))));
}

TEST_F(AdControllerTest, InterstitialIsShownOnlyOnceLoadedAndIsAlwaysRequestedAgain) {
  VarnelController* ctl = loadControllerScene("Boot");
  frames(1);
  ctl->Initialize();
  // Each pointer is saved before the next show call, which destroys that ad and puts a new one in
  // the field.
  auto loading = ctl->interstitialAd;
  sdk.clearCalls();
  ctl->ShowInterstitialAd();  // right after the screen start: not loaded yet
  auto next = ctl->interstitialAd;
  // The ad had not loaded, so it is thrown away without a show and its replacement starts loading.
  EXPECT_THAT(sdk.calls(), ElementsAre("destroy " + id(loading), "createInterstitial " + id(next) + " " + kInterstitialUnit,
                                       "load " + id(next) + " keywords=army trucks"));

  sdk.succeedLoad(next->id());
  EXPECT_TRUE(ctl->IsInterstitialAdLoaded());
  sdk.clearCalls();
  ctl->ShowInterstitialAd();
  auto third = ctl->interstitialAd;
  ctl->ShowInterstitialAd();  // finds a loading ad: shows nothing
  auto fourth = ctl->interstitialAd;
  // Two show calls give seven entries. The first call shows the loaded ad, then destroys, creates
  // and loads. The second finds an ad that is still loading and gives the same last three without
  // a show.
  EXPECT_THAT(sdk.calls(),
              ElementsAre("show " + id(next), "destroy " + id(next), "createInterstitial " + id(third) + " " + kInterstitialUnit,
                          "load " + id(third) + " keywords=army trucks", "destroy " + id(third),
                          "createInterstitial " + id(fourth) + " " + kInterstitialUnit,
                          "load " + id(fourth) + " keywords=army trucks"));
  EXPECT_FALSE(ctl->IsInterstitialAdLoaded());
}

TEST_F(AdControllerTest, DestroyInterstitialAdDestroysTheCurrentOneOnly) {
  VarnelController* ctl = loadControllerScene("Boot");
  frames(1);
  ctl->DestroyInterstitialAd();  // none yet: nothing
  // The start-up calls are still in the list, so it is searched for a destroy instead of being
  // expected empty.
  EXPECT_THAT(sdk.calls(), ::testing::Not(::testing::Contains(::testing::StartsWith("destroy"))));
  ctl->RequestAndLoadInterstitialAd();
  sdk.succeedLoad(ctl->interstitialAd->id());
  ctl->DestroyInterstitialAd();
  // The field keeps the destroyed ad, so a pointer that is set does not mean a usable ad.
  // IsInterstitialAdLoaded has to answer no for it.
  EXPECT_EQ(ctl->interstitialAd->state(), ads::AdState::Destroyed);
  EXPECT_FALSE(ctl->IsInterstitialAdLoaded());
}

// ---- notifications ------------------------------------------------------------------

struct PassOnCase {
  const char* name;
  ads::AdKind kind;
  // The SDK event to play, given the scripted SDK and the id of the ad it happens to.
  void (*raise)(ads::ScriptedAds&, int id);
  const char* notification;  // "" when none is raised
};

// Lambdas without captures convert to plain function pointers. Naming them keeps the rows of the
// table below short.
void (*const kLoaded)(ads::ScriptedAds&, int) = [](ads::ScriptedAds& s, int i) { s.succeedLoad(i); };
void (*const kFailed)(ads::ScriptedAds&, int) = [](ads::ScriptedAds& s, int i) { s.failLoad(i); };
void (*const kOpen)(ads::ScriptedAds&, int) = [](ads::ScriptedAds& s, int i) { s.open(i); };
void (*const kClose)(ads::ScriptedAds&, int) = [](ads::ScriptedAds& s, int i) { s.close(i); };
void (*const kFailShow)(ads::ScriptedAds&, int) = [](ads::ScriptedAds& s, int i) { s.failShow(i); };
void (*const kReward)(ads::ScriptedAds&, int) = [](ads::ScriptedAds& s, int i) { s.earnReward(i); };

class PassOn : public AdControllerTest, public ::testing::WithParamInterface<PassOnCase> {};

// No frame runs between the SDK event and the check, so a controller that queued its notifications
// for the next frame would fail.
TEST_P(PassOn, SdkNotificationsRaiseThePublicNotificationAtOnce) {
  const PassOnCase& c = GetParam();
  VarnelController* ctl = loadControllerScene("Boot");
  frames(1);
  ctl->Initialize();
  // Comes after Initialize on purpose: that call makes the rectangle banner, and the latest banner
  // should be the top right one.
  ctl->RequestBannerAd();
  c.raise(sdk, sdk.latest(c.kind)->id());
  // The whole map is compared, so an extra notification fails too. For a row with an empty name
  // the map must stay empty, as with an interstitial that fails to show.
  std::map<std::string, int> expected;
  if (*c.notification) expected[c.notification] = 1;
  EXPECT_EQ(counter->seen, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Notifications, PassOn,
    ::testing::Values(PassOnCase{"BannerLoaded", ads::AdKind::Banner, kLoaded, "loaded"},
                      PassOnCase{"BannerFailed", ads::AdKind::Banner, kFailed, "failedToLoad"},
                      PassOnCase{"BannerOpening", ads::AdKind::Banner, kOpen, "opening"},
                      PassOnCase{"BannerClosed", ads::AdKind::Banner, kClose, "closed"},
                      PassOnCase{"InterstitialLoaded", ads::AdKind::Interstitial, kLoaded, "loaded"},
                      PassOnCase{"InterstitialFailed", ads::AdKind::Interstitial, kFailed, "failedToLoad"},
                      PassOnCase{"InterstitialOpening", ads::AdKind::Interstitial, kOpen, "opening"},
                      PassOnCase{"InterstitialClosed", ads::AdKind::Interstitial, kClose, "closed"},
                      PassOnCase{"InterstitialFailShowIsNotPassedOn", ads::AdKind::Interstitial, kFailShow, ""},
                      PassOnCase{"RewardedLoaded", ads::AdKind::Rewarded, kLoaded, "loaded"},
                      PassOnCase{"RewardedFailed", ads::AdKind::Rewarded, kFailed, "failedToLoad"},
                      PassOnCase{"RewardedOpening", ads::AdKind::Rewarded, kOpen, "opening"},
                      PassOnCase{"RewardedFailShow", ads::AdKind::Rewarded, kFailShow, "failedToShow"},
                      PassOnCase{"RewardedClosed", ads::AdKind::Rewarded, kClose, "closed"},
                      PassOnCase{"RewardedReward", ads::AdKind::Rewarded, kReward, "earnedReward"}),
    [](const auto& info) { return std::string(info.param.name); });

// The calls are cleared after Initialize, so anything recorded later would be a new request made
// in answer to a failure or a close.
TEST_F(AdControllerTest, ClosingOrFailingNeverRequestsANewAd) {
  VarnelController* ctl = loadControllerScene("Boot");
  frames(1);
  ctl->Initialize();
  sdk.clearCalls();
  sdk.failLoad(ctl->interstitialAd->id());
  sdk.failLoad(ctl->rewardedAd->id());
  sdk.close(ctl->interstitialAd->id());
  sdk.failShow(ctl->rewardedAd->id());
  EXPECT_THAT(sdk.calls(), IsEmpty());
}

TEST_F(AdControllerTest, AnAdThatOutlivesTheControllerNotifiesNobody) {
  VarnelController* ctl = loadControllerScene("Boot");
  frames(1);
  ctl->Initialize();
  // Only the number is kept, because the SDK is addressed by id after the controller has gone.
  int rewarded = ctl->rewardedAd->id();
  rt.destroy(ctl->object());
  // The counter goes as well, so neither the controller nor the object that listens to it is left
  // when the ad reports.
  rt.destroy(counter->object());
  frames(1);
  sdk.succeedLoad(rewarded);  // must not reach a destroyed controller
  sdk.earnReward(rewarded);
  // Nothing can be read from destroyed objects, so getting here without a crash is the result.
  SUCCEED();
}

// ---- the rewarded ad ---------------------------------------------------------------

TEST_F(AdControllerTest, ShowRewardedAdShowsEvenUnloadedAndLeavesANewOneLoading) {
  VarnelController* ctl = loadControllerScene("Boot");
  frames(1);
  ctl->ShowRewardedAd();  // no ad yet: nothing shown, one requested
  ASSERT_TRUE(ctl->rewardedAd);
  auto shown = ctl->rewardedAd;
  sdk.clearCalls();
  // The ad has not loaded, and it is shown all the same, unlike an interstitial. The old ad is not
  // destroyed, so the list has a show, a create and a load.
  ctl->ShowRewardedAd();
  auto next = ctl->rewardedAd;
  EXPECT_THAT(sdk.calls(), ElementsAre("show " + id(shown), "createRewarded " + id(next) + " " + kRewardedUnit,
                                       "load " + id(next) + " keywords=army trucks"));
  // The controller's field already holds the next ad at this point. The events of the replaced one
  // must still be passed on, or the player would lose the reward.
  sdk.earnReward(shown->id());  // the reward of the ad on screen still arrives
  sdk.close(shown->id());
  EXPECT_EQ(seen("earnedReward"), 1);
  EXPECT_EQ(seen("closed"), 1);
}

TEST_F(AdControllerTest, RewardListenersHearTheRewardAfterTheBindingsUntilRemoved) {
  VarnelController* ctl = loadControllerScene("Boot");
  frames(1);
  ctl->Initialize();
  std::vector<std::string> heard;
  // Declared before the listener, which captures it by reference: the id is known only once
  // addRewardListener has returned, and the listener reads it later, when it runs.
  int first = 0;
  first = ctl->addRewardListener([&] {
    // Writes the count at the moment of the call. A value of 1 shows that the bound notification
    // was raised before the listeners.
    heard.push_back("first seen=" + std::to_string(seen("earnedReward")));
    ctl->removeRewardListener(first);  // removing itself while it runs
  });
  ctl->addRewardListener([&] { heard.push_back("second"); });
  ctl->ShowRewardedAd();
  auto shown = ctl->rewardedAd;
  // Replaces the current ad, so the rewards below come from one that the controller no longer
  // holds.
  ctl->ShowRewardedAd();
  sdk.earnReward(shown->id());
  sdk.earnReward(shown->id());
  // The first reward reaches both listeners and the second reward only the one that is left. A
  // list changed in the middle of the loop must not make the second listener miss its first turn.
  EXPECT_THAT(heard, ElementsAre("first seen=1", "second", "second"));
}

struct PendingCase {
  const char* name;
  bool adExists;
  // Answers given in this order after the video was requested with a callback.
  std::vector<std::string> steps;  // "earned", "failed"
  // The values that the callback receives, one for each time it runs. It stays empty when no
  // callback was registered.
  std::vector<bool> expected;
};

class PendingCallback : public AdControllerTest, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(PendingCallback, CompletesOnceWithYesOrNo) {
  const PendingCase& c = GetParam();
  VarnelController* ctl = loadControllerScene("Boot");
  frames(1);
  // Without this request the field is empty, and ShowRewardedAd then asks for an ad but does not
  // keep the callback.
  if (c.adExists) ctl->RequestAndLoadRewardedAd();
  std::vector<bool> got;
  ctl->ShowRewardedAd([&](bool earned) { got.push_back(earned); });
  // The flag is set exactly when there was an ad to show, so it equals adExists.
  EXPECT_EQ(ctl->triggerCompleteMethod, c.adExists);
  for (const std::string& s : c.steps) {
    // The handlers are called directly, as a scene binding would do, without an event from the
    // SDK.
    if (s == "earned") ctl->OnUserEarnedReward();
    if (s == "failed") ctl->OnAdFailedToLoad();
  }
  EXPECT_EQ(got, c.expected);
  // Both the flag and the stored function have to be cleared by the first answer. With "failed"
  // then "earned" the callback gets false once, and the second answer finds nothing to call.
  EXPECT_FALSE(ctl->triggerCompleteMethod);
  EXPECT_FALSE(ctl->OnCompleteMethod);
}

INSTANTIATE_TEST_SUITE_P(
    Rewarded, PendingCallback,
    ::testing::Values(PendingCase{"EarnedTwiceCallsOnceWithYes", true, {"earned", "earned"}, {true}},
                      PendingCase{"FailedCallsWithNo", true, {"failed"}, {false}},
                      PendingCase{"FirstAnswerWins", true, {"failed", "earned"}, {false}},
                      PendingCase{"NoAdRegistersNothing", false, {"earned", "failed"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both handlers may run when no video was requested, for example after a banner failed to load, so
// they must not call an empty function.
TEST_F(AdControllerTest, WithoutAPendingCallbackTheAnswersDoNothing) {
  VarnelController* ctl = loadControllerScene("Boot");
  frames(1);
  ctl->OnAdFailedToLoad();
  ctl->OnUserEarnedReward();
  EXPECT_FALSE(ctl->triggerCompleteMethod);
}

TEST_F(AdControllerTest, ALaterRegistrationReplacesAnUncompletedOne) {
  VarnelController* ctl = loadControllerScene("Boot");
  frames(1);
  ctl->RequestAndLoadRewardedAd();
  std::vector<std::string> got;
  ctl->ShowRewardedAd([&](bool) { got.push_back("first"); });
  // There is an ad for this call as well, because the first show left a new one loading. The first
  // callback is dropped without being called.
  ctl->ShowRewardedAd([&](bool) { got.push_back("second"); });
  ctl->OnUserEarnedReward();
  // The registration was used up by the answer before, so this adds nothing to the list.
  ctl->OnUserEarnedReward();
  EXPECT_THAT(got, ElementsAre("second"));
}

TEST_F(AdControllerTest, ACallbackThatShowsTheNextVideoKeepsItsNewRegistration) {
  VarnelController* ctl = loadControllerScene("Boot");
  frames(1);
  ctl->RequestAndLoadRewardedAd();
  std::vector<std::string> got;
  ctl->ShowRewardedAd([&](bool) {
    got.push_back("first");
    // Registers a new callback while the old one is still running. The controller has to clear its
    // registration before it runs the callback, since clearing afterwards would wipe out this new
    // one.
    ctl->ShowRewardedAd([&](bool yes) { got.push_back(yes ? "second yes" : "second no"); });
  });
  ctl->OnUserEarnedReward();
  // Answers the inner registration with no, which gives "second no" after "first".
  ctl->OnAdFailedToLoad();
  EXPECT_THAT(got, ElementsAre("first", "second no"));
}

// ---- the rewarded interstitial ---------------------------------------------------

TEST_F(AdControllerTest, RewardedInterstitialIsHeldWhenLoadedAndForgottenWhenDismissedOrFailed) {
  VarnelController* ctl = loadControllerScene("Boot");
  frames(1);
  sdk.clearCalls();
  ctl->ShowRewardedInterstitialAd();  // none: nothing
  ctl->RequestAndLoadRewardedInterstitialAd();
  EXPECT_THAT(sdk.calls(), ElementsAre(std::string("loadRewardedInterstitial ") + kRewardedUnit + " keywords=army trucks"));
  // A request alone holds nothing. The ad reaches the controller when the SDK answers the load.
  EXPECT_FALSE(ctl->IsRewardedInterstitialAdLoaded());
  auto ad = sdk.answerRewardedInterstitial(true);
  ASSERT_TRUE(ad);
  EXPECT_EQ(ctl->rewardedInterstitialAd, ad);
  EXPECT_TRUE(ctl->IsRewardedInterstitialAdLoaded());

  // A failed second load leaves the held one in place.
  ctl->RequestAndLoadRewardedInterstitialAd();
  sdk.answerRewardedInterstitial(false);
  EXPECT_EQ(ctl->rewardedInterstitialAd, ad);

  sdk.clearCalls();
  ctl->ShowRewardedInterstitialAd();
  sdk.open(ad->id());
  // Checked between opening and closing, as the ad is let go on close and not when it appears.
  EXPECT_TRUE(ctl->IsRewardedInterstitialAdLoaded()) << "presented changes nothing";
  sdk.earnReward(ad->id());
  // This differs from the rewarded ad, whose reward raises the notification.
  EXPECT_EQ(seen("earnedReward"), 0) << "its reward grants nothing";
  sdk.close(ad->id());
  EXPECT_FALSE(ctl->IsRewardedInterstitialAdLoaded());
  EXPECT_THAT(sdk.calls(), ElementsAre("show " + id(ad))) << "not requested again";

  // A second ad takes the other way out: it fails to show, and the controller lets go of it just
  // as it does after a close.
  ctl->RequestAndLoadRewardedInterstitialAd();
  auto again = sdk.answerRewardedInterstitial(true);
  sdk.failShow(again->id());
  EXPECT_FALSE(ctl->IsRewardedInterstitialAdLoaded());
}

// ---- scene files ------------------------------------------------------------------------

TEST(ServicesClasses, TheControllerDescribesItsNotificationsAndOperations) {
  // A registry of its own, so the test sees what VarnelController registers and nothing left by
  // other classes.
  ClassRegistry reg;
  reg.add<VarnelController>();
  const ClassInfo* info = reg.find("VarnelController");
  ASSERT_NE(info, nullptr);
  // The names are looked up as text, so renaming a notification in the class without keeping its
  // registered name fails here.
  for (const char* f : {"OnAdLoadedEvent", "OnAdFailedToLoadEvent", "OnAdOpeningEvent", "OnAdFailedToShowEvent",
                        "OnUserEarnedRewardEvent", "OnAdClosedEvent"})
    EXPECT_TRUE(info->fields.count(f)) << f;
  // These are the operations that can be found by name. As with the fields, the message prints the
  // name that is missing.
  for (const char* m : {"Initialize", "RequestBannerAd", "RequestBannerAd1", "RequestRectangleBannerAd", "BannerRectShow",
                        "BannerRectHide", "ShowInterstitialAd", "ShowRewardedAd", "OnUserEarnedReward", "OnAdFailedToLoad"})
    EXPECT_TRUE(info->methods.count(m)) << m;
}

}  // namespace
}  // namespace ih
