// Showing and hiding optional scene references: the game's classes hold many
// panels the scene may leave empty, and an empty one is simply skipped.
#pragma once

#include "platform/core/object.hpp"
#include "platform/core/ref.hpp"

namespace ih {

inline void show(const Ref<SceneObject>& o, bool on = true) {
  if (o) o->setActive(on);
}

inline void hide(const Ref<SceneObject>& o) { show(o, false); }

}  // namespace ih
