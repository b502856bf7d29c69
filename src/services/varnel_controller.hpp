// VarnelController: the game's one ad controller.
//
// It lives on a scene object from the first scene that holds it for the whole
// run (kept alive across scene loads); a second copy arriving with a later
// scene removes itself. Screens reach it through VarnelController::Instance
// and never wait for an answer:
//
//   if (auto* ads = VarnelController::Instance.get()) ads->ShowInterstitialAd();
//
// It starts the ads SDK, builds every ad request with the keyword setting,
// owns the three banners and the full-screen ads, and passes the SDK's ad
// notifications on through six notifications whose listeners scene data sets.
// Ad units, keyword and test device come from ads::adSettings().
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ads/ads_sdk.hpp"
#include "platform/core/behaviour.hpp"
#include "platform/core/ref.hpp"
#include "platform/data/class_description.hpp"

namespace ih {

class VarnelController : public Behaviour {
 public:
  IH_COMPONENT(VarnelController)

  // The pending completion callback of a rewarded show, and whether it is pending.
  std::function<void(bool)> OnCompleteMethod;
  bool triggerCompleteMethod = false;

  std::shared_ptr<ads::BannerAd> bannerView;      // top-right small banner
  std::shared_ptr<ads::BannerAd> bannerView1;     // top-left small banner
  std::shared_ptr<ads::BannerAd> bannerRectView;  // bottom-left medium rectangle
  std::shared_ptr<ads::InterstitialAd> interstitialAd;
  std::shared_ptr<ads::RewardedAd> rewardedAd;
  std::shared_ptr<ads::RewardedInterstitialAd> rewardedInterstitialAd;

  Bindings OnAdLoadedEvent, OnAdFailedToLoadEvent, OnAdOpeningEvent, OnAdFailedToShowEvent, OnUserEarnedRewardEvent,
      OnAdClosedEvent;

  // The live controller, or absent.
  static Ref<VarnelController> Instance;

  // Code listeners of OnUserEarnedRewardEvent, run after its scene bindings.
  // The controller comes with an earlier scene than the screens that pay a
  // reward, so their scene data cannot bind to it; they listen while shown.
  int addRewardListener(std::function<void()> fn);
  void removeRewardListener(int id);

  // Start-up and the ad request.
  void Initialize();
  ads::AdRequest CreateAdRequest() const;

  // Banners.
  void RequestBannerAd();
  void RequestBannerAd1();
  void RequestRectangleBannerAd();
  void BannerRectShow();
  void BannerRectHide();
  void ShowBanners();
  void HideBanners();
  void DestroyBannerAd();

  // Interstitial.
  void RequestAndLoadInterstitialAd();
  void ShowInterstitialAd();
  bool IsInterstitialAdLoaded() const;
  void DestroyInterstitialAd();

  // Rewarded ad.
  void RequestAndLoadRewardedAd();
  void ShowRewardedAd();
  void ShowRewardedAd(std::function<void(bool)> CompleteMethod);
  bool IsRewardVideoAvailable() const;
  void OnUserEarnedReward();
  void OnAdFailedToLoad();

  // Rewarded interstitial.
  void RequestAndLoadRewardedInterstitialAd();
  void ShowRewardedInterstitialAd();
  bool IsRewardedInterstitialAdLoaded() const;

  void onCreate() override;
  void onStart() override;

  template <class D>
  static void describe(D& d) {
    d.field("OnAdLoadedEvent", &VarnelController::OnAdLoadedEvent);
    d.field("OnAdFailedToLoadEvent", &VarnelController::OnAdFailedToLoadEvent);
    d.field("OnAdOpeningEvent", &VarnelController::OnAdOpeningEvent);
    d.field("OnAdFailedToShowEvent", &VarnelController::OnAdFailedToShowEvent);
    d.field("OnUserEarnedRewardEvent", &VarnelController::OnUserEarnedRewardEvent);
    d.field("OnAdClosedEvent", &VarnelController::OnAdClosedEvent);
    d.method("Initialize", &VarnelController::Initialize);
    d.method("RequestBannerAd", &VarnelController::RequestBannerAd);
    d.method("RequestBannerAd1", &VarnelController::RequestBannerAd1);
    d.method("RequestRectangleBannerAd", &VarnelController::RequestRectangleBannerAd);
    d.method("BannerRectShow", &VarnelController::BannerRectShow);
    d.method("BannerRectHide", &VarnelController::BannerRectHide);
    d.method("ShowBanners", &VarnelController::ShowBanners);
    d.method("HideBanners", &VarnelController::HideBanners);
    d.method("DestroyBannerAd", &VarnelController::DestroyBannerAd);
    d.method("RequestAndLoadInterstitialAd", &VarnelController::RequestAndLoadInterstitialAd);
    d.method("ShowInterstitialAd", &VarnelController::ShowInterstitialAd);
    d.method("DestroyInterstitialAd", &VarnelController::DestroyInterstitialAd);
    d.method("RequestAndLoadRewardedAd", &VarnelController::RequestAndLoadRewardedAd);
    d.method("ShowRewardedAd", static_cast<void (VarnelController::*)()>(&VarnelController::ShowRewardedAd));
    d.method("OnUserEarnedReward", &VarnelController::OnUserEarnedReward);
    d.method("OnAdFailedToLoad", &VarnelController::OnAdFailedToLoad);
    d.method("RequestAndLoadRewardedInterstitialAd", &VarnelController::RequestAndLoadRewardedInterstitialAd);
    d.method("ShowRewardedInterstitialAd", &VarnelController::ShowRewardedInterstitialAd);
  }

 private:
  void requestBanner(std::shared_ptr<ads::BannerAd>& field, const std::string& unit, ads::BannerSize size,
                     ads::Corner corner);
  // Subscribes the SDK notifications that every ad passes on.
  void passOn(ads::Ad& ad);
  // Completes the pending rewarded callback once with `earned`.
  void completePending(bool earned);
  void raiseEarnedReward();
  std::vector<std::pair<int, std::function<void()>>> rewardListeners_;
  int nextRewardListener_ = 1;
};

}  // namespace ih
