/*
 * Builds the prefab the first time the level object is created, moves the result under that object
 * and drops the leftover root. A failed build is logged and reported to the runtime as a scene
 * failure.
 */
#include "level/level_content.hpp"

#include <vector>

#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "platform/data/scene_files.hpp"

namespace ih {

void LevelContent::onCreate() {
  if (built_ || prefab.empty()) return;
  // Set before the attempt, so a failed build is not tried again.
  built_ = true;
  LogCapture capture;
  SceneObject* root = instantiatePrefab(runtime(), prefab, &object());
  if (!root) {
    std::string why = "level content \"" + prefab + "\" could not be built for " + object().path();
    // The last captured error becomes the reported reason; with none, the general text stands.
    for (const LogLine& l : capture.lines())
      if (l.level == LogLevel::Error) why = l.text;
    errorLog("level content \"" + prefab + "\" could not be built for " + object().path());
    runtime().reportSceneFailure(why);
    return;
  }
  // Its children move up to the level object; the empty root goes.
  std::vector<SceneObject*> children;
  for (auto& c : root->children()) children.push_back(c.get());
  for (SceneObject* c : children) c->transform().setParent(&object().transform(), true);
  runtime().destroy(*root);
}

}  // namespace ih
