/*
 * Connects the ad handles the game holds with whichever SDK implementation is current. A handle
 * call checks that the SDK lives and the ad is not destroyed, then forwards to a virtual method of
 * the SDK; the implementation answers through the raise methods, which call the ad's slots and,
 * for loading, opening and closing, first move its state. Handles refer to their SDK weakly, so
 * they may outlive it.
 */
#include "platform/ads/ads_sdk.hpp"

namespace ih::ads {
namespace {
AdsSdk* gCurrent = nullptr;
}

const char* cornerName(Corner c) {
  switch (c) {
    case Corner::TopLeft: return "TopLeft";
    case Corner::TopRight: return "TopRight";
    case Corner::BottomLeft: return "BottomLeft";
    case Corner::BottomRight: return "BottomRight";
  }
  return "?";
}

const char* kindName(AdKind k) {
  switch (k) {
    case AdKind::Banner: return "banner";
    case AdKind::Interstitial: return "interstitial";
    case AdKind::Rewarded: return "rewarded";
    case AdKind::RewardedInterstitial: return "rewarded interstitial";
  }
  return "?";
}

// The weak pointer expires when the SDK's `alive_` member is destroyed, so the raw pointer is not
// handed out after that. An ad that was never adopted also gives nullptr.
AdsSdk* Ad::sdk() const { return sdkAlive_.expired() ? nullptr : sdk_; }

// ---- handles ---------------------------------------------------------------------

void BannerAd::load(const AdRequest& request) {
  if (AdsSdk* s = sdk(); s && state() != AdState::Destroyed) s->loadAd(*this, request);
}
void BannerAd::show() {
  if (AdsSdk* s = sdk(); s && state() != AdState::Destroyed && hidden_) {
    // Flipped before the call so the implementation already reads the new value from hidden() and
    // displayed(). A new banner is not hidden, so show() matters only after hide().
    hidden_ = false;
    s->bannerVisibilityChanged(*this);
  }
}
void BannerAd::hide() {
  if (AdsSdk* s = sdk(); s && state() != AdState::Destroyed && !hidden_) {
    hidden_ = true;
    s->bannerVisibilityChanged(*this);
  }
}
void BannerAd::destroy() {
  if (AdsSdk* s = sdk(); s && state() != AdState::Destroyed) s->destroyAd(*this);
}

void InterstitialAd::load(const AdRequest& request) {
  if (AdsSdk* s = sdk(); s && state() != AdState::Destroyed) s->loadAd(*this, request);
}
void InterstitialAd::show() {
  if (AdsSdk* s = sdk(); s && state() != AdState::Destroyed) s->showAd(*this);
}
void InterstitialAd::destroy() {
  if (AdsSdk* s = sdk(); s && state() != AdState::Destroyed) s->destroyAd(*this);
}

void RewardedAd::load(const AdRequest& request) {
  if (AdsSdk* s = sdk(); s && state() != AdState::Destroyed) s->loadAd(*this, request);
}
void RewardedAd::show() {
  if (AdsSdk* s = sdk(); s && state() != AdState::Destroyed) s->showAd(*this);
}

void RewardedInterstitialAd::show(std::function<void(const Reward&)> onReward) {
  if (AdsSdk* s = sdk(); s && state() != AdState::Destroyed) {
    // Stored before showAd so that a reward raised during that call finds it. Each show replaces
    // the callback of the one before.
    rewardCallback_ = std::move(onReward);
    s->showAd(*this);
  }
}

// ---- the SDK --------------------------------------------------------------------

AdsSdk::AdsSdk() {
  // SDKs form a chain: after making A and then B, B is current, and destroying B makes A current
  // again.
  previous_ = gCurrent;
  gCurrent = this;
}

AdsSdk::~AdsSdk() {
  *alive_ = false;
  if (gCurrent == this) gCurrent = previous_;
}

AdsSdk* AdsSdk::current() { return gCurrent; }

void AdsSdk::adopt(Ad& ad) {
  ad.sdk_ = this;
  ad.sdkAlive_ = alive_;
  ad.id_ = nextId_++;
  // Called last, so the hook sees an ad that already has its SDK and its id. Ids start at 1; 0
  // means not adopted.
  adCreated(ad);
}

std::shared_ptr<BannerAd> AdsSdk::createBanner(const std::string& unit, BannerSize size, Corner corner) {
  // Plain new, because the constructor is private and open only to friends, which std::make_shared
  // is not. The shared_ptr exists before adopt(), so shared_from_this() works inside adCreated.
  std::shared_ptr<BannerAd> ad(new BannerAd(unit, size, corner));
  adopt(*ad);
  return ad;
}

std::shared_ptr<InterstitialAd> AdsSdk::createInterstitial(const std::string& unit) {
  std::shared_ptr<InterstitialAd> ad(new InterstitialAd(unit));
  adopt(*ad);
  return ad;
}

std::shared_ptr<RewardedAd> AdsSdk::createRewarded(const std::string& unit) {
  std::shared_ptr<RewardedAd> ad(new RewardedAd(unit));
  adopt(*ad);
  return ad;
}

std::shared_ptr<RewardedInterstitialAd> AdsSdk::makeRewardedInterstitial(const std::string& unit) {
  std::shared_ptr<RewardedInterstitialAd> ad(new RewardedInterstitialAd(unit));
  adopt(*ad);
  return ad;
}

// Slots are copied before the call: a listener may replace them, or drop
// the last handle to the ad, while it runs.
void AdsSdk::raiseLoaded(Ad& ad) {
  ad.state_ = AdState::Loaded;
  if (auto f = ad.onLoaded) f();
}
void AdsSdk::raiseFailedToLoad(Ad& ad, const AdError& e) {
  ad.state_ = AdState::FailedToLoad;
  if (auto f = ad.onFailedToLoad) f(e);
}
void AdsSdk::raiseOpening(Ad& ad) {
  // A banner stays Loaded when it is opened or closed; otherwise displayed() would turn false
  // while it is still on screen.
  if (ad.kind_ != AdKind::Banner) ad.state_ = AdState::Showing;
  if (auto f = ad.onOpening) f();
}
void AdsSdk::raiseClosed(Ad& ad) {
  if (ad.kind_ != AdKind::Banner) ad.state_ = AdState::Closed;
  if (auto f = ad.onClosed) f();
}
void AdsSdk::raiseFailedToShow(Ad& ad, const AdError& e) {
  // The state is left alone: an ad that was Loaded remains so unless the implementation calls
  // setState.
  if (auto f = ad.onFailedToShow) f(e);
}
void AdsSdk::raiseReward(Ad& ad, const Reward& r) {
  // The callback given to show() runs first, then the general slot, so one reward can reach both.
  if (ad.kind_ == AdKind::RewardedInterstitial) {
    auto& ri = static_cast<RewardedInterstitialAd&>(ad);
    if (auto f = ri.rewardCallback_) f(r);
  }
  if (auto f = ad.onEarnedReward) f(r);
}

}  // namespace ih::ads
