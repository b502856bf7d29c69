#include "level/game_manager.hpp"

#include <cmath>

#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/shown.hpp"
#include "platform/loader/scene_loader.hpp"
#include "platform/vehicle/vehicle_controls.hpp"
#include "services/custom_analytics.hpp"
#include "services/varnel_controller.hpp"
#include "state/links.hpp"
#include "state/preferences.hpp"
#include "state/saved_keys.hpp"

namespace ih {

Ref<gameManager> gameManager::instance;

namespace {
void setTimeScale(double s) { Runtime::current().time().timeScale = s; }
template <class T>
T* at(const std::vector<Ref<T>>& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size()) ? list[index].get() : nullptr;
}
}  // namespace

// ---- Set-up --------------------------------------------------------------------

void gameManager::onCreate() {
  // 1-2. saved values
  debugLog(joinNumber("Sound Value ", readFloat(keys::SoundValue)));
  CurrentLevel = readInt(keys::LevelNumber);
  CurrentLevelFree = readInt(keys::LevelNumberFree);
  // 3. one level manager per scene; a second one goes at the end of the frame
  if (!instance) {
    instance = this;
    // the player's driving input reaches the vehicle only while the level is played
    Ref<gameManager> self(this);
    VehicleControls::setDrivingGate(*this, [self] { return self && self->levelBeingPlayed(); });
  } else {
    runtime().destroy(object());
  }
  // 4. frozen until the briefing starts
  setTimeScale(0);
  // 5. the mode's level number
  int mode = readInt(keys::Modes);
  if (mode == kCareer) {
    CurrentLevel = readInt(keys::LevelNumber);
    debugLog(joinNumber("Level Number ", CurrentLevel));
  } else if (mode == kFreeRide) {
    CurrentLevelFree = readInt(keys::LevelNumberFree);
    debugLog(joinNumber("Level Number Free", CurrentLevelFree));
  }
  // 6. the level itself
  SetGamePlay();
  // 7. the player's vehicle: the activated level's
  playerScript = VehicleController::firstActive(runtime());
  // A level whose player flies has nothing to drive: no driving controls.
  if (!playerScript && !noLevel_) VehicleControls::setNothingToDrive(*this);
  // 8-10.
  hide(Loading);
  applyAudioPreferences();
  restoreControlScheme();
}

void gameManager::SetGamePlay() {
  auto activate = [this](int level) {
    SceneObject* obj = at(Levels, level);
    if (!obj || level >= static_cast<int>(GameTime.size())) {
      // A level number past the mode's last level (the next-level button on
      // the last level): rather than an empty, unwinnable scene, go back to
      // the mode's level grid.
      if (!obj)
        errorLog(joinNumber("no level object for level number ", level));
      else
        errorLog(joinNumber("no GameTime entry for level number ", level) + " (GameTime has " +
                 numberText(static_cast<int>(GameTime.size())) + " entries, Levels " +
                 numberText(static_cast<int>(Levels.size())) + "); run ironhaul --check");
      noLevel_ = true;
      setTimeScale(1);
      runtime().loadScene(readInt(keys::Modes) == kCareer ? "CareerLevels" : "FreeLevels");
      return;
    }
    obj->setActive(true);
    totaltime = gameTime = GameTime[level];
    if (Timer) Timer->text = numberText(totaltime);
  };
  if (readInt(keys::Modes) == kCareer) activate(CurrentLevel);
  if (readInt(keys::Modes) == kFreeRide) activate(CurrentLevelFree);
}

