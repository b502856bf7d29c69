// LoadErrorScreen: what the player sees when a scene (or a file it needs)
// cannot be loaded, instead of the screen that asked for it waiting forever.
// It names the scene and gives the one line that says why, and offers Back
// (the scene the player was on, which asks again) and Quit.
//
// The driver fills rt.perRun<SceneLoadFailure>() and loads the scene
// "LoadError" (assets/scenes/LoadError.json), which holds this behaviour.
#pragma once

#include <string>

#include "platform/core/behaviour.hpp"
#include "platform/ui/widgets.hpp"

namespace ih {

struct SceneLoadFailure {
  std::string scene;     // the scene that could not be loaded
  std::string why;       // its error line: file, object, field and problem
  std::string returnTo;  // the scene that was showing
};

// From now on a failed scene change in `rt` shows the error screen (window
// runs; headless runs stop instead, see main). A failure of the error
// screen itself ends the run.
void showLoadFailuresOnScreen(Runtime& rt);

class LoadErrorScreen : public Behaviour {
 public:
  IH_COMPONENT(LoadErrorScreen)
  static constexpr const char* kScene = "LoadError";
  Ref<Label> message;

  void onStart() override;
  void Back();
  void Quit();

  template <class D>
  static void describe(D& d) {
    d.field("message", &LoadErrorScreen::message);
    d.method("Back", &LoadErrorScreen::Back);
    d.method("Quit", &LoadErrorScreen::Quit);
  }
};

}  // namespace ih
