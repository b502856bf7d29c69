/*
 * Serves the game's own promotions through the ads interface, on a clock that moves only when
 * pump() is called. Loads, shows and closes change state at once but put their notifications in
 * pending_; beginFrame() and heldFrame() both lead to pump(), which runs the reward countdown and
 * then raises what is due. What is on screen lives in onScreen_, banners_, countdown_ and
 * rewardGranted_. syncOverlay() copies that into the view and the screen's covered areas, so a
 * change to any of it has to be followed by that call.
 */
#include "platform/ads/local_ads.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/log.hpp"

namespace ih::ads {

LocalAds::LocalAds(AdSettings settings) : settings_(std::move(settings)) {}

// The covered areas belong to the screen, so without this they would keep the banners' corners
// reserved after the SDK is gone.
LocalAds::~LocalAds() {
  if (Runtime::hasCurrent()) Runtime::current().screen().covered.clear();
}

LocalAds* LocalAds::current() { return dynamic_cast<LocalAds*>(AdsSdk::current()); }

// ---- the clock ---------------------------------------------------------------------

void LocalAds::schedule(double delay, std::function<void()> fire) {
  // A negative delay counts as 0. The rising order_ number keeps notifications with the same due
  // time in the order they were queued.
  pending_.push_back({clock_ + std::max(0.0, delay), order_++, std::move(fire)});
}

void LocalAds::beginFrame() {
  if (Runtime::hasCurrent()) pump(Runtime::current().time().unscaledFrameDuration);
}

// One held step counts for at most a third of a second: after a 2 second stall the countdown drops
// by 0.33, not by 2.
void LocalAds::heldFrame(double seconds) { pump(std::clamp(seconds, 0.0, 1.0 / 3.0)); }

void LocalAds::pump(double seconds) {
  clock_ += seconds;
  // Interstitials carry no reward and so no countdown. The count stops at exactly 0, which makes
  // the reward due once.
  if (onScreen_ && onScreen_->kind() != AdKind::Interstitial && countdown_ > 0) {
    countdown_ = std::max(0.0f, countdown_ - static_cast<float>(seconds));
    if (countdown_ <= 0) rewardDue_ = true;
  }
  // The grant is queued with no delay, so the loop below raises it in this same call. The captured
  // pointer keeps the ad alive until then.
  if (rewardDue_ && onScreen_) {
    rewardDue_ = false;
    rewardGranted_ = true;
    std::shared_ptr<Ad> ad = onScreen_;
    schedule(0, [this, ad] { raiseReward(*ad, Reward{"reward", 1}); });
  }
  // Raise what is due, oldest first; a listener may queue more for now.
  for (int guard = 0; guard < 10000; ++guard) {
    // The search starts afresh each round because a listener may have queued an earlier entry. The
    // cap of 10000 rounds ends the frame even if listeners keep queueing without delay; the rest
    // waits for the next pump.
    auto due = std::min_element(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // The small tolerance absorbs the rounding of many added frame times, so an entry isn't put
    // off by a frame.
    if (due == pending_.end() || due->due > clock_ + 1e-9) break;
    // Taken out of the queue before it runs: the callback may call schedule(), and growing
    // pending_ would invalidate `due`.
    std::function<void()> fire = std::move(due->fire);
    pending_.erase(due);
    fire();
  }
  syncOverlay();
}

// Deterministic fill: a running credit gains fillRate per request and a
// request fills when a whole unit has built up.
bool LocalAds::nextFill() {
  // The credit starts at 0.5. With a fillRate of 0.25 it goes 0.75, 1.0 (fills, back to 0), 0.25,
  // 0.5, 0.75, 1.0, so requests 2, 6 and 10 fill. The 1e-6 forgives sums that land just under 1.
  fillCredit_ += std::clamp(settings_.fillRate, 0.0f, 1.0f);
  if (fillCredit_ >= 1.0 - 1e-6) {
    fillCredit_ -= 1.0;
    return true;
  }
  return false;
}

AdError LocalAds::badUnit(const std::string& unit) {
  return {AdErrorCode::InvalidRequest, "Invalid ad unit identifier \"" + unit + "\": expected " + kUnitPrefix +
                                           "<16 digits>/<10 digits>."};
}

// ---- start-up -------------------------------------------------------------------

void LocalAds::start(std::function<void(const AdapterStatusMap&)> done) {
  AdapterStatusMap adapters;
  for (const auto& [name, ready] : settings_.adapters)
    adapters[name] = {ready ? AdapterState::Ready : AdapterState::NotReady, ready ? "Ready." : "Not configured."};
  schedule(0, [done = std::move(done), adapters] {
    if (done) done(adapters);
  });
}

// ---- ads ---------------------------------------------------------------------------

void LocalAds::adCreated(Ad& ad) {
  if (ad.kind() == AdKind::Banner) banners_.push_back(std::static_pointer_cast<BannerAd>(ad.shared_from_this()));
}

void LocalAds::loadAd(Ad& ad, const AdRequest&) {
  setState(ad, AdState::Loading);
  std::shared_ptr<Ad> keep = ad.shared_from_this();
  // Loading the same ad again raises its number to 2, so the first load's answer, still holding 1,
  // is dropped. An ad that has left Loading meanwhile, for instance by being destroyed, gets no
  // answer either.
  const int generation = ++loadGeneration_[ad.id()];
  // Whether this is still the ad's latest load; the answer of that load also
  // drops its entry, so only loads in flight are remembered.
  auto current = [this, keep, generation] {
    auto it = loadGeneration_.find(keep->id());
    bool latest = it != loadGeneration_.end() && it->second == generation;
    if (latest) loadGeneration_.erase(it);
    return latest && keep->state() == AdState::Loading;
  };
  if (!isWellFormedUnit(ad.unitId())) {
    AdError e = badUnit(ad.unitId());
    schedule(0, [this, keep, current, e] {
      if (current()) raiseFailedToLoad(*keep, e);
    });
    return;
  }
  // Decided at the request, not at the answer, so the pattern follows the order of requests. A
  // malformed unit has returned above and uses no credit.
  const bool fills = nextFill();
  schedule(settings_.latency, [this, keep, current, fills] {
    if (!current()) return;
    if (fills)
      raiseLoaded(*keep);
    else
      raiseFailedToLoad(*keep, {AdErrorCode::NoFill, "No fill."});
  });
}

void LocalAds::loadRewardedInterstitial(const std::string& unit, const AdRequest&, RewardedInterstitialAnswer answer) {
  if (!isWellFormedUnit(unit)) {
    AdError e = badUnit(unit);
    schedule(0, [answer, e] {
      if (answer) answer(nullptr, e);
    });
    return;
  }
  const bool fills = nextFill();
  schedule(settings_.latency, [this, unit, answer, fills] {
    if (!answer) return;
    if (!fills) {
      answer(nullptr, AdError{AdErrorCode::NoFill, "No fill."});
      return;
    }
    // The ad comes into being only once the load has filled, and is marked Loaded before the
    // listener receives it.
    std::shared_ptr<RewardedInterstitialAd> ad = makeRewardedInterstitial(unit);
    setState(*ad, AdState::Loaded);
    answer(ad, std::nullopt);
  });
}

void LocalAds::showAd(Ad& ad) {
  std::shared_ptr<Ad> keep = ad.shared_from_this();
  auto refuse = [&](AdErrorCode code, std::string message) {
    schedule(0, [this, keep, code, message] { raiseFailedToShow(*keep, {code, message}); });
  };
  // Tested first, so showing the ad that is already on screen reports ScreenBusy, not AlreadyUsed.
  // A refusal leaves the ad's state and the screen as they were.
  if (onScreen_) return refuse(AdErrorCode::ScreenBusy, "Another ad is on screen.");
  if (ad.state() == AdState::Showing || ad.state() == AdState::Closed)
    return refuse(AdErrorCode::AlreadyUsed, "The ad has already been shown.");
  if (!ad.loaded()) return refuse(AdErrorCode::NotReady, "The ad has not loaded yet.");
  // These change before the call returns, so holdingGame() is true at once and a second show in
  // the same frame is refused. Only the opening notification waits for the next pump.
  setState(ad, AdState::Showing);
  onScreen_ = keep;
  countdown_ = ad.kind() == AdKind::Interstitial ? 0.0f : settings_.rewardSeconds;
  rewardGranted_ = false;
  // With rewardSeconds at 0 there is no countdown for pump() to finish, so the reward is made due
  // here and granted at the next pump, after the opening notification.
  rewardDue_ = ad.kind() != AdKind::Interstitial && countdown_ <= 0;
  schedule(0, [this, keep] { raiseOpening(*keep); });
  syncOverlay();
}

void LocalAds::closeAdOnScreen() {
  if (!onScreen_) return;
  std::shared_ptr<Ad> ad = std::move(onScreen_);
  onScreen_ = nullptr;
  countdown_ = 0;
  rewardDue_ = false;  // closed early: no reward
  // The closed notification comes before the Destroyed state for an ad whose destruction was put
  // off by destroyAd(). rewardGranted_ keeps its value until the next show.
  schedule(0, [this, ad] {
    raiseClosed(*ad);
    if (destroyAfterClose_.erase(ad->id())) setState(*ad, AdState::Destroyed);
  });
  syncOverlay();
}

void LocalAds::destroyAd(Ad& ad) {
  // An ad on screen stays there until it is closed; it goes afterwards.
  if (onScreen_.get() == &ad) {
    destroyAfterClose_.insert(ad.id());
    return;
  }
  setState(ad, AdState::Destroyed);
  banners_.erase(std::remove_if(banners_.begin(), banners_.end(), [&](auto& b) { return b.get() == &ad; }),
                 banners_.end());
  if (ad.kind() == AdKind::Banner) syncOverlay();
}

void LocalAds::bannerVisibilityChanged(BannerAd&) { syncOverlay(); }

// ---- what is on screen -----------------------------------------------------------

std::vector<std::shared_ptr<const BannerAd>> LocalAds::displayedBanners() const {
  std::vector<std::shared_ptr<const BannerAd>> out;
  for (auto& b : banners_)
    if (b->displayed()) out.push_back(b);
  return out;
}

PixelRect LocalAds::bannerRect(const BannerAd& banner, const Screen& screen) {
  PixelRect r;
  // On a 1920x1080 screen at scale 2, a 320x50 banner becomes 640x100 pixels; at TopRight it sits
  // at x 1280, y 980, since y grows upwards.
  r.width = static_cast<float>(banner.size().width) * screen.dipScale();
  r.height = static_cast<float>(banner.size().height) * screen.dipScale();
  const bool right = banner.corner() == Corner::TopRight || banner.corner() == Corner::BottomRight;
  const bool top = banner.corner() == Corner::TopLeft || banner.corner() == Corner::TopRight;
  r.x = right ? static_cast<float>(screen.width) - r.width : 0.0f;
  r.y = top ? static_cast<float>(screen.height) - r.height : 0.0f;
  return r;
}

const Promotion& LocalAds::promotionFor(const Ad& ad) {
  static const std::array<Promotion, 6> promotions{{
      {"Cargo Truck", "Load the army's vehicles and haul them to the front."},
      {"Helicopter", "Take off, fly the rotor and land on the pad."},
      {"Gun Tractor", "Hook up the howitzer and tow it into position."},
      {"Free Ride", "Race the checkpoint runs against the clock."},
      {"Career", "Mission after mission: unlock them all."},
      {"Army Ship", "Carry the convoy across the water."},
  }};
  // Ad 7 gives index 1, "Helicopter"; ids six apart share a promotion.
  return promotions[static_cast<size_t>(ad.id()) % promotions.size()];
}

void LocalAds::syncOverlay() {
  if (!Runtime::hasCurrent()) return;
  HouseAdView::State state;
  state.banners = displayedBanners();
  state.onScreen = onScreen_;
  state.rewardSecondsLeft = countdown_;
  state.rewardGranted = rewardGranted_;
  // The banners hold their corners of the screen: the UI's safe area leaves them free.
  Screen& screen = Runtime::current().screen();
  // Rebuilt from nothing each time, so an area added to this list by other code would not survive
  // the next sync.
  screen.covered.clear();
  for (auto& b : state.banners) {
    PixelRect r = bannerRect(*b, screen);
    screen.covered.push_back({r.x, r.y, r.width, r.height});
  }
  view_.refresh(Runtime::current(), state);
}

void frameOrHold(Runtime& rt, double seconds) {
  // The held frame reaches this SDK through its System hook, with input and
  // the UI, so the ad's own buttons work while the game stands still.
  if (LocalAds* ads = LocalAds::current(); ads && ads->holdingGame())
    rt.heldFrame(seconds);
  else
    rt.frame(seconds);
}

}  // namespace ih::ads
