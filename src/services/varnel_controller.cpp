/*
 * Runs the game's ads through a single controller object that is kept alive. Banners,
 * interstitials and rewarded ads follow one path: get the current SDK, create the ad, attach
 * listeners, then load it. A rewarded interstitial instead arrives already loaded through a
 * callback. Results leave through the event lists, and an earned reward also goes to the listeners
 * added from code; a callback given to ShowRewardedAd waits for completePending. Without an SDK
 * the request methods return and change nothing.
 */
#include "services/varnel_controller.hpp"

#include "platform/ads/ad_settings.hpp"
#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"

namespace ih {

Ref<VarnelController> VarnelController::Instance;

namespace {
ads::AdsSdk* sdk() { return ads::AdsSdk::current(); }
const ads::AdSettings& settings() { return ads::adSettings(); }
}  // namespace

// ---- the single instance and start-up ------------------------------------------

void VarnelController::onCreate() {
  // A second controller destroys its own object and leaves Instance pointing at the first. The
  // comparison with this lets the holder itself pass.
  if (Instance && Instance.get() != this) {
    runtime().destroy(object());
    return;
  }
  Instance = this;
  runtime().keepAlive(object());
}

void VarnelController::onStart() {
  ads::AdsSdk* s = sdk();
  if (!s) return;
  // 1. pause-on-background
  s->setIosPauseOnBackground(true);
  // 2. request configuration
  ads::RequestConfiguration config;
  config.childDirected = ads::ChildDirected::Unspecified;
  config.testDeviceIds = {"SIMULATOR", settings().testDevice};
  // Set before start(), so the SDK already has the configuration when it comes up.
  s->setRequestConfiguration(config);
  // 3. start, reporting each adapter
  s->start([](const ads::AdapterStatusMap& adapters) {
    for (const auto& [name, status] : adapters) {
      if (status.state == ads::AdapterState::NotReady)
        debugLog("Adapter: " + name + " not ready.");
      else if (status.state == ads::AdapterState::Ready)
        debugLog("Adapter: " + name + " is initialized.");
    }
  });
}

// The two standard banners and the rewarded interstitial are not part of this; each waits for its
// own request call.
void VarnelController::Initialize() {
  RequestAndLoadInterstitialAd();
  RequestAndLoadRewardedAd();
  RequestRectangleBannerAd();
}

ads::AdRequest VarnelController::CreateAdRequest() const {
  ads::AdRequest r;
  r.keywords.push_back(settings().keyword);
  return r;
}

// Listeners hold the controller by Ref: an ad may outlive it.
void VarnelController::passOn(ads::Ad& ad) {
  Ref<VarnelController> self(this);
  // Assigning replaces any handler set earlier, so a caller with handlers of its own for these
  // four events must set them after passOn. Callers also run it before load(), so that an answer
  // given during that call finds its listeners in place.
  ad.onLoaded = [self] {
    if (auto* c = self.get()) invokeAll(c->OnAdLoadedEvent);
  };
  ad.onFailedToLoad = [self](const ads::AdError&) {
    if (auto* c = self.get()) invokeAll(c->OnAdFailedToLoadEvent);
  };
  ad.onOpening = [self] {
    if (auto* c = self.get()) invokeAll(c->OnAdOpeningEvent);
  };
  ad.onClosed = [self] {
    if (auto* c = self.get()) invokeAll(c->OnAdClosedEvent);
  };
}

// ---- banners ---------------------------------------------------------------------

void VarnelController::requestBanner(std::shared_ptr<ads::BannerAd>& field, const std::string& unit,
                                     ads::BannerSize size, ads::Corner corner) {
  ads::AdsSdk* s = sdk();
  // Returning before the destroy below means that without an SDK the existing banner stays as it
  // is.
  if (!s) return;
  if (field) field->destroy();
  field = s->createBanner(unit, size, corner);
  passOn(*field);
  field->load(CreateAdRequest());
}

void VarnelController::RequestBannerAd() {
  requestBanner(bannerView, settings().bannerUnit, ads::kStandardBanner, ads::Corner::TopRight);
}

void VarnelController::RequestBannerAd1() {
  requestBanner(bannerView1, settings().bannerUnit, ads::kStandardBanner, ads::Corner::TopLeft);
}

void VarnelController::RequestRectangleBannerAd() {
  requestBanner(bannerRectView, settings().rectangleUnit, ads::kMediumRectangle, ads::Corner::BottomLeft);
  // Hidden before it has loaded, so it stays hidden when it arrives.
  if (bannerRectView) bannerRectView->hide();
}

void VarnelController::BannerRectShow() {
  if (bannerRectView) bannerRectView->show();
}

void VarnelController::BannerRectHide() {
  if (bannerRectView) bannerRectView->hide();
}

void VarnelController::ShowBanners() {
  if (bannerView) bannerView->show();
  if (bannerView1) bannerView1->show();
}

void VarnelController::HideBanners() {
  if (bannerView) bannerView->hide();
  if (bannerView1) bannerView1->hide();
}

void VarnelController::DestroyBannerAd() {
  if (bannerView) bannerView->destroy();
}

// ---- interstitial ----------------------------------------------------------------

void VarnelController::RequestAndLoadInterstitialAd() {
  ads::AdsSdk* s = sdk();
  if (!s) return;
  if (interstitialAd) interstitialAd->destroy();
  interstitialAd = s->createInterstitial(settings().interstitialUnit);
  passOn(*interstitialAd);
  interstitialAd->load(CreateAdRequest());
}

void VarnelController::ShowInterstitialAd() {
  // An ad that has not finished loading is not shown and the call does not wait for it; the
  // request below starts a new one either way.
  if (interstitialAd && interstitialAd->loaded()) interstitialAd->show();
  // At once: the handle moves on to the next ad while this one is on screen.
  RequestAndLoadInterstitialAd();
}

bool VarnelController::IsInterstitialAdLoaded() const { return interstitialAd && interstitialAd->loaded(); }

void VarnelController::DestroyInterstitialAd() {
  if (interstitialAd) interstitialAd->destroy();
}

// ---- rewarded ad -----------------------------------------------------------------

void VarnelController::RequestAndLoadRewardedAd() {
  ads::AdsSdk* s = sdk();
  if (!s) return;
  // The previous ad is dropped, not destroyed: if it is on screen it still
  // delivers its notifications.
  rewardedAd = s->createRewarded(settings().rewardedUnit);
  passOn(*rewardedAd);
  Ref<VarnelController> self(this);
  // This and the reward handler are set here because passOn covers only the four events shared by
  // the ad kinds it serves.
  rewardedAd->onFailedToShow = [self](const ads::AdError&) {
    if (auto* c = self.get()) invokeAll(c->OnAdFailedToShowEvent);
  };
  rewardedAd->onEarnedReward = [self](const ads::Reward&) {
    if (auto* c = self.get()) c->raiseEarnedReward();
  };
  rewardedAd->load(CreateAdRequest());
}

void VarnelController::raiseEarnedReward() {
  // The event list runs first, then the listeners added from code, in the order they were added.
  invokeAll(OnUserEarnedRewardEvent);
  // A copy: a listener may remove itself, or another, while it runs.
  auto listeners = rewardListeners_;
  // A listener removed during this round is still in the copy and may be called one last time; one
  // added during it first hears the next reward.
  for (auto& [id, fn] : listeners)
    if (fn) fn();
}

int VarnelController::addRewardListener(std::function<void()> fn) {
  // Ids only count up, so an id kept after its listener was removed does not match a later one.
  int id = nextRewardListener_++;
  rewardListeners_.emplace_back(id, std::move(fn));
  return id;
}

void VarnelController::removeRewardListener(int id) {
  // An id that is not in the list removes nothing, so removing twice does no harm.
  std::erase_if(rewardListeners_, [id](const auto& l) { return l.first == id; });
}

void VarnelController::ShowRewardedAd() {
  // The loaded flag is not consulted: the SDK answers an unready ad itself.
  if (rewardedAd) rewardedAd->show();
  RequestAndLoadRewardedAd();
}

void VarnelController::ShowRewardedAd(std::function<void(bool)> CompleteMethod) {
  if (rewardedAd) {
    // The callback and its flag are set before show(), so an outcome reported during that call
    // already finds them.
    OnCompleteMethod = std::move(CompleteMethod);
    triggerCompleteMethod = true;
    rewardedAd->show();
  }
  RequestAndLoadRewardedAd();
}

bool VarnelController::IsRewardVideoAvailable() const { return rewardedAd && rewardedAd->loaded(); }

// The callback is taken out before it is called, so a callback that registers
// a new one (by showing the next ad) keeps that registration.
void VarnelController::completePending(bool earned) {
  // The flag lets one outcome through for each armed callback: once true has been delivered, a
  // later false stops here, as does any outcome when no callback was given.
  if (!triggerCompleteMethod) return;
  triggerCompleteMethod = false;
  if (OnCompleteMethod) {
    std::function<void(bool)> cb = std::move(OnCompleteMethod);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
    // This has to come before the call, or it would wipe a callback registered inside it.
    OnCompleteMethod = nullptr;
    cb(earned);
  }
}

void VarnelController::OnUserEarnedReward() { completePending(true); }
void VarnelController::OnAdFailedToLoad() { completePending(false); }

// ---- rewarded interstitial -------------------------------------------------------

void VarnelController::RequestAndLoadRewardedInterstitialAd() {
  ads::AdsSdk* s = sdk();
  if (!s) return;
  Ref<VarnelController> self(this);
  // The request itself does not touch the field. An ad loaded earlier stays available until the
  // new one arrives and takes its place.
  s->loadRewardedInterstitial(
      settings().rewardedUnit, CreateAdRequest(),
      [self](std::shared_ptr<ads::RewardedInterstitialAd> ad, std::optional<ads::AdError> error) {
        VarnelController* c = self.get();
        if (!c || error || !ad) return;  // a failed load is ignored; the field keeps its value
        c->rewardedInterstitialAd = ad;
        ad->onOpening = [] {};
        // Closing the ad, or failing to show it, empties the field, so
        // IsRewardedInterstitialAdLoaded answers false until another load succeeds. No new load is
        // started here; the game has to request one.
        ad->onClosed = [self] {
          if (auto* c2 = self.get()) c2->rewardedInterstitialAd = nullptr;
        };
        ad->onFailedToShow = [self](const ads::AdError&) {
          if (auto* c2 = self.get()) c2->rewardedInterstitialAd = nullptr;
        };
      });
}

void VarnelController::ShowRewardedInterstitialAd() {
  // The reward handler passed here is empty, so a reward from this kind of ad reaches neither the
  // reward event nor the listeners.
  if (rewardedInterstitialAd) rewardedInterstitialAd->show([](const ads::Reward&) {});
}

// Only a successful load fills the field, so holding an ad is enough and no loaded flag is asked.
bool VarnelController::IsRewardedInterstitialAdLoaded() const { return rewardedInterstitialAd != nullptr; }

}  // namespace ih
