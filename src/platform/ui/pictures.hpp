// Built-in pictures: shapes and icons drawn with draw-list primitives, so
// the game needs no image files. Names an Image's `sprite` may hold:
//   ""/"rect", "rounded", "pill", "panel" (rounded with a top-to-bottom
//   gradient), "gradient", "circle", "ring", "triangle", "arrow" (points
//   up), "car_wheel" (a car's steering wheel; "wheel" is the same),
//   "ship_wheel" (a ship's wheel with handles), "pedal",
//   "icon_" + pause, play, stop, settings, back, home, restart, close, check,
//   sound, mute, music, lock, unlock, star, coin, cart, fuel, left, right, up,
//   down, plus, minus, info, trophy, hand.
// Unknown names draw as an outlined rounded square, so a typo shows.
#pragma once

#include <imgui.h>

#include <string_view>

namespace ih::ui {

struct PictureStyle {
  float cornerRadius = 0;   // pixels, for "rounded" and "panel"
  ImU32 gradientTint = IM_COL32_WHITE;  // multiplied in at the bottom edge
};

// Draws picture `name` filling [a, b] (screen coordinates, y down).
void drawPicture(ImDrawList& dl, std::string_view name, ImVec2 a, ImVec2 b, ImU32 col, const PictureStyle& style);
bool isKnownPicture(std::string_view name);

// A soft shadow under a rounded rectangle, in draw commands of its own
// marked with shadowTexture() (platform/core/draw_marks.hpp).
void drawSoftShadow(ImDrawList& dl, ImVec2 a, ImVec2 b, float rounding, float strength);

}  // namespace ih::ui
