// Runs the real gameplay scenes headless, as the game runs them: an in-memory
// store the test fills before the scene loads, the game's own services
// (mixer, physics, UI, ads, analytics), and a fixed frame time. Ads and
// analytics are swapped for the recording test SDKs so that interstitial
// requests and events can be counted.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/game_setup.hpp"
#include "level/game_manager.hpp"
#include "level/level_objective.hpp"
#include "platform/ads/scripted_ads.hpp"
#include "platform/analytics/test_analytics.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/settings_store.hpp"
#include "platform/data/build_settings.hpp"
#include "platform/data/scene_files.hpp"
#include "platform/physics/collider.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/widgets.hpp"
#include "platform/vehicle/autopilot.hpp"
#include "platform/vehicle/vehicle_controller.hpp"
#include "platform/vehicle/vehicle_controls.hpp"
#include "state/saved_keys.hpp"

namespace ih::testing {

// A trigger zone of the given tag where the truck can be put.
inline SceneObject& addZone(Runtime& rt, const std::string& tag, Vec3 at) {
  SceneObject& zone = rt.create(tag + " Zone", rt.find("Levels/Level 0"));
  zone.setActive(false);
  zone.setTag(tag);
  zone.transform().setPosition(at);
  BoxCollider& box = zone.add<BoxCollider>();
  box.size = {8, 4, 8};
  box.center = {0, 2, 0};
  box.isTrigger = true;
  zone.setActive(true);
  return zone;
}

class GameplayTest : public ::testing::Test {
 protected:
  static constexpr double kDt = 1.0 / 60.0;
  static constexpr const char* kTruck = "Levels/Level 0/Player Truck";

  void SetUp() override {
    rt.addSystem(store.get());
    BuildSettings settings;
    ASSERT_TRUE(loadBuildSettings(IH_DEFAULT_ASSET_DIR, settings));
    services = std::make_unique<app::GameServices>(rt, settings, "", false);
    // Made after the game's own SDKs, so these are the current ones.
    ads = std::make_unique<ads::ScriptedAds>();
    analytics = std::make_unique<analytics::TestAnalytics>();
    installSceneFiles(rt, IH_DEFAULT_ASSET_DIR);
  }

  void TearDown() override {
    services.reset();
    rt.removeSystem(store.get());
  }

  // ---- saved keys (written before the scene loads) ----
  void setInt(const char* key, int v) { store->setInt(key, v); }
  void setFloat(const char* key, float v) { store->setFloat(key, v); }
  int getInt(const char* key) const { return store->getInt(key); }
  float getFloat(const char* key) const { return store->getFloat(key); }

  // The keys a first main-menu visit leaves, plus a mode and level.
  void firstRunKeys(int mode, int level) {
    setFloat(keys::SoundValue, 1);
    setFloat(keys::MusicValue, 1);
    setInt(keys::Steering, 1);
    setInt(keys::FirstTimePlay, 1);
    setInt(keys::Controlls, 1);
    setInt(keys::LevelCompleted, 1);
    setInt(keys::LevelCompletedFree, 1);
    setInt(keys::Modes, mode);
    setInt(mode == kFreeRide ? keys::LevelNumberFree : keys::LevelNumber, level);
  }

  // ---- scenes and frames ----
  void load(const std::string& scene) {
    ASSERT_TRUE(rt.loadSceneNow(scene)) << scene;
    rt.frame(kDt);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame(kDt);
  }
  // Frames covering `seconds` of frame time.
  void run(double seconds) { frames(static_cast<int>(std::lround(seconds / kDt))); }
  // Runs frames until `done` holds; false if it never did within `seconds`.
  bool runUntil(const std::function<bool()>& done, double seconds) {
    for (double t = 0; t < seconds; t += kDt) {
      if (done()) return true;
      rt.frame(kDt);
    }
    return done();
  }
  bool runUntilScene(const std::string& scene, double seconds = 6) {
    return runUntil([&] { return rt.activeSceneName() == scene && !rt.sceneChangePending(); }, seconds);
  }
  // A key that goes down for exactly one frame.
  void press(Key k) {
    rt.input().injectKey(k, true);
    rt.frame(kDt);
    rt.input().injectKey(k, false);
    rt.frame(kDt);
  }

  // ---- the level ----
  gameManager& gm() {
    gameManager* g = gameManager::instance.get();
    if (!g) throw std::runtime_error("no level manager");
    return *g;
  }
  SceneObject& at(const std::string& path) {
    SceneObject* o = rt.findIncludingInactive(path);
    // Thrown rather than dereferenced: the test fails, the run goes on.
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  template <class T>
  T& component(const std::string& path) {
    T* c = at(path).get<T>();
    if (!c) throw std::runtime_error(path + " has no " + T::kClassName);
    return *c;
  }
  bool active(const std::string& path) { return at(path).activeInHierarchy(); }
  std::string text(const std::string& path) { return component<Label>(path).text; }
  VehicleController& truck() { return component<VehicleController>(kTruck); }
  // Puts the truck down at `p`, standing still, facing +Z.
  void placeTruck(Vec3 p) { truck().placeAt(p, Quat::identity()); }
  Vec3 positionOf(const std::string& path) { return at(path).transform().position(); }

  // Closes the briefing as its play button does (without waiting for the typing).
  void closeBriefing() {
    component<Level_Objective>("Canvas/Objective").Play();
    rt.frame(kDt);
  }
  // A player's click: a pointer at the widget's centre through the UI
  // system's routing, then one frame. Fails saying what covers the widget.
  ::testing::AssertionResult click(const std::string& path) {
    SceneObject& o = at(path);
    std::string why = services->ui().pointerObstacle(o);
    bool ok = services->ui().click(o);
    rt.frame(kDt);
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << path << ": " << why;
  }
  AudioSource& sound(const std::string& name) { return component<AudioSource>("Sounds/" + name); }

  int adCalls(const std::string& prefix) const {
    int n = 0;
    for (const std::string& c : ads->calls())
      if (c.rfind(prefix, 0) == 0) ++n;
    return n;
  }

  std::unique_ptr<SavedSettings> store = SavedSettings::inMemory();
  Runtime rt;
  std::unique_ptr<ads::ScriptedAds> ads;
  std::unique_ptr<analytics::TestAnalytics> analytics;
  std::unique_ptr<app::GameServices> services;
  LogCapture log;
};

}  // namespace ih::testing
