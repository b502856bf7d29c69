// A small scene made in code for looking at the renderer: a road through
// grass with a few vehicles built of boxes and cylinders, a lamp bar, a ramp,
// a finish line and a marker block of a known colour. Screenshot tests and
// the renderer benchmark use it; `extraMeshes` adds that many parked
// crates to load the renderer.
#pragma once

#include "platform/core/runtime.hpp"

namespace ih {

struct DemoSceneInfo {
  SceneObject* camera = nullptr;
  SceneObject* marker = nullptr;  // an unlit block of kDemoMarkerColor
};

constexpr Color kDemoMarkerColor{1.0f, 0.0f, 0.8f, 1};

// Builds the objects into the scene being loaded (call from a scene builder).
DemoSceneInfo buildDemoScene(Runtime& rt, int extraMeshes = 0);

// Where a world point lands on a `width` x `height` screen seen through the
// camera on `cameraObject`, in pixels from the top-left corner.
Vec2 projectToScreen(const SceneObject& cameraObject, Vec3 world, int width, int height);

}  // namespace ih
