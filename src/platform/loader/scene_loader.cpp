/*
 * Runs a loading screen as a coroutine that polls an asynchronous scene load once a frame. load
 * starts the request with activation held back, and run releases it once both the load and the
 * minimum time are complete. progress_ doubles as the busy flag, so a failed load clears it to let
 * another start.
 */
#include "platform/loader/scene_loader.hpp"

#include <algorithm>

#include "platform/core/log.hpp"
#include "platform/data/class_description.hpp"

namespace ih {

void SceneLoader::load(const std::string& sceneName) {
  if (progress_) return;  // one load at a time; the first one wins
  if (!runtime().sceneKnown(sceneName)) {
    errorLog("cannot load scene \"" + sceneName + "\": it does not exist");
    object().setActive(false);
    return;
  }
  if (!object().activeInHierarchy()) object().setActive(true);
  progress_ = runtime().loadSceneAsync(sceneName);
  progress_->allowActivation = false;
  showProgress(0);
  start(run());
}

Sequence SceneLoader::run() {
  double began = frameClock().unscaledTime;
  for (;;) {
    co_await nextFrame();
    if (progress_->failed) {
      errorLog("scene \"" + progress_->sceneName + "\" could not be loaded");
      progress_.reset();
      object().setActive(false);
      co_return;
    }
    // With a minimum of 1.5 seconds, 0.75 elapsed gives 0.5; a minimum of zero or less counts as
    // already met.
    float timeShare = minimumSeconds > 0 ? static_cast<float>((frameClock().unscaledTime - began) / minimumSeconds) : 1;
    // A held load waits at exactly 0.9 until it is let through.
    float loadShare = progress_->progress >= 0.9f ? 1.0f : progress_->progress / 0.9f;
    showProgress(std::min(timeShare, loadShare));
    if (loadShare >= 1 && timeShare >= 1) progress_->allowActivation = true;
  }
}

void SceneLoader::showProgress(float p) {
  shown_ = std::clamp(p, 0.0f, 1.0f);
  if (progressBar) progressBar->setFillAmount(shown_);
  // The cast truncates, so 100% appears only when the bar is full.
  if (progressLabel) progressLabel->text = "Loading " + std::to_string(static_cast<int>(shown_ * 100)) + "%";
}

void registerLoaderClasses(ClassRegistry& r) { r.add<SceneLoader>(); }

}  // namespace ih
