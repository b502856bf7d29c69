// The ads SDK as the game sees it: start-up, request configuration, ad
// requests, banners, interstitials, rewarded ads and rewarded interstitials,
// and their notifications.
//
// Contract:
// - One AdsSdk is current at a time (AdsSdk::current()); the game reaches it
//   there and never knows which implementation it talks to (LocalAds in the
//   game, ScriptedAds in tests, a phone SDK later).
// - Ads are handles made by the SDK. The SDK keeps an ad alive while it is
//   loading or on screen, so a handle the game has dropped still delivers its
//   notifications.
// - Every notification is raised on the main thread, from the frame loop or
//   from the call that caused it; never from another thread.
// - Operations on a destroyed ad, or on an ad whose SDK is gone, do nothing.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ih::ads {

enum class AdapterState { NotReady = 0, Ready = 1 };
struct AdapterStatus {
  AdapterState state = AdapterState::NotReady;
  std::string description;
};
using AdapterStatusMap = std::map<std::string, AdapterStatus>;

// Whether requests are to be treated as directed at children; Unspecified is
// the SDK's -1 (neither yes nor no).
enum class ChildDirected { Unspecified = -1, No = 0, Yes = 1 };
struct RequestConfiguration {
  ChildDirected childDirected = ChildDirected::Unspecified;
  std::vector<std::string> testDeviceIds;
};

struct AdRequest {
  std::vector<std::string> keywords;
};

// Sizes in density-independent pixels.
struct BannerSize {
  int width = 0, height = 0;
  bool operator==(const BannerSize&) const = default;
};
inline constexpr BannerSize kStandardBanner{320, 50};
inline constexpr BannerSize kMediumRectangle{300, 250};

enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };
const char* cornerName(Corner c);

enum class AdErrorCode { InvalidRequest = 1, NoFill = 3, NotReady = 4, AlreadyUsed = 5, ScreenBusy = 6 };
struct AdError {
  AdErrorCode code = AdErrorCode::NoFill;
  std::string message;
};

struct Reward {
  std::string type;
  double amount = 0;
};

enum class AdKind { Banner, Interstitial, Rewarded, RewardedInterstitial };
const char* kindName(AdKind k);
enum class AdState { Created, Loading, Loaded, FailedToLoad, Showing, Closed, Destroyed };

class AdsSdk;

// One ad the game asked for.
class Ad : public std::enable_shared_from_this<Ad> {
 public:
  virtual ~Ad() = default;
  AdKind kind() const { return kind_; }
  int id() const { return id_; }
  const std::string& unitId() const { return unitId_; }
  AdState state() const { return state_; }
  // The SDK's loaded flag: loaded and not yet used up or destroyed.
  bool loaded() const { return state_ == AdState::Loaded; }

  // Notifications. Set them before loading.
  std::function<void()> onLoaded;
  std::function<void(const AdError&)> onFailedToLoad;
  std::function<void()> onOpening;  // went on screen (a full-screen ad), or was opened (a banner)
  std::function<void()> onClosed;   // left the screen
  std::function<void(const AdError&)> onFailedToShow;
  std::function<void(const Reward&)> onEarnedReward;

 protected:
  Ad(AdKind k, std::string unit) : kind_(k), unitId_(std::move(unit)) {}
  AdsSdk* sdk() const;

 private:
  friend class AdsSdk;
  AdKind kind_;
  int id_ = 0;
  std::string unitId_;
  AdState state_ = AdState::Created;
  AdsSdk* sdk_ = nullptr;
  std::weak_ptr<bool> sdkAlive_;
};

class BannerAd : public Ad {
 public:
  BannerSize size() const { return size_; }
  Corner corner() const { return corner_; }
  void load(const AdRequest& request);
  void show();
  void hide();
  void destroy();
  bool hidden() const { return hidden_; }
  // Loaded and not hidden: on screen.
  bool displayed() const { return loaded() && !hidden_; }

