// LevelContent: a level's objects kept in a prefab of their own and made
// only when the level object is first shown.
//
// A gameplay scene holds every level of its mode, all but one inactive. Kept
// in the scene file, each would be read and built at every load; kept in
// prefabs/NAME.json behind a LevelContent, an inactive level costs one empty
// object. The prefab's children become the level object's own children
// ("Levels/Level 1/Player Truck"), so paths into a level read the same
// whether its content is in the scene or in its prefab.
//
// What the level manager names per level (the placement marker, the
// completion camera, the vehicles swapped by a hand-over) stays in the scene
// under the level object, where its references can reach them.
#pragma once

#include <string>

#include "platform/core/behaviour.hpp"

namespace ih {

class LevelContent : public Behaviour {
 public:
  IH_COMPONENT(LevelContent)
  std::string prefab;  // under prefabs/, without ".json"

  void onCreate() override;
  bool built() const { return built_; }

  template <class D>
  static void describe(D& d) {
    d.field("prefab", &LevelContent::prefab);
  }

 private:
  bool built_ = false;
};

}  // namespace ih
