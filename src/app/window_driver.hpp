// Runs the frame loop in a window: SDL events into the runtime's input, the
// 3D scene through the Renderer, then the UI overlay and the F1 inspector
// through Dear ImGui, then the picture is presented.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.hpp"

#include "platform/core/runtime.hpp"

namespace ih::app {

struct WindowOptions {
  int width = 1280, height = 720;
  bool fullscreen = false;
  std::string title = "Ironhaul";
  // With a screenshot path the run ends after `frames` frames, writing what
  // is on screen to that PNG; frames then run at `fixedDt` so the picture is
  // the same on every run.
  std::string screenshot;
  long long frames = -1;  // < 0: no limit
  double seconds = -1;    // < 0: no limit (frame time)
  double fixedDt = 1.0 / 60.0;
  bool vsync = true;
  // Frames a second at most, whether or not the display offers vsync (a
  // virtual display does not, and would otherwise be drawn as fast as the
  // CPU allows): < 0 the display's rate (60 when it does not say), 0 no cap
  // (benchmarks). Runs at a fixed frame time (screenshots, scripts) are not held.
  double maxFramesPerSecond = -1;
  bool desktopGl = false;  // skip OpenGL ES and use desktop GL 3.3 core
  // Draws without any display (headless screenshots): the same frames and
  // picture, nothing shown, no input but the script's.
  bool offscreen = false;
  int samples = -1;        // anti-aliasing samples per pixel of the 3D view; 0: none; < 0: automatic
  float renderScale = -1;  // the 3D view's share of the window's width and height; <= 0: automatic
  // Runs one step of the game (a frame, or a held frame while a full-screen
  // ad is up); Runtime::frame when empty.
  std::function<void(Runtime&, double)> step;
  // A frame that would show the same picture as the one on screen is not
  // drawn (an idle menu); false draws every frame (benchmarks).
  bool skipUnchangedFrames = true;
  // Frames run at `fixedDt` whatever the clock says (automation scripts).
  bool fixedFrameTime = false;
  // Asked after each frame is drawn: a path to write the picture to, or "".
  std::function<std::string()> screenshotRequest;
  // Asked each frame: a line to show across the top of the window over
  // everything else (progress cannot be saved), or "".
  // Called once, when the first frame is on screen.
  std::function<void()> firstFrameShown;
  std::function<std::string()> notice;
  // The first point of the level a ray from `origin` along `direction`
  // meets, for the inspector's overview (the plane y = 0 when unset or
  // nothing is hit).
  std::function<std::optional<Vec3>(Vec3 origin, Vec3 direction)> groundPick;
  // The routes the overview draws (each a line of points).
  std::function<std::vector<std::vector<Vec3>>()> routes;
};

// Exit code of runWindowed when no window could be opened (no display, no
// GL driver); nothing has run then, so the caller may go headless instead.
constexpr int kNoWindow = 3;

// Opens the window, adds a Renderer to `rt` for the run and runs frames until
// the window is closed, the game quits, or a limit is reached. The scene to
// show should already be loaded. Returns 0, 1 when the screenshot cannot be
// written or the GPU cannot run the shaders, or kNoWindow. Why no window
// could be opened goes to `whyNoWindow` when given, else to stderr.
int runWindowed(Runtime& rt, const WindowOptions& options, std::string* whyNoWindow = nullptr);

}  // namespace ih::app
