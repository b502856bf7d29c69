// LevelGridKeys: the keyboard on a level grid. Enter presses the newest
// unlocked level until one is chosen, then the play button; Left and Right
// step the choice along the pressable levels, Up and Down a row of
// `columns` levels (when the board has rows). The chosen level's button
// shows its "Selected" child, so the choice can be seen before playing.
// A level clicked with the pointer leaves Enter to the play button as well.
#pragma once

#include "frontend/level_selection.hpp"
#include "platform/core/behaviour.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/widgets.hpp"

namespace ih {

class LevelGridKeys : public Behaviour {
 public:
  IH_COMPONENT(LevelGridKeys)
  Ref<Canvas> canvas;
  Ref<Button> play;
  Ref<SceneObject> grid;  // the object carrying the grid behaviour
  int columns = 0;        // levels in a row of the board; 0: one row

  void onStart() override;
  void onLateFrame() override;

  template <class D>
  static void describe(D& d) {
    d.field("canvas", &LevelGridKeys::canvas);
    d.field("play", &LevelGridKeys::play);
    d.field("grid", &LevelGridKeys::grid);
    d.field("columns", &LevelGridKeys::columns);
  }

 private:
  LevelGrid* levels() const;
  bool pressable(int i) const;
  int lastPressable() const;
  void step(int direction);
  void stepRow(int direction);
  void showSelection();
};

}  // namespace ih
