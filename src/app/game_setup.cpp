/*
 * Brings up the services of a run around one Runtime and takes them down again. Classes, links,
 * scene aliases and ad settings are put in place before any service is built. The mixer, ads and
 * UI are then added as systems, while physics is built on the Runtime and analytics on the data
 * folder. The Runtime must outlive GameServices, whose destructor still calls it.
 */
#include "app/game_setup.hpp"

#include "frontend/register_classes.hpp"
#include "level/register_classes.hpp"
#include "mechanics/register_classes.hpp"
#include "platform/ads/ad_settings.hpp"
#include "platform/ads/local_ads.hpp"
#include "platform/analytics/local_analytics.hpp"
#include "platform/audio/audio_classes.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/data/build_settings.hpp"
#include "platform/data/class_description.hpp"
#include "platform/loader/scene_loader.hpp"
#include "platform/physics/physics_classes.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/render_classes.hpp"
#include "platform/render/overlay.hpp"
#include "platform/render/texture_cache.hpp"
#include "platform/ui/draw.hpp"
#include "app/ui_overlay.hpp"
#include "platform/ui/ui_classes.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/vehicle/vehicle_classes.hpp"
#include "services/services_classes.hpp"
#include "state/links.hpp"

namespace ih::app {

// The flag is set before the work, so a repeated call returns at once and no class is added twice.
void registerAllClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  ClassRegistry& r = ClassRegistry::global();
  registerPhysicsClasses(r);
  registerVehicleClasses(r);
  registerRenderClasses(r);
  registerUiClasses(r);
  registerAudioClasses(r);
  registerLoaderClasses(r);
  registerServicesClasses(r);
  registerLevelClasses(r);
  registerMechanicsClasses(r);
  registerFrontendClasses(r);
}

GameServices::GameServices(Runtime& rt, const BuildSettings& settings, const std::string& dataFolder,
                           bool audioDevice, const std::string& cacheFolder)
    : rt_(rt) {
  registerAllClasses();
  setLinks(settings.section("links"));
  rt.setSceneAliases(settings.sceneAliases);
  ads::useAdSettings(settings.section("ads"));
  // Read back after useAdSettings has taken the section, so LocalAds below is built from the
  // settings just applied.
  ads::AdSettings adSettings = ads::adSettings();
  // The window opens while the sound system starts: neither waits for the other.
  mixer_ = std::make_unique<Mixer>(audioDevice ? SoundDevice::OpenInBackground : SoundDevice::None,
                                   AssetCache(cacheFolder));
  setTextureCache(rt, AssetCache(cacheFolder));
  physics_ = std::make_unique<PhysicsWorld>(rt);
  ui_ = std::make_unique<UiSystem>(rt);
  ads_ = std::make_unique<ads::LocalAds>(adSettings);
  analytics_ = std::make_unique<analytics::LocalAnalytics>(dataFolder);
  // The Runtime gets bare pointers and the unique_ptr members keep ownership, so each system added
  // here needs its removal in the destructor.
  rt.addSystem(mixer_.get());
  rt.addSystem(ads_.get());
  rt.addSystem(ui_.get());
  // The window driver draws the canvases over the 3D scene with the UI's fonts.
  installUiOverlay(rt);
}

// Shutdown comes first, while the services still exist for whatever it calls. The drawer, font
// loader and systems are then detached before the members are destroyed.
GameServices::~GameServices() {
  rt_.shutdown();
  setOverlayDrawer(rt_, {});
  setFontLoader(rt_, {});
  rt_.removeSystem(ui_.get());
  rt_.removeSystem(ads_.get());
  rt_.removeSystem(mixer_.get());
}

}  // namespace ih::app
