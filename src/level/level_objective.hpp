// The objective briefing and its small companions: a letter-by-letter text
// reveal, a saved play-time counter and a one-second image fade.
#pragma once

#include <string>

#include "platform/audio/audio_source.hpp"
#include "platform/core/behaviour.hpp"
#include "platform/ui/widgets.hpp"

namespace ih {

class Level_Objective : public Behaviour {
 public:
  IH_COMPONENT(Level_Objective)
  int CurrentLevel = 0;
  int CurrentLevelFree = 0;
  std::string objective_text;
  float letterPause = 0.1f;
  Ref<AudioSource> sound;
  Ref<Label> textComp;
  std::string message;
  Ref<SceneObject> ObjectiveDialog;
  Ref<SceneObject> Drv_UI;
  Ref<SceneObject> PlayButton;
  float SceneTime = 0;

  void onStart() override;
  void Play();

  // The objective of a level, or nullptr where the text is left as it is.
  static const char* careerObjective(int level);
  static const char* freeRideObjective(int level);

  template <class D>
  static void describe(D& d) {
    d.field("objective_text", &Level_Objective::objective_text);
    d.field("letterPause", &Level_Objective::letterPause);
    d.field("textComp", &Level_Objective::textComp);
    d.field("ObjectiveDialog", &Level_Objective::ObjectiveDialog);
    d.field("Drv_UI", &Level_Objective::Drv_UI);
    d.field("PlayButton", &Level_Objective::PlayButton);
    d.field("SceneTime", &Level_Objective::SceneTime);
    d.method("Play", &Level_Objective::Play);
  }

 private:
  Sequence TypeText();
};

class TextTyper : public Behaviour {
 public:
  IH_COMPONENT(TextTyper)
  float letterPause = 0.1f;
  Ref<AudioSource> sound;
  std::string message;
  Ref<Label> textComp;
  std::string objective_text;

  void onStart() override;

  template <class D>
  static void describe(D& d) {
    d.field("letterPause", &TextTyper::letterPause);
    d.field("objective_text", &TextTyper::objective_text);
  }

 private:
  Sequence TypeText();
};

// Play time kept across launches under "TimerValue".
class Timer : public Behaviour {
 public:
  IH_COMPONENT(Timer)
  float gameplaytime = 0;
  std::string strtime;
  // Where the player reads it ("Time played 01:23"); optional.
  Ref<Label> display;

  void onShow() override;
  void onHide() override;
  void onFrame() override;
  // "0" + whole minutes + ":" + two-digit seconds: 725 s gives 012:05.
  static std::string format(float seconds);

  template <class D>
  static void describe(D& d) {
    d.field("display", &Timer::display);
  }
};

class FadeUi : public Behaviour {
 public:
  IH_COMPONENT(FadeUi)
  Ref<Image> img;

  void OnButtonClick();
  Sequence FadeImage(bool fadeAway);

  template <class D>
  static void describe(D& d) {
    d.field("img", &FadeUi::img);
    d.method("OnButtonClick", &FadeUi::OnButtonClick);
  }
};

}  // namespace ih
