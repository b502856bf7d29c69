// gameManager: the level manager of a gameplay scene.
//
// Read top to bottom, game_manager.cpp follows a level's life: set-up when
// the scene starts, the per-frame countdown, the two outcome sequences, the
// pause and navigation buttons, parking completion, and the preference
// handlers of the settings panel.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/audio_source.hpp"
#include "platform/core/behaviour.hpp"
#include "platform/ui/widgets.hpp"
#include "platform/vehicle/vehicle_controller.hpp"
#include "state/links.hpp"
#include "state/preferences.hpp"

namespace ih {

class gameManager : public Behaviour {
 public:
  IH_COMPONENT(gameManager)

  // The level manager of the running gameplay scene.
  static Ref<gameManager> instance;

  Ref<VehicleController> playerScript;
  std::vector<Ref<SceneObject>> Levels;
  std::vector<float> GameTime;
  Ref<SceneObject> Loading;
  Ref<SceneObject> ObjectiveComplete;
  Ref<SceneObject> ObjectiveFailed;
  Ref<SceneObject> PausePanel;
  Ref<SceneObject> TimeOver;
  Ref<SceneObject> GameUI;
  Ref<SceneObject> GameCompleted;
  Ref<SceneObject> SettingPanel;
  Ref<SceneObject> Tutorial;
  Ref<SceneObject> Controlls;
  Ref<SceneObject> bonus;
  int CurrentLevel = 0;
  int CurrentLevelFree = 0;
  float ParkingTime = 0;
  float gameTime = 0;
  float totaltime = 0;
  float minutes = 0, seconds = 0, miliseconds = 0;
  int levelCompelte = 0, levelCompelteFree = 0;
  bool isMissionCompleted = false;
  bool timeOver = false;
  bool gameOver = false;
  bool isPause = false;
  bool IsParkingTimeCompleted = false;
  bool IsParking = false;
  bool IsTimeLess = false;
  bool IsDamage = false;
  bool isObjective = false;
  bool isGunAttach = false;
  bool isfuelfill = false;
  Ref<Label> Timer;
  Ref<Toggle> Sound, Music, Steering, Buttons, Tilt;
  Ref<Toggle> Joystick;  // the joystick scheme's toggle; absent in older panels
  Ref<Label> ParkingTimerText;
  Ref<SceneObject> Drv_Ui;
  Ref<Image> FadeImage;
  Ref<AudioSource> ClickSound;
  Ref<AudioSource> MenuMusic;
  Ref<AudioSource> TimerSFX;
  Ref<AudioSource> LevelCompleteSFX, LevelFailSFX;
  Ref<AudioSource> CarDamageSFX, CarCollideSFX;
  Ref<AudioSource> ParkTheCarSFX;
  Ref<AudioSource> timeUpSFX;
  std::vector<Ref<SceneObject>> LevelCompleteCameras;
  Ref<SceneObject> Level_7_StartCam, Level_7_DrvCam, Level7_Truck;
  Ref<SceneObject> Level_12_StartCam;
  std::string ship_steering, car_steering;
  Ref<Image> steeringWheel_;
  Ref<SceneObject> levelObjective;
  std::vector<Ref<SceneObject>> VehiclePosition;
  Ref<SceneObject> l2position;
  Ref<SceneObject> oldCar, newCar, Gun;
  Ref<SceneObject> LowFuel, outoffuel, waitImage, FuelFill;

  // Set-up.
  void onCreate() override;
  void onStart() override;
  void SetGamePlay();
  void Position();
  void CarwithGun();

  // Countdown and outcomes.
  void onFrame() override;
  void LevelCompleted();
  void LevelFailed();
  Sequence MissionCompleted();
  Sequence MissionFailed();
  void CarDamage();
  void all_hud();
  void startMissionCompleted() { start(MissionCompleted()); }
  void startMissionFailed() { start(MissionFailed()); }

