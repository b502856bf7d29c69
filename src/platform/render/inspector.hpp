// The F1 developer inspector: the scene tree, the selected object's
// components and what can be edited of them, drawn as ImGui windows.
// Needs an ImGui frame in progress; draws nothing while closed.
#pragma once

#include <memory>

#include "platform/core/ref.hpp"

namespace ih {

class Runtime;
class SceneObject;

class Inspector {
 public:
  bool open() const { return open_; }
  void toggle() { open_ = !open_; }
  void draw(Runtime& rt);

 private:
  void tree(SceneObject& o);
  void components(SceneObject& o);
  bool open_ = false;
  Ref<SceneObject> selected_;
};

}  // namespace ih
