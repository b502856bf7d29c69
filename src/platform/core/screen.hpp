// The screen the game draws on: size in pixels, full-screen mode, sleep timeout.
// Headless runs keep a screen of the configured size so layout and presses work.
#pragma once

#include <vector>

namespace ih {

// A part of the screen in pixels, origin bottom-left.
struct ScreenArea {
  float x = 0, y = 0, width = 0, height = 0;
};

struct Screen {
  int width = 1280;   // drawable size in pixels
  int height = 720;
  float dpi = 160;    // density: one density-independent pixel is dpi/160 pixels
  bool fullScreen = false;
  bool fullScreenRequested = false;  // set by game code; the window driver applies it
  int sleepTimeout = -2;             // -1 never sleep, -2 system setting, else seconds
  // Parts of the screen held by something drawn above every screen (the ad
  // banners); the UI lays its safe-area widgets out in what they leave free.
  std::vector<ScreenArea> covered;
  float dipScale() const { return dpi / 160.0f; }
  // The window's size on leaving full screen; 0 keeps the size it had.
  int windowedWidth = 0;
  int windowedHeight = 0;
  void setFullScreen(bool on) { fullScreenRequested = on; }
  void setWindowed(int w, int h) {
    fullScreenRequested = false;
    windowedWidth = w;
    windowedHeight = h;
  }
};

}  // namespace ih