  // Pause and navigation.
  void Pause();
  void Resume();
  void Setting();
  void Setting_OK();
  void Restart();
  void Main_Menu();
  void Next();
  void Rate();
  void More();
  void MoreGame();
  void HideObjective();
  void ButtonClick();
  void FadeIn();
  void FadeOut();

  // Parking.
  void ParkingTimeCounter();
  void ParkingTimeReset();
  void ParkingComplete();
  Sequence ParkToCompleteLEvel();

  // Preferences (settings panel).
  void ctrlButtons();
  void ctrlSteering();
  void ctrlTilt();
  void ctrlJoystick();
  void SetMobileController(int index);
  void GameSound();
  void GameMusic();

  // The HUD notices other classes show and hide; each is an optional scene
  // field of this class.
  enum class HudPanel { LowFuel, OutOfFuel, FuelFill, Bonus, Controlls };
  void showHud(HudPanel panel, bool on = true);
  void hideHud(HudPanel panel) { showHud(panel, false); }
  // The full-screen fade image: switched on and clear before a FadeIn(),
  // switched off once the fade is over.
  void prepareFade();
  void endFade();

  // Shared with other classes (and tests): the countdown label's text.
  static std::string countdownText(float minutes, float seconds, float hundredths);

  // The level's outcome: decided by the first completion or failure and
  // final for this load of the scene.
  enum class Outcome { None, Completed, Failed };
  Outcome outcome() const { return outcome_; }
  // Whether the level is being played: briefing closed, no blocking panel,
  // no outcome. Only then does the player's driving input reach the vehicle.
  bool levelBeingPlayed() const;

  template <class D>
  static void describe(D& d);

 private:
  Sequence Level_7_Settings();
  Sequence Level_12_Settings();
  Sequence Collision();
  Sequence WaitingUnPause();
  Sequence WaitforUi();
  void restoreControlScheme();
  SchemeToggles schemeToggles() const { return {Buttons, Steering, Tilt, Joystick}; }
  // The gameplay panel writes the keys before it switches the scheme.
  static constexpr SchemeSteps kSchemeSteps = SchemeSteps::WriteThenSwitch;
  void applyAudioPreferences();
  void loadThroughLoader(const std::string& scene);
  void placePlayerVehicleAt(SceneObject& marker);
  bool decide(Outcome o);

