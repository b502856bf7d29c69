/*
 * Runs both level grids through one shared path, with the subclasses supplying the saved keys, the
 * gameplay scene and the log lines. On start a grid hides Proceed, reads its unlock count, enables
 * buttons and writes labels. A level button then leads to chooseLevel, which saves the number and
 * reveals Proceed, and play hands the scene name to the loader on the loading screen.
 */
#include "frontend/level_selection.hpp"

#include <algorithm>

#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "platform/loader/scene_loader.hpp"
#include "services/varnel_controller.hpp"
#include "state/preferences.hpp"
#include "state/saved_keys.hpp"

namespace ih {

// Shared steps -----------------------------------------------------------------

void LevelGrid::ButtonClickSound() { playIfSoundOn(ClickSound); }

void LevelGrid::BacktoModes() {
  ButtonClickSound();
  runtime().loadScene("ModeSelection");
}

// Only ever enables buttons, so a level stays locked only if its button was not interactable to
// begin with. A count of 3 enables buttons 0, 1 and 2.
void LevelGrid::unlockFrom(const char* countKey) {
  // The cast keeps the comparison signed: a negative count enables nothing, where an unsigned
  // comparison would enable them all.
  for (size_t i = 0; static_cast<long long>(i) < readInt(countKey) && i < LevelButtons.size(); ++i)
    if (LevelButtons[i]) LevelButtons[i]->interactable = true;
}

// Every level below the next one reads "Completed", the next one "New". The
// rule holds for any count, up to the labels the grid has: a fixed upper
// bound would wipe the labels off a grid whose player has gone past it.
void LevelGrid::levelstatus() {
  int k = levelsCompleted;
  // Below two unlocked levels no label is touched, and each keeps the text it already has.
  if (k < 2) return;
  int labels = static_cast<int>(levelStatusText.size());
  // With k = 4, labels 0 to 2 read "Completed" and label 3 reads "New"; on a grid of three labels
  // the "New" one is simply left out.
  for (int i = 0; i <= k - 2 && i < labels; ++i)
    if (levelStatusText[i]) levelStatusText[i]->text = "Completed";
  if (k - 1 < labels && levelStatusText[k - 1]) levelStatusText[k - 1]->text = "New";
}

// Takes the number as given and does not compare it with the unlock count; what holds a locked
// level back is its button not being interactable.
void LevelGrid::chooseLevel(const char* levelKey, int levelNumber) {
  ButtonClickSound();
  writeInt(levelKey, levelNumber);
  chosen_ = levelNumber;
  if (Proceed) Proceed->setActive(true);
}

void LevelGrid::play(const char* gameplayScene) {
  ButtonClickSound();
  if (auto* ads = VarnelController::Instance.get()) ads->ShowInterstitialAd();
  if (Loading) Loading->setActive(true);
  // The loader is a component of the Loading object, so without that object no scene is requested.
  if (auto* loader = Loading ? Loading->get<SceneLoader>() : nullptr) loader->load(gameplayScene);
}

// Career -----------------------------------------------------------------------

void CareerLevelSelection::onStart() {
  // Hidden until chooseLevel shows it again, so the way onward appears only after a level is
  // picked on this visit.
  if (Proceed) Proceed->setActive(false);
  // Must be set before levelstatus, which works from this field. Unlocking does not use it:
  // unlockFrom reads the saved key itself.
  levelsCompleted = readInt(keys::LevelCompleted);
  debugLog(joinNumber("levelCompelte: ", levelsCompleted));
  LevelsLockingUnlocking();
  levelstatus();
  if (auto* ads = VarnelController::Instance.get()) ads->Initialize();
}

void CareerLevelSelection::LevelsLockingUnlocking() { unlockFrom(keys::LevelCompleted); }

void CareerLevelSelection::LevelSetting(int levelNumber) { chooseLevel(keys::LevelNumber, levelNumber); }

void CareerLevelSelection::PlayGame() { play("GamePlay"); }

// Free ride --------------------------------------------------------------------

void FreeLevelSelection::onStart() {
  if (Proceed) Proceed->setActive(false);
  // Free ride has its own count and chosen-level keys, so progress in one mode does not unlock
  // levels in the other.
  levelsCompleted = readInt(keys::LevelCompletedFree);
  debugLog(joinNumber("level ", levelsCompleted));
  debugLog(joinNumber("Level Number Free", readInt(keys::LevelNumberFree)));
  LevelsLockingUnlockingFree();
  debugLog(joinNumber("level ", levelsCompleted));
  levelstatus();
  if (auto* ads = VarnelController::Instance.get()) ads->Initialize();
}

void FreeLevelSelection::LevelsLockingUnlockingFree() { unlockFrom(keys::LevelCompletedFree); }

void FreeLevelSelection::LevelSettingFree(int levelNumber) {
  chooseLevel(keys::LevelNumberFree, levelNumber);
  debugLog(joinNumber("levelNumberFree", levelNumber));
}

void FreeLevelSelection::PlayGameFreeRide() { play("GamePlayFreeRide"); }

}  // namespace ih
