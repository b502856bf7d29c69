// ScriptedAds: an ads SDK for tests. It records every call the game makes,
// in order, as one line of text each, and answers nothing by itself: the
// test decides when each start-up, load and show completes, and how. Every
// answer is raised at once, on the caller's (the test's) thread.
//
//   ScriptedAds sdk;
//   ... game code runs ...
//   EXPECT_THAT(sdk.calls(), Contains("createBanner #1 ih-ads-.../... 320x50 TopRight"));
//   sdk.succeedLoad(sdk.latest(AdKind::Banner)->id());
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/ads_sdk.hpp"

namespace ih::ads {

class ScriptedAds : public AdsSdk {
 public:
  // Call lines, for example:
  //   "setIosPauseOnBackground true"
  //   "setRequestConfiguration -1 SIMULATOR,device-7"
  //   "start"
  //   "createBanner #1 UNIT 320x50 TopRight"   "createInterstitial #2 UNIT"   "createRewarded #3 UNIT"
  //   "load #1 keywords=trucks"   "show #1"   "hide #1"   "destroy #1"
  //   "loadRewardedInterstitial UNIT keywords=trucks"
  const std::vector<std::string>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }

  std::shared_ptr<Ad> ad(int id) const;
  // The most recently made ad of a kind, or nullptr.
  std::shared_ptr<Ad> latest(AdKind kind) const;
  int count(AdKind kind) const;

  // Answers.
  void finishStart(const AdapterStatusMap& adapters);
  void succeedLoad(int id);
  void failLoad(int id, const std::string& message = "No fill.");
  void open(int id);
  void close(int id);
  void failShow(int id, const std::string& message = "Ad not ready.");
  void earnReward(int id, Reward r = {"coins", 1});
  // Answers the oldest unanswered rewarded-interstitial load; returns the ad (or nullptr).
  std::shared_ptr<RewardedInterstitialAd> answerRewardedInterstitial(bool withAd);
  int unansweredRewardedInterstitials() const { return static_cast<int>(riAnswers_.size()); }

  // AdsSdk
  void setIosPauseOnBackground(bool on) override;
  void setRequestConfiguration(const RequestConfiguration& config) override;
  void start(std::function<void(const AdapterStatusMap&)> done) override;
  void loadRewardedInterstitial(const std::string& unit, const AdRequest& request,
                                RewardedInterstitialAnswer answer) override;

 protected:
  void adCreated(Ad& ad) override;
  void loadAd(Ad& ad, const AdRequest& request) override;
  void showAd(Ad& ad) override;
  void bannerVisibilityChanged(BannerAd& b) override;
  void destroyAd(Ad& ad) override;

 private:
  std::vector<std::string> calls_;
  std::vector<std::shared_ptr<Ad>> ads_;  // every ad ever made, kept alive like an SDK would
  std::vector<std::function<void(const AdapterStatusMap&)>> startDone_;
  struct RiLoad {
    std::string unit;
    RewardedInterstitialAnswer answer;
  };
  std::deque<RiLoad> riAnswers_;
};

std::string keywordsText(const AdRequest& r);

}  // namespace ih::ads
