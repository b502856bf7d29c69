// The house ads on screen, built from UI widgets under one kept-alive canvas
// that draws above every screen of the game:
//
//   HouseAds                          Canvas (one unit = one pixel)
//     BannerTopRight, BannerTopLeft,  a promotion panel at its corner, at the
//     BannerBottomLeft,               banner's size in density-independent
//     BannerBottomRight               pixels; active while a banner is there
//       Title, Line                   Labels
//     Interstitial                    full-screen; takes every press
//       Title, Line                   Labels
//       Close                         Button: closes the ad
//     Rewarded                        full-screen; a rewarded ad or rewarded interstitial
//       Title, Countdown              Labels ("Reward in 12", then "Reward granted")
//       Close                         Button: closes the ad (early: no reward)
//
// LocalAds owns one and refreshes it whenever what is on screen may change.
#pragma once

#include <memory>
#include <vector>

#include "platform/ads/ads_sdk.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/runtime.hpp"

namespace ih::ads {

class HouseAdView {
 public:
  struct State {
    std::vector<std::shared_ptr<const BannerAd>> banners;  // displayed, oldest first
    std::shared_ptr<const Ad> onScreen;
    float rewardSecondsLeft = 0;
    bool rewardGranted = false;
  };

  ~HouseAdView();
  // Builds the objects on first need (in `rt`'s persistent scene) and
  // matches them to `state`.
  void refresh(Runtime& rt, const State& state);
  SceneObject* root() const { return root_.get(); }

 private:
  void build(Runtime& rt);
  Ref<SceneObject> root_;
};

}  // namespace ih::ads
