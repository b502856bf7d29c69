// A headless runtime with a scripted ads SDK and a controller scene.
#pragma once

#include <gmock/gmock.h>

#include <map>
#include <string>

#include "platform/ads/ad_settings.hpp"
#include "platform/ads/scripted_ads.hpp"
#include "services/varnel_controller.hpp"
#include "support/runtime_fixture.hpp"

namespace ih::testing {

// The four ids differ only in the last digit, so a test can tell which unit an ad was asked for.
// Being inline, they can be defined in a header that several test files include.
inline const char* kBannerUnit = "ih-ads-1111111111111111/1000000001";
inline const char* kRectUnit = "ih-ads-1111111111111111/1000000002";
inline const char* kInterstitialUnit = "ih-ads-1111111111111111/1000000003";
inline const char* kRewardedUnit = "ih-ads-1111111111111111/1000000004";

// Counts the public notifications it is bound to.
class NotificationCounter : public Behaviour {
 public:
  IH_COMPONENT(NotificationCounter)
  std::map<std::string, int> seen;
};

class AdControllerTest : public RuntimeTest {
 protected:
  ads::ScriptedAds sdk;
  // Copied when the fixture is constructed, before SetUp overwrites the global settings; TearDown
  // puts this copy back so that no test's units leak into the next.
  ads::AdSettings saved = ads::adSettings();
  NotificationCounter* counter = nullptr;
  // Each BoundCall keeps a pointer to its entry here. A std::map does not move its entries when
  // others are added, so the pointers stay good while bindAll fills it.
  std::map<std::string, MethodBinding> bindings;

  void SetUp() override {
    ads::AdSettings& s = ads::adSettings();
    s.bannerUnit = kBannerUnit;
    s.rectangleUnit = kRectUnit;
    s.interstitialUnit = kInterstitialUnit;
    s.rewardedUnit = kRewardedUnit;
    s.keyword = "army trucks";
    s.testDevice = "device-7";
  }
  void TearDown() override { ads::adSettings() = saved; }

  // Builds a scene holding a controller (bound to a counter) and loads it now.
  VarnelController* loadControllerScene(const std::string& name) {
    VarnelController* made = nullptr;
    loadNow(name, [&](Runtime& r) {
      SceneObject& o = r.create("Ads");
      made = &o.add<VarnelController>();
      counter = &r.create("Counter").add<NotificationCounter>();
      bindAll(*made, *counter);
    });
    return made;
  }

  void bindAll(VarnelController& c, NotificationCounter& n) {
    auto bind = [&](Bindings& b, const std::string& what) {
      // The name is captured by value because the call runs long after bind has returned. The cast
      // holds because the target set below is the NotificationCounter itself.
      bindings[what] = {MethodBinding::Arg::None, [what](Component& comp, int, const std::string&) {
                          ++static_cast<NotificationCounter&>(comp).seen[what];
                        }};
      BoundCall call;
      call.target = Ref<Component>(&n);
      call.method = &bindings[what];
      b.push_back(call);
    };
    bind(c.OnAdLoadedEvent, "loaded");
    bind(c.OnAdFailedToLoadEvent, "failedToLoad");
    bind(c.OnAdOpeningEvent, "opening");
    bind(c.OnAdFailedToShowEvent, "failedToShow");
    bind(c.OnUserEarnedRewardEvent, "earnedReward");
    bind(c.OnAdClosedEvent, "closed");
  }

  // Gives 0 both before a scene is loaded and for a notification that never came; count is asked
  // first because at throws on a missing key.
  int seen(const std::string& what) const { return counter ? (counter->seen.count(what) ? counter->seen.at(what) : 0) : 0; }
  static std::string id(const std::shared_ptr<ads::Ad>& a) { return "#" + std::to_string(a->id()); }
  // Takes pointers to the concrete ad types as they are; an ad with id 3 reads "#3" in either
  // overload.
  template <class T>
  static std::string id(const std::shared_ptr<T>& a) {
    return "#" + std::to_string(a->id());
  }
};

}  // namespace ih::testing
