/*
 * Turns arrow keys into presses of the grid's own level buttons, so a choice made by keyboard
 * takes the same route as a click. Nothing about the choice is stored here: it is read back
 * through chosenLevel(), whose number is used directly as an index into LevelButtons. Each late
 * frame handles the arrows, then the marks, then what Enter will press.
 */
#include "frontend/grid_keys.hpp"

#include "platform/core/runtime.hpp"

namespace ih {

LevelGrid* LevelGridKeys::levels() const { return grid ? grid->get<LevelGrid>() : nullptr; }

bool LevelGridKeys::pressable(int i) const {
  LevelGrid* g = levels();
  // The range check lets callers pass any index; stepRow relies on this at the board's edges.
  if (!g || i < 0 || i >= static_cast<int>(g->LevelButtons.size())) return false;
  Button* b = g->LevelButtons[i].get();
  return b && b->interactable && b->object().activeInHierarchy();
}

int LevelGridKeys::lastPressable() const {
  LevelGrid* g = levels();
  // Stays -1 when no level can be pressed, which callers test for.
  int last = -1;
  for (int i = 0; g && i < static_cast<int>(g->LevelButtons.size()); ++i)
    if (pressable(i)) last = i;
  return last;
}

void LevelGridKeys::step(int direction) {
  LevelGrid* g = levels();
  if (!g) return;
  // With nothing chosen, the start is set one step short so that the first level tried is the last
  // pressable one: if that is 4, Right starts from 3 and Left from 5, and both try 4.
  int from = g->chosenLevel() >= 0 ? g->chosenLevel() : lastPressable() - direction;
  // Passes over levels that cannot be pressed and stops at the ends without wrapping.
  for (int i = from + direction; i >= 0 && i < static_cast<int>(g->LevelButtons.size()); i += direction)
    if (pressable(i)) {
      g->LevelButtons[i]->Press();
      return;
    }
}

// A row up or down, to the level in the same column; a locked one or the
// edge of the board leaves the choice as it is.
void LevelGridKeys::stepRow(int direction) {
  LevelGrid* g = levels();
  if (!g || columns <= 0) return;
  int from = g->chosenLevel() >= 0 ? g->chosenLevel() : lastPressable();
  if (from < 0) return;
  // With 5 columns and level 7 chosen, Down tries 12 and Up tries 2. Without a choice, either key
  // presses the newest pressable level.
  int to = g->chosenLevel() >= 0 ? from + direction * columns : from;
  if (pressable(to)) g->LevelButtons[to]->Press();
}

void LevelGridKeys::showSelection() {
  LevelGrid* g = levels();
  for (int i = 0; g && i < static_cast<int>(g->LevelButtons.size()); ++i)
    if (Button* b = g->LevelButtons[i].get())
      if (SceneObject* mark = b->object().child("Selected"))
        if (mark->activeSelf() != (i == g->chosenLevel())) mark->setActive(i == g->chosenLevel());
}

// Clicking a level only chooses it; Enter then means play.
void LevelGridKeys::onStart() {
  if (LevelGrid* g = levels())
    for (auto& b : g->LevelButtons)
      if (b) b->holdsEnter = false;
}

void LevelGridKeys::onLateFrame() {
  LevelGrid* g = levels();
  if (!g) return;
  if (input().pressed(Key::Right)) step(1);
  if (input().pressed(Key::Left)) step(-1);
  if (input().pressed(Key::Down)) stepRow(1);
  if (input().pressed(Key::Up)) stepRow(-1);
  showSelection();
  if (!canvas) return;
  bool chosen = g->chosenLevel() >= 0 && play && play->object().activeInHierarchy();
  int next = lastPressable();
  // If a level is chosen but the play button is absent or hidden, Enter falls back to the newest
  // pressable level, or to nothing.
  canvas->defaultButton = chosen ? play.get() : next >= 0 ? g->LevelButtons[next].get() : nullptr;
}

}  // namespace ih
