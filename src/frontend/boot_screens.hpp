// The boot scene's behaviours. Each one, on its own clock, replaces the boot
// scene with "MainMenu"; whichever fires first wins.
//   Splash         types the loading text letter by letter, loads directly.
//   LoadingSplash  fills a progress bar, asks for the first banners, loads directly.
//   loadingScript  just waits, then loads asynchronously.
#pragma once

#include <string>

#include "platform/audio/audio_source.hpp"
#include "platform/core/behaviour.hpp"
#include "platform/ui/widgets.hpp"

namespace ih {

class Splash : public Behaviour {
 public:
  IH_COMPONENT(Splash)
  std::string objective_text;
  float letterPause = 0.1f;
  Ref<AudioSource> sound;
  Ref<Label> textComp;
  std::string message;
  float SceneTime = 0;

  static constexpr const char* kLoadingText = " LOADING\nPLEASE WAIT\n...";

  void onStart() override;

  template <class D>
  static void describe(D& d) {
    d.field("objective_text", &Splash::objective_text);
    d.field("letterPause", &Splash::letterPause);
    d.field("sound", &Splash::sound);
    d.field("textComp", &Splash::textComp);
    d.field("SceneTime", &Splash::SceneTime);
  }

 private:
  Sequence loadMenuWhenTimeIsUp();
  Sequence typeText();
};

class LoadingSplash : public Behaviour {
 public:
  IH_COMPONENT(LoadingSplash)
  Ref<SceneObject> loadingbar;
  int loadingTime = 0;

  void onCreate() override;
  void onStart() override;
  void onFrame() override;
  void ShowNextLevel();

  template <class D>
  static void describe(D& d) {
    d.field("loadingbar", &LoadingSplash::loadingbar);
    d.field("loadingTime", &LoadingSplash::loadingTime);
    d.method("ShowNextLevel", &LoadingSplash::ShowNextLevel);
  }

 private:
  Sequence requestBanners();
};

class loadingScript : public Behaviour {
 public:
  IH_COMPONENT(loadingScript)
  void onCreate() override;
  void onStart() override;

 private:
  Sequence loadMenuLater();
};

}  // namespace ih