 private:
  friend class AdsSdk;
  BannerAd(std::string unit, BannerSize s, Corner c) : Ad(AdKind::Banner, std::move(unit)), size_(s), corner_(c) {}
  BannerSize size_;
  Corner corner_;
  bool hidden_ = false;
};

class InterstitialAd : public Ad {
 public:
  void load(const AdRequest& request);
  void show();
  void destroy();

 private:
  friend class AdsSdk;
  explicit InterstitialAd(std::string unit) : Ad(AdKind::Interstitial, std::move(unit)) {}
};

// No destroy: the SDK lets go of a rewarded ad by itself once it is used.
class RewardedAd : public Ad {
 public:
  void load(const AdRequest& request);
  void show();

 private:
  friend class AdsSdk;
  explicit RewardedAd(std::string unit) : Ad(AdKind::Rewarded, std::move(unit)) {}
};

// Arrives loaded, through AdsSdk::loadRewardedInterstitial. Its opening,
// closed and failed-to-show notifications are "presented", "dismissed" and
// "failed to present".
class RewardedInterstitialAd : public Ad {
 public:
  void show(std::function<void(const Reward&)> onReward);

 private:
  friend class AdsSdk;
  explicit RewardedInterstitialAd(std::string unit) : Ad(AdKind::RewardedInterstitial, std::move(unit)) {}
  std::function<void(const Reward&)> rewardCallback_;
};

using RewardedInterstitialAnswer = std::function<void(std::shared_ptr<RewardedInterstitialAd>, std::optional<AdError>)>;

class AdsSdk {
 public:
  AdsSdk();
  virtual ~AdsSdk();
  AdsSdk(const AdsSdk&) = delete;
  AdsSdk& operator=(const AdsSdk&) = delete;

  // The most recently made SDK still alive, or nullptr.
  static AdsSdk* current();

  // Start-up.
  virtual void setIosPauseOnBackground(bool on) = 0;
  virtual void setRequestConfiguration(const RequestConfiguration& config) = 0;
  virtual void start(std::function<void(const AdapterStatusMap&)> done) = 0;

  // Ads.
  std::shared_ptr<BannerAd> createBanner(const std::string& unit, BannerSize size, Corner corner);
  std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unit);
  std::shared_ptr<RewardedAd> createRewarded(const std::string& unit);
  // Answers once, with the loaded ad or with an error.
  virtual void loadRewardedInterstitial(const std::string& unit, const AdRequest& request,
                                        RewardedInterstitialAnswer answer) = 0;

 protected:
  // What an implementation does behind each handle operation.
  virtual void adCreated(Ad&) {}
  virtual void loadAd(Ad& ad, const AdRequest& request) = 0;
  virtual void showAd(Ad& ad) = 0;  // full-screen ads
  virtual void bannerVisibilityChanged(BannerAd&) {}
  virtual void destroyAd(Ad& ad) = 0;

  // Makes a rewarded interstitial handle (for loadRewardedInterstitial).
  std::shared_ptr<RewardedInterstitialAd> makeRewardedInterstitial(const std::string& unit);

  // Raising notifications: each updates the ad's state, then calls its slot.
  static void setState(Ad& ad, AdState s) { ad.state_ = s; }
  void raiseLoaded(Ad& ad);
  void raiseFailedToLoad(Ad& ad, const AdError& e);
  void raiseOpening(Ad& ad);
  void raiseClosed(Ad& ad);
  void raiseFailedToShow(Ad& ad, const AdError& e);
  void raiseReward(Ad& ad, const Reward& r);

 private:
  friend class BannerAd;
  friend class InterstitialAd;
  friend class RewardedAd;
  friend class RewardedInterstitialAd;
  void adopt(Ad& ad);
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  int nextId_ = 1;
  AdsSdk* previous_ = nullptr;
};

}  // namespace ih::ads
