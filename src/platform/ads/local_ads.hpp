// LocalAds: the ads SDK the game uses on a machine without a vendor SDK.
// It serves house ads (the game's own promotions) with the behaviour of a
// real ad service:
//
// - Loads answer after `latency` seconds of unscaled frame time (so time
//   scale 0 does not stop them and headless runs repeat exactly); `fillRate`
//   of them fill, the rest fail with "No fill.", in a fixed repeatable
//   pattern. A unit identifier not of the form "ih-ads-" + 16 digits + "/" +
//   10 digits fails its load with an error at once.
// - Every notification is queued and raised on the main thread, from
//   beginFrame() (or heldFrame()), never inside the call that caused it.
// - A full-screen ad on screen holds the game: holdingGame() is true from
//   show() until its close button is pressed. While it is, the drivers call
//   heldFrame(dt) instead of Runtime::frame(dt), so no frame of the game
//   advances. A rewarded ad counts `rewardSeconds` down and grants the reward
//   when the count reaches 0; closing it before then grants nothing.
// - Displayed banners are the screen's covered areas (Screen::covered), so
//   widgets in the UI's safe area keep clear of them.
// - The house ads are UI widgets under the kept-alive canvas "HouseAds"
//   (house_ad_view.hpp), so the UI layer draws them and automation scripts
//   click them by path: "HouseAds/Interstitial/Close",
//   "HouseAds/Rewarded/Close".
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ads/ad_settings.hpp"
#include "platform/ads/ads_sdk.hpp"
#include "platform/ads/house_ad_view.hpp"
#include "platform/core/runtime.hpp"

namespace ih::ads {

// A rectangle in screen pixels, origin bottom-left (like the UI and the pointer).
struct PixelRect {
  float x = 0, y = 0, width = 0, height = 0;
};

struct Promotion {
  std::string title;
  std::string line;
};

class LocalAds : public AdsSdk, public System {
 public:
  explicit LocalAds(AdSettings settings);
  ~LocalAds() override;

  // The current SDK if it is a LocalAds, else nullptr.
  static LocalAds* current();

  // System: moves the clock on by the frame's unscaled time and raises what is due.
  void beginFrame() override;

  // Full-screen ads.
  bool holdingGame() const { return onScreen_ != nullptr; }
  void heldFrame(double seconds) override;
  std::shared_ptr<const Ad> adOnScreen() const { return onScreen_; }
  float rewardSecondsLeft() const { return countdown_; }
  bool rewardGranted() const { return rewardGranted_; }
  void closeAdOnScreen();

  // Banners on screen now (loaded, not hidden, not destroyed), oldest first.
  std::vector<std::shared_ptr<const BannerAd>> displayedBanners() const;
  // Loads not answered yet (what the SDK remembers about loads at all).
  size_t loadsInFlight() const { return loadGeneration_.size(); }
  // Where a banner sits: its size in density-independent pixels at its corner.
  static PixelRect bannerRect(const BannerAd& banner, const Screen& screen);
  // What a house ad promotes (the same ad always shows the same promotion).
  static const Promotion& promotionFor(const Ad& ad);

  // What start-up was given.
  bool pauseOnBackground() const { return pauseOnBackground_; }
  const RequestConfiguration& requestConfiguration() const { return config_; }
  const AdSettings& settings() const { return settings_; }

  // AdsSdk
  void setIosPauseOnBackground(bool on) override { pauseOnBackground_ = on; }
  void setRequestConfiguration(const RequestConfiguration& config) override { config_ = config; }
  void start(std::function<void(const AdapterStatusMap&)> done) override;
  void loadRewardedInterstitial(const std::string& unit, const AdRequest& request,
                                RewardedInterstitialAnswer answer) override;

 protected:
  void adCreated(Ad& ad) override;
  void loadAd(Ad& ad, const AdRequest& request) override;
  void showAd(Ad& ad) override;
  void bannerVisibilityChanged(BannerAd& banner) override;
  void destroyAd(Ad& ad) override;

 private:
  struct Pending {
    double due;
    long long order;
    std::function<void()> fire;
  };
  void schedule(double delay, std::function<void()> fire);
  void pump(double seconds);
  bool nextFill();
  static AdError badUnit(const std::string& unit);
  void syncOverlay();

  AdSettings settings_;
  bool pauseOnBackground_ = false;
  RequestConfiguration config_;
  double clock_ = 0;
  long long order_ = 0;
  double fillCredit_ = 0.5;
  std::vector<Pending> pending_;
  std::vector<std::shared_ptr<BannerAd>> banners_;
  std::shared_ptr<Ad> onScreen_;
  float countdown_ = 0;
  bool rewardDue_ = false;
  bool rewardGranted_ = false;
  std::set<int> destroyAfterClose_;
  std::map<int, int> loadGeneration_;
  HouseAdView view_;
};

// One step of a driver's loop: a frame of the game, or, while a local
// full-screen ad holds the game, a held frame of the ad alone.
void frameOrHold(Runtime& rt, double seconds);

}  // namespace ih::ads
