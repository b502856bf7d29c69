// Runs the front end's real scene files headless: the store in memory, the
// UI system routing clicks, scripted ads and analytics that record calls.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/register_classes.hpp"
#include "level/register_classes.hpp"
#include "mechanics/register_classes.hpp"
#include "platform/ads/scripted_ads.hpp"
#include "platform/analytics/test_analytics.hpp"
#include "platform/audio/audio_classes.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/log.hpp"
#include "platform/core/open_link.hpp"
#include "platform/core/settings_store.hpp"
#include "platform/data/build_settings.hpp"
#include "platform/data/class_description.hpp"
#include "platform/data/scene_files.hpp"
#include "platform/loader/scene_loader.hpp"
#include "platform/render/render_classes.hpp"
#include "platform/ui/ui_classes.hpp"
#include "platform/ui/ui_system.hpp"
#include "services/services_classes.hpp"
#include "state/links.hpp"
#include "support/runtime_fixture.hpp"

namespace ih::testing {

inline std::vector<std::string>& openedLinks() {
  static std::vector<std::string> links;
  return links;
}

class FrontendTest : public RuntimeTest {
 protected:
  static void SetUpTestSuite() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    ClassRegistry& r = ClassRegistry::global();
    registerUiClasses(r);
    registerAudioClasses(r);
    registerRenderClasses(r);
    registerLoaderClasses(r);
    registerServicesClasses(r);
    registerFrontendClasses(r);
    registerMechanicsClasses(r);  // the garage's turntable
    registerLevelClasses(r);      // the boot subtitle types itself
  }

  void SetUp() override {
    rt.addSystem(store.get());
    rt.addSystem(&ui);
    installSceneFiles(rt, IH_DEFAULT_ASSET_DIR);
    BuildSettings settings;
    ASSERT_TRUE(loadBuildSettings(IH_DEFAULT_ASSET_DIR, settings));
    rt.setSceneAliases(settings.sceneAliases);
    setLinks(settings.section("links"));
    openedLinks().clear();
    setLinkOpener([](const std::string& url) {
      openedLinks().push_back(url);
      return true;
    });
  }

  void TearDown() override { rt.removeSystem(store.get()); }

  // Loads a scene file now and runs its first frame (start steps).
  void open(const std::string& scene) {
    ASSERT_TRUE(rt.loadSceneNow(scene)) << scene;
    frames(1);
  }
  // Runs frames until the active scene is `scene` (at most `seconds`).
  bool runUntilScene(const std::string& scene, double seconds = 10) {
    for (double t = 0; t < seconds; t += kDt) {
      if (rt.activeSceneName() == scene && !rt.sceneChangePending()) return true;
      rt.frame(kDt);
    }
    return rt.activeSceneName() == scene;
  }

  SceneObject& at(const std::string& path) {
    SceneObject* o = rt.findIncludingInactive(path);
    if (!o) ADD_FAILURE() << "no object " << path;
    return *o;
  }
  template <class T>
  T& component(const std::string& path) {
    T* c = at(path).get<T>();
    if (!c) ADD_FAILURE() << path << " has no " << T::kClassName;
    return *c;
  }
  bool active(const std::string& path) { return at(path).activeInHierarchy(); }
  // Half a second, as a player waits for a panel to slide in before pressing on it.
  void settle() { frames(30); }
  // A player's click: a pointer at the widget's centre through the UI
  // system's routing, then one frame. Fails saying what covers the widget.
  ::testing::AssertionResult click(const std::string& path) {
    SceneObject& o = at(path);
    std::string why = ui.pointerObstacle(o);
    bool ok = ui.click(o);
    frames(1);
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << path << ": " << why;
  }
  // Every saved key as "KEY=VALUE", sorted.
  std::vector<std::string> savedKeys() const {
    std::vector<std::string> out;
    for (const auto& e : store->entries())
      out.push_back(e.key + "=" + (e.type == SavedSettings::Type::Int ? std::to_string(e.intValue)
                                                                       : numberText(e.floatValue)));
    return out;
  }
  int calls(const std::string& prefix) const {
    int n = 0;
    for (const std::string& c : ads.calls())
      if (c.rfind(prefix, 0) == 0) ++n;
    return n;
  }

  int callsContaining(const std::string& part) const {
    int n = 0;
    for (const std::string& c : ads.calls())
      if (c.find(part) != std::string::npos) ++n;
    return n;
  }

  std::unique_ptr<SavedSettings> store = SavedSettings::inMemory();
  ads::ScriptedAds ads;
  analytics::TestAnalytics analytics;
  UiSystem ui{rt};
  LogCapture log;
};

}  // namespace ih::testing
