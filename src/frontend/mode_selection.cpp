#include "frontend/mode_selection.hpp"

#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "platform/loader/scene_loader.hpp"
#include "services/custom_analytics.hpp"
#include "state/preferences.hpp"
#include "state/saved_keys.hpp"

namespace ih {

void ModeSelection::CareerLevelSelection() { chooseMode("CareerLevels", kCareer, "Career Mode Selection"); }

void ModeSelection::FreeLevelSelection() { chooseMode("FreeLevels", kFreeRide, "Checkpoint Mode Selection"); }

// The loader changes scene on a later frame, so "Modes" is in the store
// before the grid starts even though it is written after the request.
void ModeSelection::chooseMode(const char* gridScene, int mode, const char* analyticsEvent) {
  ButtonClickSound();
  if (Loading) Loading->setActive(true);
  if (auto* loader = Loading ? Loading->get<SceneLoader>() : nullptr) loader->load(gridScene);
  writeInt(keys::Modes, mode);
  modes = readInt(keys::Modes);
  debugLog(joinNumber("mode selected ", modes));
  CustomAnalytics::logDesignEvent(analyticsEvent);
}

void ModeSelection::BacktoMainMenu() {
  ButtonClickSound();
  runtime().loadScene("MainMenu");
}

void ModeSelection::ButtonClickSound() { playIfSoundOn(ClickSound); }

}  // namespace ih
