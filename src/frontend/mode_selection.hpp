// ModeSelection: the mode screen. Writes "Modes" and opens that mode's grid
// through the loading screen; back returns to the main menu directly.
#pragma once

#include "platform/audio/audio_source.hpp"
#include "platform/core/behaviour.hpp"

namespace ih {

class ModeSelection : public Behaviour {
 public:
  IH_COMPONENT(ModeSelection)
  Ref<SceneObject> Loading;
  Ref<AudioSource> ClickSound;
  int modes = 0;

  void CareerLevelSelection();
  void FreeLevelSelection();
  void BacktoMainMenu();
  void ButtonClickSound();

  template <class D>
  static void describe(D& d) {
    d.field("Loading", &ModeSelection::Loading);
    d.field("ClickSound", &ModeSelection::ClickSound);
    d.method("CareerLevelSelection", &ModeSelection::CareerLevelSelection);
    d.method("FreeLevelSelection", &ModeSelection::FreeLevelSelection);
    d.method("BacktoMainMenu", &ModeSelection::BacktoMainMenu);
    d.method("ButtonClickSound", &ModeSelection::ButtonClickSound);
  }

 private:
  void chooseMode(const char* gridScene, int mode, const char* analyticsEvent);
};

}  // namespace ih
