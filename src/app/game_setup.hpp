// Everything the game runs with: the platform services plugged into the
// runtime and every class scene files may name.
#pragma once

#include <memory>
#include <string>

#include "platform/core/runtime.hpp"

namespace ih {
class Mixer;
class UiSystem;
class PhysicsWorld;
namespace ads {
class LocalAds;
}
namespace analytics {
class LocalAnalytics;
}
struct BuildSettings;
}  // namespace ih

namespace ih::app {

// Registers the classes of every folder with ClassRegistry::global() (once).
void registerAllClasses();

// The services a run of the game needs, in the order the frame loop calls them.
class GameServices {
 public:
  // `audioDevice` opens the sound card (window runs); headless runs mix
  // silently. Generated sounds are kept in `cacheFolder` ("" keeps none).
  GameServices(Runtime& rt, const BuildSettings& settings, const std::string& dataFolder, bool audioDevice,
               const std::string& cacheFolder = "");
  ~GameServices();
  GameServices(const GameServices&) = delete;
  GameServices& operator=(const GameServices&) = delete;

  UiSystem& ui() { return *ui_; }

 private:
  Runtime& rt_;
  std::unique_ptr<Mixer> mixer_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<ads::LocalAds> ads_;
  std::unique_ptr<analytics::LocalAnalytics> analytics_;
};

}  // namespace ih::app