void gameManager::onStart() {
  // A scene on its way to the level grid starts no level: no briefing, no
  // start event, no one-time hint used up.
  if (noLevel_) return;
  // 1. the briefing starts; driving controls wait for it
  show(levelObjective);
  hide(Drv_Ui);
  // 2-3. services
  if (auto* ads = VarnelController::Instance.get()) ads->Initialize();
  CustomAnalytics::logLevelStarted("LevelLoaded_GamePlay _", numberText(readInt(keys::LevelNumber)));
  debugLog(joinNumber("level number", CurrentLevel));
  // 4. the one-time controls hint
  if (readInt(keys::Controlls) == 0) {
    show(Controlls);
    writeInt(keys::Controlls, 1);
  }
  // 5. level-specific openings, by the Career level number in both modes
  if (CurrentLevel == 6) start(Level_7_Settings());
  if (CurrentLevel == 13 && steeringWheel_) steeringWheel_->sprite = car_steering;
  if (CurrentLevel == 11) {
    start(Level_12_Settings());
    if (steeringWheel_) steeringWheel_->sprite = ship_steering;
    debugLog("ship");
  }
  // 6. own click sound; it carries the sound preference like the one it replaces,
  // or a click would still sound with sound off
  if (auto* own = object().get<AudioSource>()) {
    ClickSound = own;
    applyVolume(ClickSound, readFloat(keys::SoundValue));
  }
  // 7. outcome panels start hidden
  hide(ObjectiveComplete);
  hide(ObjectiveFailed);
  hide(TimeOver);
  // 8. state
  ParkingTime = 4;
  gameOver = isMissionCompleted = timeOver = false;
  hide(PausePanel);
  isPause = false;
  isObjective = true;
  hide(GameCompleted);
  isfuelfill = false;
  // 9. the scheme handlers once more, on the toggles' current states
  ctrlButtons();
  ctrlSteering();
  ctrlTilt();
  ctrlJoystick();  // last: it leaves the three keys as the handlers above left them
}

Sequence gameManager::Level_7_Settings() {
  co_await wait(4);
  hide(Level_7_StartCam);
  show(Level_7_DrvCam);
}

Sequence gameManager::Level_12_Settings() {
  co_await wait(2);
  hide(Level_12_StartCam);
  if (steeringWheel_) steeringWheel_->sprite = ship_steering;
  show(Drv_Ui);
}

void gameManager::placePlayerVehicleAt(SceneObject& marker) {
  // Position first, then rotation: placeAt takes both and stops the vehicle there.
  if (VehicleController* v = VehicleController::activePlayerVehicle())
    v->placeAt(marker.transform().position(), marker.transform().rotation());
}

void gameManager::Position() {
  if (SceneObject* marker = at(VehiclePosition, CurrentLevel))
    placePlayerVehicleAt(*marker);
  else
    errorLog(joinNumber("no placement marker for level ", CurrentLevel));
  debugLog("player position change");
  debugLog(joinNumber("level ", CurrentLevel));
}

void gameManager::CarwithGun() {
  if (!l2position) return;
  VehicleController* v = VehicleController::activePlayerVehicle();
  // Called mid-swap, when the old vehicle is hidden and the new one not yet
  // shown: the new one is the vehicle that goes to the marker.
  if (!v && newCar) v = newCar->getInChildren<VehicleController>(true);
  if (v) v->placeAt(l2position->transform().position(), l2position->transform().rotation());
}

void gameManager::applyAudioPreferences() {
  applyVolume(ClickSound, readFloat(keys::SoundValue));
  applyVolume(MenuMusic, readFloat(keys::MusicValue));
}

// ---- Countdown and outcome ------------------------------------------------------------

bool gameManager::levelBeingPlayed() const {
  return outcome_ == Outcome::None && !noLevel_ && !isObjective && !isPause && !gameOver && !timeOver &&
         !isMissionCompleted;
}

// The first outcome stands: a later completion or failure of the same load
// shows no panel, writes no progress and sends no event.
bool gameManager::decide(Outcome o) {
  if (outcome_ != Outcome::None) return false;
  outcome_ = o;
  return true;
}

std::string gameManager::countdownText(float m, float s, float h) {
  auto two = [](float v) {
    long r = std::lround(v);
    std::string digits = std::to_string(r < 0 ? -r : r);
    if (digits.size() < 2) digits = "0" + digits;
    return (r < 0 ? "-" : "") + digits;
  };
  return two(m) + ":" + two(s) + ":" + two(h);
}

