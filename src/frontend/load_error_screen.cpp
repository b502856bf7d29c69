/*
 * Carries a failed scene load to the player: the handler stores the details in the run's
 * SceneLoadFailure and switches to the error scene, whose behaviour reads that record for its
 * message and for Back.
 */
#include "frontend/load_error_screen.hpp"

#include "platform/core/runtime.hpp"

namespace ih {

void showLoadFailuresOnScreen(Runtime& rt) {
  rt.onSceneLoadFailed([&rt](const std::string& scene, const std::string& why) {
    // Loading the error scene again after it failed could repeat forever, so the run ends instead.
    if (scene == LoadErrorScreen::kScene) {
      rt.requestQuit();
      return;
    }
    std::string from = rt.activeSceneName();
    // If loading B from A fails, returnTo is A. If Back then fails to load A, the active scene is
    // the error screen and returnTo stays A.
    SceneLoadFailure& f = rt.perRun<SceneLoadFailure>();
    // Back from a failure seen on the error screen goes where the first one would.
    f = {scene, why, from == LoadErrorScreen::kScene ? f.returnTo : from};
    rt.loadScene(LoadErrorScreen::kScene);
  });
}

void LoadErrorScreen::onStart() {
  const SceneLoadFailure& f = runtime().perRun<SceneLoadFailure>();
  if (message) message->text = "\"" + f.scene + "\" could not be loaded:\n" + f.why;
}

void LoadErrorScreen::Back() {
  const SceneLoadFailure& f = runtime().perRun<SceneLoadFailure>();
  // With no scene to go back to, Back ends the run as Quit does.
  if (f.returnTo.empty() || f.returnTo == kScene)
    runtime().requestQuit();
  else
    runtime().loadScene(f.returnTo);
}

void LoadErrorScreen::Quit() { runtime().requestQuit(); }

}  // namespace ih
