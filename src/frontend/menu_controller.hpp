// MenuController: the main menu. Writes the first-run defaults, restores the
// settings panel from the saved preferences, preloads the ads and moves
// between the main panel, the settings panel and the exit confirmation.
#pragma once

#include "platform/audio/audio_source.hpp"
#include "platform/core/behaviour.hpp"
#include "platform/ui/widgets.hpp"
#include "state/links.hpp"
#include "state/preferences.hpp"

namespace ih {

// Holds references to the menu's widgets and the handlers they call. The widget references may be
// empty: the code tests Loading before using it, and the panels go through shared helpers. The
// saved preferences, not these fields, carry settings from one visit to the next.
class MenuController : public Behaviour {
 public:
  IH_COMPONENT(MenuController)
  Ref<SceneObject> MainMenu;
  Ref<SceneObject> SettingPanel;
  Ref<SceneObject> menuCamera;
  // Both the screen shown while loading and the carrier of the SceneLoader that ModesSelection
  // uses.
  Ref<SceneObject> Loading;
  Ref<SceneObject> ExitPanel;
  // Sound and Music mirror saved volumes; the other three, together with Joystick, form the set of
  // control schemes built by schemeToggles().
  Ref<Toggle> Sound, Music, Steering, Buttons, Tilt;
  Ref<Toggle> Joystick;  // the joystick scheme's toggle; absent in older panels
  // Replaced in onCreate when this object has an AudioSource of its own.
  Ref<AudioSource> ClickSound;
  // Follows the saved music value, while ClickSound follows the sound value.
  Ref<AudioSource> MenuMusic;

  // Settles preferences, audio and toggles; the panels are left to onStart.
  void onCreate() override;
  void onStart() override;

  // Bound to the menu's widgets.
  void ModesSelection();
  void Setting();
  void Setting_OK();
  void BackToManu();
  void ExitApp();
  void QuitYes();
  void QuitNo();
  void Rate();
  void More();
  void Privacy();
  void MoreGame();
  void WatchVideo();
  // Called by most of the other handlers and also bound by itself, so a widget can click without
  // doing anything else.
  void ButtonClickSound();
  void SoundController();
  void MusicController();
  void ctrlButtons();
  void ctrlSteering();
  void ctrlTilt();
  void ctrlJoystick();
  // Takes a scheme by number instead of by toggle.
  void SetMobileController(int index);

  // Pairs each public widget reference and handler with a name. A new one needs an entry here to
  // be reachable by that name; the private helpers are left out because only onCreate and the
  // toggle handlers use them.
  template <class D>
  static void describe(D& d) {
    d.field("MainMenu", &MenuController::MainMenu);
    d.field("SettingPanel", &MenuController::SettingPanel);
    d.field("menuCamera", &MenuController::menuCamera);
    d.field("Loading", &MenuController::Loading);
    d.field("ExitPanel", &MenuController::ExitPanel);
    d.field("Sound", &MenuController::Sound);
    d.field("Music", &MenuController::Music);
    d.field("Steering", &MenuController::Steering);
    d.field("Buttons", &MenuController::Buttons);
    d.field("Tilt", &MenuController::Tilt);
    d.field("Joystick", &MenuController::Joystick);
    d.field("ClickSound", &MenuController::ClickSound);
    d.field("MenuMusic", &MenuController::MenuMusic);
    d.method("ModesSelection", &MenuController::ModesSelection);
    d.method("Setting", &MenuController::Setting);
    d.method("Setting_OK", &MenuController::Setting_OK);
    d.method("BackToManu", &MenuController::BackToManu);
    d.method("ExitApp", &MenuController::ExitApp);
    d.method("QuitYes", &MenuController::QuitYes);
    d.method("QuitNo", &MenuController::QuitNo);
    d.method("Rate", &MenuController::Rate);
    d.method("More", &MenuController::More);
    d.method("Privacy", &MenuController::Privacy);
    d.method("MoreGame", &MenuController::MoreGame);
    d.method("WatchVideo", &MenuController::WatchVideo);
    d.method("ButtonClickSound", &MenuController::ButtonClickSound);
    d.method("SoundController", &MenuController::SoundController);
    d.method("MusicController", &MenuController::MusicController);
    d.method("ctrlButtons", &MenuController::ctrlButtons);
    d.method("ctrlSteering", &MenuController::ctrlSteering);
    d.method("ctrlTilt", &MenuController::ctrlTilt);
    d.method("ctrlJoystick", &MenuController::ctrlJoystick);
    d.method("SetMobileController", &MenuController::SetMobileController);
  }

 private:
  // Has to run before the two restore steps, which read the keys it writes.
  void writeFirstRunDefaults();
  // Needs ClickSound already settled, since it applies the saved volume to that source.
  void restoreAudio();
  void restoreSchemeToggles();
  // The braces fill SchemeToggles by position, and the order here (Buttons, Steering, Tilt,
  // Joystick) is not the order in which the fields are declared above. Swapping two entries would
  // tie a toggle to the wrong scheme. The set is built anew on each call, so it reflects the
  // current references.
  SchemeToggles schemeToggles() const { return {Buttons, Steering, Tilt, Joystick}; }
  // The menu switches the scheme before it writes the keys.
  static constexpr SchemeSteps kSchemeSteps = SchemeSteps::SwitchThenWrite;
};

}  // namespace ih
