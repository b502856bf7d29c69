/*
 * Reveals a level's briefing letter by letter and keeps the driving UI hidden until play begins; a
 * plain text typer, a saved play-time counter and an image fade stand beside it. Level_Objective
 * picks its text by the saved mode and level, TypeText() writes it out and then shows PlayButton,
 * and Play() closes the dialog and clears the manager's isObjective flag. The counter reads its
 * saved value when shown and writes it back when hidden.
 */
#include "level/level_objective.hpp"

#include "level/game_manager.hpp"
#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "state/saved_keys.hpp"

namespace ih {

// Levels count from 0. Levels 4 and 5 share one text, as do 12 to 15; past 15 the result is
// nullptr and onStart() keeps the objective_text it already has.
const char* Level_Objective::careerObjective(int level) {
  switch (level) {
    case 0: return "Drive Army vehicle to Pick the solider from the Army Base and avoid road hurdles";
    case 1: return "Drive the army vehicle to pick up the howitzer gun  and avoid road hurdles";
    case 2: return "Drive the army vehicle to drop the howitzer gun in the army base and avoid road hurdles";
    case 3: return "Drive army Cargo truck to the city to load on the vehicles and avoid road hurdles";
    case 4:
    case 5: return "Drive army vehicle to load on the cargo truck and avoid road hurdles";
    case 6: return "Drive the army cargo truck towards the another point and avoid road hurdles";
    case 7: return "Drive army vehicle to park it on the specific point and avoid road hurdles";
    case 8: return "Drive army vehicle to park  on specific point and avoid road hurdles";
    case 9: return "Drive Army vehicle to Drop the solider in City and avoid road hurdles";
    case 10: return "Park army vehicle on the ship";
    case 11: return "Drive the ship to moving the vehicles another point";
    case 12:
    case 13:
    case 14:
    case 15: return "Park army vehicle on the parking point";
    default: return nullptr;
  }
}

const char* Level_Objective::freeRideObjective(int level) {
  if (level >= 0 && level <= 4)
    return "Drive army vehicle and Collect checkpoints from the specific way point and avoid road hurdles";
  if (level == 5)
    return " Drive army vehicle andCollect checkpoints from the specific way point and avoid road hurdles";
  return nullptr;
}

void Level_Objective::onStart() {
  if (Drv_UI) Drv_UI->setActive(false);
  if (PlayButton) PlayButton->setActive(false);
  CurrentLevel = readInt(keys::LevelNumber);
  CurrentLevelFree = readInt(keys::LevelNumberFree);
  runtime().time().timeScale = 1;
  sound = object().get<AudioSource>();
  // Any mode other than kCareer takes its text from the free-ride table.
  if (readInt(keys::Modes) == kCareer) {
    debugLog(joinNumber("level in object ", CurrentLevel));
    if (const char* t = careerObjective(CurrentLevel)) objective_text = t;
  } else {
    debugLog(joinNumber("level in object free ", CurrentLevelFree));
    if (const char* t = freeRideObjective(CurrentLevelFree)) objective_text = t;
  }
  start(TypeText());
}

Sequence Level_Objective::TypeText() {
  co_await wait(0.2);
  message = objective_text;
  for (char ch : message) {
    if (textComp) textComp->text = textComp->text + ch;
    if (sound && soundEffectsOn()) sound->play();
    co_await wait(letterPause);
  }
  if (PlayButton) PlayButton->setActive(true);
}

void Level_Objective::Play() {
  if (ObjectiveDialog) ObjectiveDialog->setActive(false);
  runtime().time().timeScale = 1;
  if (Drv_UI) Drv_UI->setActive(true);
  gameManager* manager = gameManager::instance.get();
  if (manager) manager->isObjective = false;
  // A saved value of 1 asks for the controls panel. Writing 2 makes it a single showing, until
  // something sets the key to 1 again.
  if (readInt(keys::Controlls) == 1) {
    if (manager) manager->showHud(gameManager::HudPanel::Controlls);
    writeInt(keys::Controlls, 2);
  }
}

void TextTyper::onStart() {
  sound = object().get<AudioSource>();
  textComp = object().get<Label>();
  message = objective_text;
  if (textComp) textComp->text = "";
  start(TypeText());
}

Sequence TextTyper::TypeText() {
  for (char ch : message) {
    if (textComp) textComp->text = textComp->text + ch;
    co_await wait(letterPause);
  }
}

// The cast drops the fraction: 83.9 becomes 83 whole seconds, so s is 23 and the result "01:23".
// Negative times are not catered for.
std::string Timer::format(float t) {
  int w = static_cast<int>(t);
  int s = w % 60;
  return "0" + std::to_string(w / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

void Timer::onShow() {
  gameplaytime = readFloat(keys::TimerValue);
  strtime.clear();
}

// Leaving play by a button (pause, menu) keeps the time as the back key does;
// otherwise the next activation would read an older value and lose it.
void Timer::onHide() { writeFloat(keys::TimerValue, gameplaytime); }

void Timer::onFrame() {
  gameplaytime += frameClock().frameDuration;
  strtime = format(gameplaytime);
  debugLog("strtime: " + strtime);
  if (display) display->text = "Time played " + strtime;
  // Saves at once on these keys, without waiting for onHide().
  if (input().pressed(Key::Escape)) writeFloat(keys::TimerValue, gameplaytime);
  if (input().pressed(Key::Home)) writeFloat(keys::TimerValue, gameplaytime);
}

void FadeUi::OnButtonClick() { start(FadeImage(true)); }

// Alpha moves by the frame's duration, so either direction lasts about a second. At 0.25 s a
// frame, fading away writes 1, 0.75, 0.5, 0.25 and 0. The colour is set to white throughout,
// replacing any tint.
Sequence FadeUi::FadeImage(bool fadeAway) {
  if (fadeAway) {
    for (float a = 1; a >= 0; a -= frameClock().frameDuration) {
      if (img) img->color = Color(1, 1, 1, a);
      co_await nextFrame();
    }
  } else {
    for (float a = 0; a <= 1; a += frameClock().frameDuration) {
      if (img) img->color = Color(1, 1, 1, a);
      co_await nextFrame();
    }
  }
}

}  // namespace ih
