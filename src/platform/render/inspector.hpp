// The F1 developer inspector: the scene tree, the selected object's place,
// components and field values (what the renderer's own classes have, edited),
// and the overview camera with its markers (overview.hpp), drawn as ImGui
// windows. Needs an ImGui frame in progress; draws nothing while closed.
#pragma once

#include <memory>

#include "platform/core/ref.hpp"
#include "platform/render/overview.hpp"

namespace ih {

class Runtime;
class SceneObject;

class Inspector {
 public:
  bool open() const { return open_; }
  void toggle() { open_ = !open_; }
  // `width` × `height`: the picture's size in pixels.
  void draw(Runtime& rt, int width, int height);
  // The overview camera is on: the pointer and keys are the designer's.
  bool takesInput() const { return open_ && overview_.active(); }
  OverviewTool& overview() { return overview_; }

 private:
  void tree(SceneObject& o);
  void components(SceneObject& o);
  bool open_ = false;
  Ref<SceneObject> selected_;
  OverviewTool overview_;
};

}  // namespace ih