void gameManager::onFrame() {
  const float dt = frameClock().frameDuration;
  // 1. countdown
  if (!gameOver && !isPause && !isMissionCompleted && !timeOver && !isObjective) {
    gameTime -= dt;
    minutes = std::floor(gameTime / 60);
    seconds = std::floor(gameTime - minutes * 60);
    miliseconds += dt * 100;
    if (miliseconds > 99) miliseconds = 0;
    if (Timer) Timer->text = countdownText(minutes, seconds, miliseconds);
  }
  // 2. low-time warning, once a level
  if (gameTime < 8 && !IsTimeLess) {
    playIfSoundOn(TimerSFX);
    IsTimeLess = true;
  }
  // 3. time over
  if (gameTime < 0 && !timeOver && outcome_ != Outcome::None) {
    // Already decided (completed within its last second): the clock just stops.
    timeOver = true;
    if (Timer) Timer->text = countdownText(0, 0, 0);
  }
  if (gameTime < 0 && !timeOver) {
    if (TimerSFX) TimerSFX->stop();
    if (Timer) Timer->text = countdownText(0, 0, 0);
    timeOver = true;
    debugLog(joinNumber("time", gameTime));
    gameOver = true;
    playIfSoundOn(timeUpSFX);
    start(MissionFailed());
  }
  // 4. back key pauses, with the music left playing; over an outcome it does
  // nothing, the outcome panel's own buttons are the way on
  if (input().pressed(Key::Escape) && !isPause && outcome_ == Outcome::None) {
    setTimeScale(0);
    ButtonClick();
    show(PausePanel);
    hide(GameUI);
    hide(GameCompleted);
    isPause = true;
  }
}

void gameManager::LevelCompleted() { start(MissionCompleted()); }
void gameManager::LevelFailed() { start(MissionFailed()); }

Sequence gameManager::MissionCompleted() {
  if (!decide(Outcome::Completed)) co_return;
  // 1.
  co_await wait(1);
  // 2. progress rule
  if (readInt(keys::Modes) == kCareer) {
    int level = readInt(keys::LevelNumber), count = readInt(keys::LevelCompleted);
    if (completionRaisesCount(level, count)) {
      writeInt(keys::LevelCompleted, count + 1);
      levelCompelte = count + 1;
      debugLog(joinNumber("levelCompelte: ", levelCompelte));
      debugLog(joinNumber("Level Number ", level) + joinNumber(" Level Completed ", levelCompelte));
    }
  }
  if (readInt(keys::Modes) == kFreeRide) {
    int level = readInt(keys::LevelNumberFree), count = readInt(keys::LevelCompletedFree);
    debugLog(joinNumber("Level Number Free ", level) + joinNumber(" Level Completed Free", count));
    if (completionRaisesCount(level, count)) {
      writeInt(keys::LevelCompletedFree, count + 1);
      levelCompelteFree = count + 1;
      debugLog(joinNumber("Compelete ", levelCompelteFree));
      debugLog(joinNumber("Level Number Free", level) + joinNumber(" Level Completed Free", levelCompelteFree));
    }
  }
  // 3. the panel
  isMissionCompleted = true;
  hide(GameUI);
  all_hud();
  hide(GameCompleted);
  show(ObjectiveComplete);
  // 4. the last level of the mode. The Career's is its last entry in Levels
  // (level 15), not a fixed number: a fixed 10 would call the game finished
  // with five missions still to play.
  bool career = readInt(keys::Modes) == kCareer;
  int lastCareerLevel = static_cast<int>(Levels.size()) - 1;
  if ((career && readInt(keys::LevelNumber) == lastCareerLevel) ||
      (!career && readInt(keys::LevelNumberFree) == 6))
    show(GameCompleted);
  // 5-7.
  playIfSoundOn(LevelCompleteSFX);
  co_await wait(0.3);
  if (auto* ads = VarnelController::Instance.get()) ads->ShowInterstitialAd();
  // 8. analytics
  if (readInt(keys::Modes) == kCareer)
    CustomAnalytics::logLevelCompleted("LevelCompleted_ Level Number from Career",
                                       numberText(readInt(keys::LevelNumber)));
  else if (readInt(keys::Modes) == kFreeRide)
    CustomAnalytics::logLevelCompleted("LevelCompleted_ Level Number from Checkpoint",
                                       numberText(readInt(keys::LevelNumberFree)));
  // 9. freeze
  if (MenuMusic) MenuMusic->pause();
  outcomeFrozen_ = true;
  setTimeScale(0);
  debugLog("Mission Completed Manager");
}

