// A canvas holding every widget kind, made in code: for looking at the UI,
// for screenshot tests (a marker image of a known colour at a known place)
// and for benchmarks.
#pragma once

#include "platform/core/runtime.hpp"

namespace ih {

struct UiDemoInfo {
  SceneObject* canvas = nullptr;
  SceneObject* marker = nullptr;  // a plain image of kUiDemoMarkerColor
};

constexpr Color kUiDemoMarkerColor{0.0f, 1.0f, 0.85f, 1};

// Builds the canvas as a root of the scene being built (or the active scene).
UiDemoInfo buildUiDemoCanvas(Runtime& rt);

}  // namespace ih
