#include "frontend/menu_controller.hpp"

#include "frontend/click_sound.hpp"
#include "platform/core/runtime.hpp"
#include "platform/loader/scene_loader.hpp"
#include "platform/vehicle/vehicle_controls.hpp"
#include "services/custom_analytics.hpp"
#include "services/varnel_controller.hpp"
#include "state/links.hpp"
#include "state/saved_keys.hpp"

namespace ih {

namespace {

void show(const Ref<SceneObject>& o, bool on) {
  if (o) o->setActive(on);
}

// Restoring and un-ticking the other scheme toggles must not run their handlers.
void setQuietly(const Ref<Toggle>& t, bool on) {
  if (t) t->setIsOnWithoutNotify(on);
}

bool isOn(const Ref<Toggle>& t) { return t && t->isOn(); }

void writeSchemeKeys(int buttons, int steering, int tilt) {
  writeInt(keys::Buttons, buttons);
  writeInt(keys::Steering, steering);
  writeInt(keys::Tilt, tilt);
}

}  // namespace

// Creation step ---------------------------------------------------------------

void MenuController::onCreate() {
  frameClock().timeScale = 1.0;
  if (auto* own = get<AudioSource>()) ClickSound = own;
  writeFirstRunDefaults();
  restoreAudio();
  restoreSchemeToggles();
}

void MenuController::writeFirstRunDefaults() {
  if (readInt(keys::FirstTimePlay) != 0) return;
  writeFloat(keys::SoundValue, 1.0f);
  writeFloat(keys::MusicValue, 1.0f);
  writeInt(keys::Steering, 1);
  writeInt(keys::FirstTimePlay, 1);
  writeInt(keys::Controlls, 1);
  if (readInt(keys::LevelCompleted) == 0) writeInt(keys::LevelCompleted, 1);
  if (readInt(keys::LevelCompletedFree) == 0) writeInt(keys::LevelCompletedFree, 1);
}

void MenuController::restoreAudio() {
  float sound = readFloat(keys::SoundValue);
  if (sound == 1.0f) {
    if (ClickSound) ClickSound->setVolume(1);
    setQuietly(Sound, true);
  } else if (sound == 0.0f) {
    setQuietly(Sound, false);
    if (ClickSound) ClickSound->setVolume(0);
  }
  float music = readFloat(keys::MusicValue);
  if (music == 1.0f) {
    setQuietly(Music, true);
    if (MenuMusic) MenuMusic->setVolume(1);
  } else if (music == 0.0f) {
    setQuietly(Music, false);
    if (MenuMusic) MenuMusic->setVolume(0);
  }
}

// Shows the saved choice; switching the scheme is the gameplay scene's job.
void MenuController::restoreSchemeToggles() {
  if (readInt(keys::Buttons) == 1) {
    setQuietly(Tilt, false);
    setQuietly(Buttons, true);
    setQuietly(Steering, false);
  } else if (readInt(keys::Steering) == 1) {
    setQuietly(Tilt, false);
    setQuietly(Buttons, false);
    setQuietly(Steering, true);
  } else {
    setQuietly(Tilt, readInt(keys::Tilt) == 1);
    setQuietly(Buttons, false);
    setQuietly(Steering, false);
  }
}

// Start step ------------------------------------------------------------------

void MenuController::onStart() {
  if (auto* ads = VarnelController::Instance.get()) ads->Initialize();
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

void MenuController::BackToManu() {
  ButtonClickSound();
  show(MainMenu, true);
  show(ExitPanel, false);
  show(SettingPanel, false);
}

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

void MenuController::Rate() {
  ButtonClickSound();
  openLink(LinkKind::GameStorePage);
}

void MenuController::More() {
  ButtonClickSound();
  openLink(LinkKind::GameStorePage);
}

void MenuController::Privacy() {
  ButtonClickSound();
  openLink(LinkKind::PrivacyPolicy);
}

void MenuController::MoreGame() {
  ButtonClickSound();
  openLink(LinkKind::OtherGameStorePage);
}

void MenuController::WatchVideo() {
  if (auto* ads = VarnelController::Instance.get()) ads->ShowRewardedAd();
}

void MenuController::ButtonClickSound() { playClickIfSoundOn(ClickSound); }

// Audio toggles ---------------------------------------------------------------

void MenuController::SoundController() {
  float value = isOn(Sound) ? 1.0f : 0.0f;
  writeFloat(keys::SoundValue, value);
  if (ClickSound) ClickSound->setVolume(value);
}

void MenuController::MusicController() {
  float value = isOn(Music) ? 1.0f : 0.0f;
  writeFloat(keys::MusicValue, value);
  if (MenuMusic) MenuMusic->setVolume(value);
}

// Control-scheme toggles: at most one key at 1; turning one off clears all
// three and leaves the vehicle package's scheme as it is.

void MenuController::ctrlButtons() {
  if (isOn(Buttons)) {
    VehicleControls::setScheme(0);
    writeSchemeKeys(1, 0, 0);
    setQuietly(Steering, false);
    setQuietly(Tilt, false);
  } else {
    writeSchemeKeys(0, 0, 0);
  }
}

void MenuController::ctrlSteering() {
  if (isOn(Steering)) {
    VehicleControls::setScheme(2);
    writeSchemeKeys(0, 1, 0);
    setQuietly(Buttons, false);
    setQuietly(Tilt, false);
  } else {
    writeSchemeKeys(0, 0, 0);
  }
}

void MenuController::ctrlTilt() {
  if (isOn(Tilt)) {
    VehicleControls::setScheme(1);
    writeSchemeKeys(0, 0, 1);
    setQuietly(Buttons, false);
    setQuietly(Steering, false);
  } else {
    writeSchemeKeys(0, 0, 0);
  }
}

void MenuController::SetMobileController(int index) {
  if (index >= 0 && index <= 3) VehicleControls::setScheme(index);
}

}  // namespace ih