Sequence gameManager::MissionFailed() {
  if (!decide(Outcome::Failed)) co_return;
  hide(GameUI);
  all_hud();
  hide(GameCompleted);
  if (MenuMusic) MenuMusic->stop();
  co_await wait(2);
  gameOver = true;
  show(ObjectiveFailed);
  playIfSoundOn(LevelFailSFX);
  co_await wait(0.3);
  if (auto* ads = VarnelController::Instance.get()) ads->ShowInterstitialAd();
  CustomAnalytics::logLevelFailed("LevelFailed_ Level Number ", numberText(readInt(keys::LevelNumber)));
  outcomeFrozen_ = true;
  setTimeScale(0);
}

void gameManager::CarDamage() { start(Collision()); }

Sequence gameManager::Collision() {
  if (IsDamage) co_return;
  if (soundEffectsOn()) {
    if (instance && instance->CarCollideSFX) instance->CarCollideSFX->play();
    co_await wait(1.5);
    if (instance && instance->CarDamageSFX) instance->CarDamageSFX->play();
  }
  debugLog("damage");
  IsDamage = true;
}

void gameManager::all_hud() { hide(Drv_Ui); }

// ---- Pause and navigation ----------------------------------------------------------

void gameManager::Pause() {
  if (outcome_ != Outcome::None) return;  // no pause over a decided level
  ButtonClick();
  hide(GameUI);
  show(PausePanel);
  isPause = true;
  setTimeScale(0);
  if (MenuMusic) MenuMusic->pause();
}

void gameManager::Resume() {
  // Behind an outcome panel the game stays frozen, whatever opened the pause.
  if (outcomeFrozen_) {
    hide(PausePanel);
    return;
  }
  if (outcome_ == Outcome::None) show(GameUI);
  setTimeScale(1);
  hide(PausePanel);
  start(WaitingUnPause());
  if (MenuMusic && readFloat(keys::MusicValue) == 1.0f) MenuMusic->play();
}

void gameManager::Setting() {
  ButtonClick();
  // OK goes back to where the panel was opened from: the pause panel stays paused.
  settingsFromPause_ = PausePanel && PausePanel->activeInHierarchy();
  show(SettingPanel);
  setTimeScale(0);
  isPause = true;
}

void gameManager::Setting_OK() {
  ButtonClick();
  hide(SettingPanel);
  if (settingsFromPause_ || outcomeFrozen_) {
    settingsFromPause_ = false;
    return;
  }
  setTimeScale(1);
  start(WaitingUnPause());
}

void gameManager::loadThroughLoader(const std::string& scene) {
  if (Loading)
    if (auto* loader = Loading->get<SceneLoader>()) {
      loader->load(scene);
      return;
    }
  runtime().loadScene(scene);
}

void gameManager::Restart() {
  setTimeScale(1);
  hide(PausePanel);
  show(Loading);
  loadThroughLoader(readInt(keys::Modes) == kCareer ? "GamePlay" : "GamePlayFreeRide");
}

void gameManager::Main_Menu() {
  setTimeScale(1);
  show(Loading);
  if (auto* ads = VarnelController::Instance.get()) ads->ShowInterstitialAd();
  loadThroughLoader("MainMenu");
}

void gameManager::Next() {
  setTimeScale(1);
  show(Loading);
  hide(ObjectiveComplete);
  int mode = readInt(keys::Modes);
  if (mode == kCareer) {
    writeInt(keys::LevelNumber, readInt(keys::LevelNumber) + 1);
    loadThroughLoader("GamePlay");
  } else if (mode == kFreeRide) {
    int next = readInt(keys::LevelNumberFree) + 1;
    writeInt(keys::LevelNumberFree, next);
    loadThroughLoader("GamePlayFreeRide");
    debugLog(joinNumber("Level Started Free mode ", next));
  }
}

// Each link button clicks, then opens its screen's page.
void gameManager::Rate() { ButtonClick(); openLink(LinkScreen::GamePlay, LinkButton::Rate); }
void gameManager::More() { ButtonClick(); openLink(LinkScreen::GamePlay, LinkButton::More); }
void gameManager::MoreGame() { ButtonClick(); openLink(LinkScreen::GamePlay, LinkButton::MoreGame); }

