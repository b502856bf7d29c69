#pragma once
// A scene drawn through the frame loop into an off-screen context and read
// back, for the tests that compare pictures: no display needed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/runtime.hpp"
#include "platform/render/gl_window.hpp"
#include "platform/render/renderer.hpp"

namespace ih {

// A hidden off-screen context of width x height, without vsync, for tests
// that open their own.
GlWindowOptions offscreenOptions(int width, int height);

struct OffscreenShot {
  std::vector<uint8_t> rgba;  // rows bottom-up, as GL reads them
  RenderStats stats;          // of the last frame
};

// Builds the scene `build` makes at width x height and draws two frames with
// the 3D view at full size and one sample a pixel; `adjust` may change the
// scene or the renderer first. Empty, with *skip saying why, where there is
// no GL context or the renderer's shaders do not run.
OffscreenShot drawOffscreen(int width, int height, const std::function<bool(Runtime&, Scene&)>& build,
                            std::string* skip, const std::function<void(Runtime&, Renderer&)>& adjust = {});

}  // namespace ih