  Outcome outcome_ = Outcome::None;
  bool outcomeFrozen_ = false;     // an outcome sequence has frozen the game for good
  bool settingsFromPause_ = false; // the settings panel was opened over the pause panel
  bool noLevel_ = false;           // no level object: the scene is on its way to the grid
};

template <class D>
void gameManager::describe(D& d) {
  d.field("playerScript", &gameManager::playerScript);
  d.field("Levels", &gameManager::Levels);
  d.field("GameTime", &gameManager::GameTime);
  d.field("Loading", &gameManager::Loading);
  d.field("ObjectiveComplete", &gameManager::ObjectiveComplete);
  d.field("ObjectiveFailed", &gameManager::ObjectiveFailed);
  d.field("PausePanel", &gameManager::PausePanel);
  d.field("TimeOver", &gameManager::TimeOver);
  d.field("GameUI", &gameManager::GameUI);
  d.field("GameCompleted", &gameManager::GameCompleted);
  d.field("SettingPanel", &gameManager::SettingPanel);
  d.field("Tutorial", &gameManager::Tutorial);
  d.field("Controlls", &gameManager::Controlls);
  d.field("bonus", &gameManager::bonus);
  d.field("IsParking", &gameManager::IsParking);
  d.field("Timer", &gameManager::Timer);
  d.field("Sound", &gameManager::Sound);
  d.field("Music", &gameManager::Music);
  d.field("Steering", &gameManager::Steering);
  d.field("Buttons", &gameManager::Buttons);
  d.field("Tilt", &gameManager::Tilt);
  d.field("Joystick", &gameManager::Joystick);
  d.field("ParkingTimerText", &gameManager::ParkingTimerText);
  d.field("Drv_Ui", &gameManager::Drv_Ui);
  d.field("FadeImage", &gameManager::FadeImage);
  d.field("ClickSound", &gameManager::ClickSound);
  d.field("MenuMusic", &gameManager::MenuMusic);
  d.field("TimerSFX", &gameManager::TimerSFX);
  d.field("LevelCompleteSFX", &gameManager::LevelCompleteSFX);
  d.field("LevelFailSFX", &gameManager::LevelFailSFX);
  d.field("CarDamageSFX", &gameManager::CarDamageSFX);
  d.field("CarCollideSFX", &gameManager::CarCollideSFX);
  d.field("ParkTheCarSFX", &gameManager::ParkTheCarSFX);
  d.field("timeUpSFX", &gameManager::timeUpSFX);
  d.field("LevelCompleteCameras", &gameManager::LevelCompleteCameras);
  d.field("Level_7_StartCam", &gameManager::Level_7_StartCam);
  d.field("Level_7_DrvCam", &gameManager::Level_7_DrvCam);
  d.field("Level7_Truck", &gameManager::Level7_Truck);
  d.field("Level_12_StartCam", &gameManager::Level_12_StartCam);
  d.field("ship_steering", &gameManager::ship_steering);
  d.field("car_steering", &gameManager::car_steering);
  d.field("steeringWheel_", &gameManager::steeringWheel_);
  d.field("levelObjective", &gameManager::levelObjective);
  d.field("VehiclePosition", &gameManager::VehiclePosition);
  d.field("l2position", &gameManager::l2position);
  d.field("oldCar", &gameManager::oldCar);
  d.field("newCar", &gameManager::newCar);
  d.field("Gun", &gameManager::Gun);
  d.field("LowFuel", &gameManager::LowFuel);
  d.field("outoffuel", &gameManager::outoffuel);
  d.field("waitImage", &gameManager::waitImage);
  d.field("FuelFill", &gameManager::FuelFill);
  d.method("LevelCompleted", &gameManager::LevelCompleted);
  d.method("LevelFailed", &gameManager::LevelFailed);
  d.method("CarDamage", &gameManager::CarDamage);
  d.method("all_hud", &gameManager::all_hud);
  d.method("Pause", &gameManager::Pause);
  d.method("Resume", &gameManager::Resume);
  d.method("Setting", &gameManager::Setting);
  d.method("Setting_OK", &gameManager::Setting_OK);
  d.method("Restart", &gameManager::Restart);
  d.method("Main_Menu", &gameManager::Main_Menu);
  d.method("Next", &gameManager::Next);
  d.method("Rate", &gameManager::Rate);
  d.method("More", &gameManager::More);
  d.method("MoreGame", &gameManager::MoreGame);
  d.method("HideObjective", &gameManager::HideObjective);
  d.method("ButtonClick", &gameManager::ButtonClick);
  d.method("FadeIn", &gameManager::FadeIn);
  d.method("FadeOut", &gameManager::FadeOut);
  d.method("ParkingTimeCounter", &gameManager::ParkingTimeCounter);
  d.method("ParkingTimeReset", &gameManager::ParkingTimeReset);
  d.method("ParkingComplete", &gameManager::ParkingComplete);
  d.method("ctrlButtons", &gameManager::ctrlButtons);
  d.method("ctrlSteering", &gameManager::ctrlSteering);
  d.method("ctrlTilt", &gameManager::ctrlTilt);
  d.method("ctrlJoystick", &gameManager::ctrlJoystick);
  d.method("GameSound", &gameManager::GameSound);
  d.method("GameMusic", &gameManager::GameMusic);
  d.method("Position", &gameManager::Position);
  d.method("CarwithGun", &gameManager::CarwithGun);
  d.method("SetMobileController", &gameManager::SetMobileController);
  // The two outcome sequences can be started from a widget too.
  d.method("MissionCompleted", &gameManager::startMissionCompleted);
  d.method("MissionFailed", &gameManager::startMissionFailed);
}

}  // namespace ih
