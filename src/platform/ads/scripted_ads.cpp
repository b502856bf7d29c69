/*
 * Writes each SDK call as a line into calls_ and keeps the ad or callback it concerned, so that a
 * test can complete it later. Ads stay in ads_ and are answered by id; start-up callbacks and
 * rewarded-interstitial loads wait in startDone_ and riAnswers_ until finishStart() or
 * answerRewardedInterstitial() takes them out. Showing an ad only records the call, so a test has
 * to raise the opening, reward and closing itself.
 */
#include "platform/ads/scripted_ads.hpp"

namespace ih::ads {

std::string keywordsText(const AdRequest& r) {
  // Without keywords the text is just "keywords="; with two it reads like "keywords=trucks,cars".
  std::string s = "keywords=";
  for (size_t i = 0; i < r.keywords.size(); ++i) s += (i ? "," : "") + r.keywords[i];
  return s;
}

// An unknown id gives nullptr, and the answers below then do nothing, so a wrong id in a test
// passes silently.
std::shared_ptr<Ad> ScriptedAds::ad(int id) const {
  for (auto& a : ads_)
    if (a->id() == id) return a;
  return nullptr;
}

std::shared_ptr<Ad> ScriptedAds::latest(AdKind kind) const {
  // ads_ is in creation order, so searching from the back finds the newest first.
  for (auto it = ads_.rbegin(); it != ads_.rend(); ++it)
    if ((*it)->kind() == kind) return *it;
  return nullptr;
}

int ScriptedAds::count(AdKind kind) const {
  int n = 0;
  // Destroyed ads count too, since nothing is removed from ads_.
  for (auto& a : ads_) n += a->kind() == kind;
  return n;
}

void ScriptedAds::setIosPauseOnBackground(bool on) {
  calls_.push_back(std::string("setIosPauseOnBackground ") + (on ? "true" : "false"));
}

void ScriptedAds::setRequestConfiguration(const RequestConfiguration& c) {
  std::string line = "setRequestConfiguration " + std::to_string(static_cast<int>(c.childDirected)) + " ";
  for (size_t i = 0; i < c.testDeviceIds.size(); ++i) line += (i ? "," : "") + c.testDeviceIds[i];
  calls_.push_back(line);
}

void ScriptedAds::start(std::function<void(const AdapterStatusMap&)> done) {
  calls_.push_back("start");
  startDone_.push_back(std::move(done));
}

void ScriptedAds::finishStart(const AdapterStatusMap& adapters) {
  // The list is emptied before the callbacks run, so one that calls start() again waits for the
  // next finishStart() instead of growing the list being walked.
  auto waiting = std::move(startDone_);
  startDone_.clear();
  for (auto& f : waiting)
    if (f) f(adapters);
}

void ScriptedAds::adCreated(Ad& a) {
  std::string line;
  switch (a.kind()) {
    case AdKind::Banner: {
      auto& b = static_cast<BannerAd&>(a);
      line = "createBanner #" + std::to_string(a.id()) + " " + a.unitId() + " " + std::to_string(b.size().width) + "x" +
             std::to_string(b.size().height) + " " + cornerName(b.corner());
      break;
    }
    case AdKind::Interstitial: line = "createInterstitial #" + std::to_string(a.id()) + " " + a.unitId(); break;
    case AdKind::Rewarded: line = "createRewarded #" + std::to_string(a.id()) + " " + a.unitId(); break;
    // This line has no unit; the earlier loadRewardedInterstitial line carries it.
    case AdKind::RewardedInterstitial: line = "rewardedInterstitial #" + std::to_string(a.id()); break;
  }
  calls_.push_back(line);
  ads_.push_back(a.shared_from_this());
}

void ScriptedAds::loadAd(Ad& a, const AdRequest& r) {
  calls_.push_back("load #" + std::to_string(a.id()) + " " + keywordsText(r));
  setState(a, AdState::Loading);
}

void ScriptedAds::showAd(Ad& a) { calls_.push_back("show #" + std::to_string(a.id())); }

void ScriptedAds::bannerVisibilityChanged(BannerAd& b) {
  // Unhiding a banner gives the same "show #" text as showAd(), so only the id tells the two
  // apart.
  calls_.push_back((b.hidden() ? "hide #" : "show #") + std::to_string(b.id()));
}

void ScriptedAds::destroyAd(Ad& a) {
  calls_.push_back("destroy #" + std::to_string(a.id()));
  setState(a, AdState::Destroyed);
}

void ScriptedAds::loadRewardedInterstitial(const std::string& unit, const AdRequest& r,
                                           RewardedInterstitialAnswer answer) {
  calls_.push_back("loadRewardedInterstitial " + unit + " " + keywordsText(r));
  riAnswers_.push_back({unit, std::move(answer)});
}

std::shared_ptr<RewardedInterstitialAd> ScriptedAds::answerRewardedInterstitial(bool withAd) {
  if (riAnswers_.empty()) return nullptr;
  // Removed from the queue before it is answered, so a listener that asks for another ad joins the
  // end and waits for its own answer. A load without a listener is used up all the same.
  RiLoad load = std::move(riAnswers_.front());
  riAnswers_.pop_front();
  std::shared_ptr<RewardedInterstitialAd> made;
  if (withAd) {
    made = makeRewardedInterstitial(load.unit);
    setState(*made, AdState::Loaded);
    if (load.answer) load.answer(made, std::nullopt);
  } else if (load.answer) {
    load.answer(nullptr, AdError{AdErrorCode::NoFill, "No fill."});
  }
  return made;
}

// Each answer holds the ad for the length of the call: a listener may drop
// the game's last handle to it.
void ScriptedAds::succeedLoad(int id) {
  if (auto a = ad(id)) raiseLoaded(*a);
}
void ScriptedAds::failLoad(int id, const std::string& message) {
  if (auto a = ad(id)) raiseFailedToLoad(*a, {AdErrorCode::NoFill, message});
}
void ScriptedAds::open(int id) {
  if (auto a = ad(id)) raiseOpening(*a);
}
void ScriptedAds::close(int id) {
  if (auto a = ad(id)) raiseClosed(*a);
}
void ScriptedAds::failShow(int id, const std::string& message) {
  if (auto a = ad(id)) raiseFailedToShow(*a, {AdErrorCode::NotReady, message});
}
void ScriptedAds::earnReward(int id, Reward r) {
  if (auto a = ad(id)) raiseReward(*a, r);
}

}  // namespace ih::ads
