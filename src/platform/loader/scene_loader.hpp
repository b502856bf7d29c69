// SceneLoader: the loading screen between scenes.
//
// It sits on a screen's `Loading` object. The screen shows that object and
// calls load(name); the loader then fills its progress bar while the named
// scene loads, keeps the screen up for at least `minimumSeconds` (real time,
// so a frozen game still loads) so it can be read, and lets the new scene
// replace the current one. A scene that cannot be loaded leaves the player
// where they were: the loading screen hides again after one error line.
#pragma once

#include <memory>
#include <string>

#include "platform/core/behaviour.hpp"
#include "platform/core/runtime.hpp"
#include "platform/ui/widgets.hpp"

namespace ih {

class SceneLoader : public Behaviour {
 public:
  IH_COMPONENT(SceneLoader)
  Ref<Image> progressBar;    // filled horizontally from 0 to 1
  Ref<Label> progressLabel;  // "Loading 45%"
  float minimumSeconds = 1.5f;

  void load(const std::string& sceneName);
  bool loading() const { return progress_ != nullptr; }
  // What the bar shows: the slower of the real progress and the minimum time.
  float shownProgress() const { return shown_; }

  template <class D>
  static void describe(D& d) {
    d.field("progressBar", &SceneLoader::progressBar);
    d.field("progressLabel", &SceneLoader::progressLabel);
    d.field("minimumSeconds", &SceneLoader::minimumSeconds);
    d.method("load", &SceneLoader::load);
  }

 private:
  Sequence run();
  void showProgress(float p);
  std::shared_ptr<SceneLoadProgress> progress_;
  float shown_ = 0;
};

void registerLoaderClasses(class ClassRegistry& r);

}  // namespace ih
