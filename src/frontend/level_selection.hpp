// The two level grids. A grid makes the unlocked level buttons pressable,
// labels the completed levels and the next one, writes the chosen level and
// starts that mode's gameplay scene through the loading screen.
//
// Unlock count k (the mode's unlock key): levels 0..k-1 can be chosen, of
// which 0..k-2 count as completed and k-1 is the next one to play.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/audio_source.hpp"
#include "platform/core/behaviour.hpp"
#include "platform/ui/widgets.hpp"

namespace ih {

// What the two grids share; each grid names its keys, scene and log lines.
class LevelGrid : public Behaviour {
 public:
  Ref<SceneObject> Loading;
  Ref<AudioSource> ClickSound;
  std::vector<Ref<Button>> LevelButtons;
  std::vector<Ref<Label>> levelStatusText;
  Ref<SceneObject> Proceed;
  int levelsCompleted = 0;

  void ButtonClickSound();
  void BacktoModes();
  void levelstatus();

  // The level last chosen on this screen, or -1 before any choice.
  int chosenLevel() const { return chosen_; }

  template <class T, class D>
  static void describeGrid(D& d) {
    d.field("Loading", &T::Loading);
    d.field("ClickSound", &T::ClickSound);
    d.field("LevelButtons", &T::LevelButtons);
    d.field("levelStatusText", &T::levelStatusText);
    d.field("Proceed", &T::Proceed);
    d.method("ButtonClickSound", &T::ButtonClickSound);
    d.method("BacktoModes", &T::BacktoModes);
    d.method("levelstatus", &T::levelstatus);
  }

 protected:
  // Makes buttons 0..count-1 pressable, re-reading the count for each button.
  void unlockFrom(const char* countKey);
  void chooseLevel(const char* levelKey, int levelNumber);
  void play(const char* gameplayScene);

 private:
  int chosen_ = -1;
};

class CareerLevelSelection : public LevelGrid {
 public:
  IH_COMPONENT(CareerLevelSelection)
  void onStart() override;
  void LevelSetting(int levelNumber);
  void PlayGame();
  void LevelsLockingUnlocking();

  template <class D>
  static void describe(D& d) {
    describeGrid<CareerLevelSelection>(d);
    d.method("LevelSetting", &CareerLevelSelection::LevelSetting);
    d.method("PlayGame", &CareerLevelSelection::PlayGame);
    d.method("LevelsLockingUnlocking", &CareerLevelSelection::LevelsLockingUnlocking);
  }
};

class FreeLevelSelection : public LevelGrid {
 public:
  IH_COMPONENT(FreeLevelSelection)
  void onStart() override;
  void LevelSettingFree(int levelNumber);
  void PlayGameFreeRide();
  void LevelsLockingUnlockingFree();

  template <class D>
  static void describe(D& d) {
    describeGrid<FreeLevelSelection>(d);
    d.method("LevelSettingFree", &FreeLevelSelection::LevelSettingFree);
    d.method("PlayGameFreeRide", &FreeLevelSelection::PlayGameFreeRide);
    d.method("LevelsLockingUnlockingFree", &FreeLevelSelection::LevelsLockingUnlockingFree);
  }
};

}  // namespace ih
