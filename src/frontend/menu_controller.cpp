/*
 * Brings the main menu up in two steps and then answers its widgets. The creation step settles the
 * saved preferences and makes sounds and toggles match them; the start step puts the panels in
 * their opening state. After that each handler swaps panels, opens a link, shows an ad or passes a
 * toggle to the shared preference helpers, which are given the key, widget and source or the
 * scheme toggles to work on.
 */
#include "frontend/menu_controller.hpp"

#include "platform/core/runtime.hpp"
#include "platform/core/shown.hpp"
#include "platform/loader/scene_loader.hpp"
#include "services/custom_analytics.hpp"
#include "services/varnel_controller.hpp"
#include "state/saved_keys.hpp"

namespace ih {

// Creation step ---------------------------------------------------------------

void MenuController::onCreate() {
  frameClock().timeScale = 1.0;
  // An AudioSource on this same object takes precedence over the one set in the ClickSound field.
  // It is picked before restoreAudio, which applies the saved volume to it.
  if (auto* own = get<AudioSource>()) ClickSound = own;
  // The defaults go first because both restore calls read the saved keys; on a first run they
  // would otherwise find nothing written.
  writeFirstRunDefaults();
  restoreAudio();
  restoreSchemeToggles();
}

void MenuController::writeFirstRunDefaults() {
  // Any nonzero flag means the defaults were written before, so later starts leave the player's
  // settings alone.
  if (readInt(keys::FirstTimePlay) != 0) return;
  writeFloat(keys::SoundValue, 1.0f);
  writeFloat(keys::MusicValue, 1.0f);
  writeInt(keys::Steering, 1);
  writeInt(keys::FirstTimePlay, 1);
  writeInt(keys::Controlls, 1);
  // Raised only from 0, so progress already saved is kept. A count of 1 is what makes level 0
  // pressable on the level grids.
  if (readInt(keys::LevelCompleted) == 0) writeInt(keys::LevelCompleted, 1);
  if (readInt(keys::LevelCompletedFree) == 0) writeInt(keys::LevelCompletedFree, 1);
}

void MenuController::restoreAudio() {
  float sound = readFloat(keys::SoundValue);
  // The same value sets both the volume and the toggle, so the settings panel agrees with what is
  // heard.
  applyVolume(ClickSound, sound);
  showAudioToggle(Sound, sound);
  float music = readFloat(keys::MusicValue);
  showAudioToggle(Music, music);
  applyVolume(MenuMusic, music);
}

// Shows the saved choice; switching the scheme is the gameplay scene's job.
void MenuController::restoreSchemeToggles() { schemeToggles().showChoice(savedScheme()); }

// Start step ------------------------------------------------------------------

void MenuController::onStart() {
  // Without a controller the menu still comes up, just without ads.
  if (auto* ads = VarnelController::Instance.get()) ads->Initialize();
  // Sets each panel explicitly, so the menu opens the same way whichever of them the scene had
  // left active.
  show(MainMenu, true);
  show(menuCamera, true);
  show(ExitPanel, false);
  show(SettingPanel, false);
  show(Loading, false);
  CustomAnalytics::logDesignEvent("Game_Start_MainMenu");
}

// Play ------------------------------------------------------------------------

void MenuController::ModesSelection() {
  ButtonClickSound();
  if (auto* ads = VarnelController::Instance.get()) ads->ShowInterstitialAd();
  show(Loading, true);
  // The loader is looked up on the Loading object, so the loading screen must exist for the mode
  // selection to open.
  if (auto* loader = Loading ? Loading->get<SceneLoader>() : nullptr) loader->load("ModeSelection");
}

// Panels ----------------------------------------------------------------------

void MenuController::Setting() {
  ButtonClickSound();
  show(SettingPanel, true);
  show(MainMenu, false);
}

void MenuController::Setting_OK() {
  ButtonClickSound();
  show(SettingPanel, false);
  show(MainMenu, true);
}

// Closes both side panels, so one handler serves as the way back from settings and from the exit
// confirmation.
void MenuController::BackToManu() {
  ButtonClickSound();
  show(MainMenu, true);
  show(ExitPanel, false);
  show(SettingPanel, false);
}

// Only asks: the run ends when QuitYes is pressed, and QuitNo undoes the panel swap made here.
void MenuController::ExitApp() {
  ButtonClickSound();
  show(ExitPanel, true);
  show(MainMenu, false);
}

void MenuController::QuitNo() {
  show(MainMenu, true);
  show(ExitPanel, false);
}

void MenuController::QuitYes() { runtime().requestQuit(); }

// Links -----------------------------------------------------------------------

// Each link button clicks, then opens its screen's page.
void MenuController::Rate() { ButtonClickSound(); openLink(LinkScreen::MainMenu, LinkButton::Rate); }
void MenuController::More() { ButtonClickSound(); openLink(LinkScreen::MainMenu, LinkButton::More); }
void MenuController::Privacy() { ButtonClickSound(); openLink(LinkScreen::MainMenu, LinkButton::Privacy); }
void MenuController::MoreGame() { ButtonClickSound(); openLink(LinkScreen::MainMenu, LinkButton::MoreGame); }

void MenuController::WatchVideo() {
  if (auto* ads = VarnelController::Instance.get()) ads->ShowRewardedAd();
}

void MenuController::ButtonClickSound() { playIfSoundOn(ClickSound); }

// Audio toggles ---------------------------------------------------------------

void MenuController::SoundController() { saveAudioToggle(keys::SoundValue, Sound, ClickSound); }
// Each audio toggle is passed with the source it governs: the click for sound, the menu music for
// music.
void MenuController::MusicController() { saveAudioToggle(keys::MusicValue, Music, MenuMusic); }

// Control-scheme toggles: at most one key at 1; turning one off clears all
// three and leaves the vehicle package's scheme as it is.

void MenuController::ctrlButtons() { handleSchemeToggle(schemeToggles(), SchemeToggle::Buttons, kSchemeSteps); }
// The four scheme handlers differ only in the SchemeToggle they name; the shared helper gets the
// whole set because choosing one affects the others.
void MenuController::ctrlSteering() { handleSchemeToggle(schemeToggles(), SchemeToggle::Steering, kSchemeSteps); }
void MenuController::ctrlTilt() { handleSchemeToggle(schemeToggles(), SchemeToggle::Tilt, kSchemeSteps); }
void MenuController::ctrlJoystick() { handleSchemeToggle(schemeToggles(), SchemeToggle::Joystick, kSchemeSteps); }
// Goes by index straight to the preference helper, without passing this menu's toggles along.
void MenuController::SetMobileController(int index) { useSchemeIndex(index); }

}  // namespace ih