void gameManager::HideObjective() {
  hide(levelObjective);
  start(WaitforUi());
}

void gameManager::ButtonClick() {
  if (ClickSound) ClickSound->play();
}

void gameManager::FadeIn() {
  if (FadeImage) FadeImage->crossFadeAlpha(1, 3, false);
}

void gameManager::FadeOut() {
  if (FadeImage) FadeImage->crossFadeAlpha(0, 3, false);
}

void gameManager::showHud(HudPanel panel, bool on) {
  switch (panel) {
    case HudPanel::LowFuel: show(LowFuel, on); break;
    case HudPanel::OutOfFuel: show(outoffuel, on); break;
    case HudPanel::FuelFill: show(FuelFill, on); break;
    case HudPanel::Bonus: show(bonus, on); break;
    case HudPanel::Controlls: show(Controlls, on); break;
  }
}

void gameManager::prepareFade() {
  if (!FadeImage) return;
  FadeImage->setEnabled(true);
  Color c = FadeImage->color;
  c.a = 0;
  FadeImage->color = c;
}

void gameManager::endFade() {
  if (FadeImage) FadeImage->setEnabled(false);
}

Sequence gameManager::WaitingUnPause() {
  co_await wait(0.1);
  isPause = false;
}

Sequence gameManager::WaitforUi() {
  co_await wait(2);
  show(Drv_Ui);
}

// ---- Parking ----------------------------------------------------------------------------

void gameManager::ParkingTimeCounter() {
  if (ParkingTime > 0 && !IsParking) {
    ParkingTime -= frameClock().frameDuration;
    if (ParkingTimerText) {
      ParkingTimerText->object().setActive(true);
      // Halves go to the even neighbour: 3.5 shows 4, 2.5 shows 2.
      ParkingTimerText->text = numberText(static_cast<float>(std::nearbyint(ParkingTime)));
    }
  } else if (ParkingTime < 0 && !IsParkingTimeCompleted) {
    isPause = true;
    if (ParkingTimerText) ParkingTimerText->object().setActive(false);
    IsParkingTimeCompleted = true;
    if (CurrentLevel == 6) {
      hide(Level7_Truck);
      hide(Level_7_DrvCam);
    }
    if (SceneObject* cam = at(LevelCompleteCameras, CurrentLevel))
      cam->setActive(true);
    else
      errorLog(joinNumber("no completion camera for level ", CurrentLevel));
    start(ParkToCompleteLEvel());
  }
}

void gameManager::ParkingTimeReset() {
  ParkingTime = 4;
  if (ParkingTimerText) ParkingTimerText->object().setActive(false);
}

void gameManager::ParkingComplete() { start(ParkToCompleteLEvel()); }

Sequence gameManager::ParkToCompleteLEvel() {
  co_await wait(2);
  start(MissionCompleted());
}

// ---- Preferences ------------------------------------------------------------------------

void gameManager::SetMobileController(int index) { useSchemeIndex(index); }

// Unlike the main menu, the scene switches the saved scheme as it starts.
void gameManager::restoreControlScheme() {
  std::optional<SchemeToggle> saved = savedScheme();
  if (saved) useSchemeIndex(schemeIndex(*saved));
  schemeToggles().showChoice(saved);
}

// Run in the start step on every toggle in turn, these leave "Tilt" 1 for a
// tilt choice and all three keys 0 otherwise.
void gameManager::ctrlButtons() { handleSchemeToggle(schemeToggles(), SchemeToggle::Buttons, kSchemeSteps); }
void gameManager::ctrlSteering() { handleSchemeToggle(schemeToggles(), SchemeToggle::Steering, kSchemeSteps); }
void gameManager::ctrlTilt() { handleSchemeToggle(schemeToggles(), SchemeToggle::Tilt, kSchemeSteps); }
void gameManager::ctrlJoystick() { handleSchemeToggle(schemeToggles(), SchemeToggle::Joystick, kSchemeSteps); }

void gameManager::GameSound() { applyVolume(ClickSound, readFloat(keys::SoundValue)); }
void gameManager::GameMusic() { applyVolume(MenuMusic, readFloat(keys::MusicValue)); }

}  // namespace ih
