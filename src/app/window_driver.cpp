#include "app/window_driver.hpp"

#include "platform/sdl/sdl_calls.hpp"
#include <epoxy/gl.h>
#include <imgui.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/core/log.hpp"
#include "platform/render/gl_util.hpp"
#include "platform/render/gl_window.hpp"
#include "platform/render/imgui_gl.hpp"
#include "platform/render/inspector.hpp"
#include "platform/render/overlay.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/screenshot.hpp"
#include "platform/render/sdl_input.hpp"
#include "platform/render/texture_cache.hpp"

namespace ih::app {

namespace {

// Taken as the program is loaded, before main: "launch" for start-up figures.
const std::chrono::steady_clock::time_point kLoaded = std::chrono::steady_clock::now();

// One line when the first frame is on screen, for start-up timings.
void reportFirstFrame() {
  static bool reported = false;
  if (reported) return;
  reported = true;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - kLoaded).count();
  debugLog("start-up: first frame shown " + std::to_string(ms) + " ms after the game started");
}

// A dark band across the top of the window with one line of text in it.
void drawNotice(ImDrawList& list, const std::string& text, int width) {
  float size = ImGui::GetFontSize() * 1.25f;
  ImVec2 extent = ImGui::GetFont()->CalcTextSizeA(size, 1e9f, 0, text.c_str());
  float pad = size * 0.4f;
  list.AddRectFilled(ImVec2(0, 0), ImVec2(static_cast<float>(width), extent.y + 2 * pad), IM_COL32(120, 20, 20, 230));
  list.AddText(ImGui::GetFont(), size, ImVec2(pad, pad), IM_COL32(255, 255, 255, 255), text.c_str());
}

// The ImGui context lives as long as the window unless someone (the UI,
// measuring text headless) made one before us.
class ImGuiScope {
 public:
  ImGuiScope() {
    if (!ImGui::GetCurrentContext()) {
      ImGui::CreateContext();
      owned_ = true;
    }
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the inspector's layout is not worth a file
    io.LogFilename = nullptr;
    const int keys[][2] = {{ImGuiKey_Tab, SDL_SCANCODE_TAB},         {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
                           {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT}, {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
                           {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},   {ImGuiKey_Home, SDL_SCANCODE_HOME},
                           {ImGuiKey_End, SDL_SCANCODE_END},          {ImGuiKey_Delete, SDL_SCANCODE_DELETE},
                           {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE}, {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
                           {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},    {ImGuiKey_A, SDL_SCANCODE_A},
                           {ImGuiKey_C, SDL_SCANCODE_C},              {ImGuiKey_V, SDL_SCANCODE_V},
                           {ImGuiKey_X, SDL_SCANCODE_X}};
    for (const auto& k : keys) io.KeyMap[k[0]] = k[1];
    ImGui::StyleColorsDark();
  }
  ~ImGuiScope() {
    if (owned_) ImGui::DestroyContext();
  }

 private:
  bool owned_ = false;
};

// Gives ImGui the events it needs for the inspector; true when ImGui keeps
// the event from the game (the pointer is over an inspector window).
bool feedImGui(const SDL_Event& e, bool inspectorOpen, float toPixelsX, float toPixelsY) {
  ImGuiIO& io = ImGui::GetIO();
  if (!inspectorOpen) {
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    for (bool& d : io.MouseDown) d = false;
    return false;
  }
  switch (e.type) {
    case SDL_MOUSEMOTION:
      io.MousePos = ImVec2(e.motion.x * toPixelsX, e.motion.y * toPixelsY);
      return io.WantCaptureMouse;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
      io.MousePos = ImVec2(e.button.x * toPixelsX, e.button.y * toPixelsY);
      bool capture = io.WantCaptureMouse;
      io.MouseDown[b] = e.type == SDL_MOUSEBUTTONDOWN;
      // A release always reaches the game, so nothing stays held there.
      return capture && e.type == SDL_MOUSEBUTTONDOWN;
    }
    case SDL_MOUSEWHEEL:
      io.MouseWheel += static_cast<float>(e.wheel.y);
      return io.WantCaptureMouse;
    case SDL_TEXTINPUT:
      io.AddInputCharactersUTF8(e.text.text);
      return io.WantCaptureKeyboard;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int sc = e.key.keysym.scancode;
      if (sc >= 0 && sc < IM_ARRAYSIZE(io.KeysDown)) io.KeysDown[sc] = e.type == SDL_KEYDOWN;
      SDL_Keymod mod = sdl::SDL_GetModState();
      io.KeyCtrl = mod & KMOD_CTRL;
      io.KeyShift = mod & KMOD_SHIFT;
      io.KeyAlt = mod & KMOD_ALT;
      // F1 must still reach the game so the inspector can be closed.
      return io.WantCaptureKeyboard && e.key.keysym.sym != SDLK_F1;
    }
    default:
      return false;
  }
}

bool designerInput(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
      return e.key.keysym.sym != SDLK_F1 && e.key.keysym.sym != SDLK_o;  // the inspector's and the overview's own
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL:
    case SDL_TEXTINPUT:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
      return true;
    default:
      return false;  // releases still reach the game, so nothing stays held there
  }
}

// One line for the first GL error of a run: a wrong call shows up in the log
// without a line every frame.
void reportGlError(long long frame) {
  static bool reported = false;
  GLenum err = glGetError();
  if (err == GL_NO_ERROR || reported) return;
  reported = true;
  char text[64];
  std::snprintf(text, sizeof text, "GL error 0x%04x in frame %lld", err, frame + 1);
  errorLog(text);
}

void applyScreen(Screen& screen, GlWindow& window) {
  if (screen.fullScreenRequested != window.fullScreen()) {
    window.setFullScreen(screen.fullScreenRequested);
    if (!window.fullScreen() && screen.windowedWidth > 0 && screen.windowedHeight > 0)
      window.setSize(screen.windowedWidth, screen.windowedHeight);
  }
  screen.fullScreen = window.fullScreen();
  if (screen.sleepTimeout == -1) sdl::SDL_DisableScreenSaver();
  else sdl::SDL_EnableScreenSaver();
}

// A fingerprint of what ImGui is about to draw: the same value means the
// same picture (its textures do not change under it).
uint64_t drawDataHash(const ImDrawData& d) {
  uint64_t h = 1469598103934665603ull;
  auto add = [&h](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, b + i, 8);
      h = (h ^ w) * 1099511628211ull;
    }
    for (; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  add(&d.DisplaySize, sizeof d.DisplaySize);
  for (int n = 0; n < d.CmdListsCount; ++n) {
    const ImDrawList& l = *d.CmdLists[n];
    add(l.VtxBuffer.Data, l.VtxBuffer.Size * sizeof(ImDrawVert));
    add(l.IdxBuffer.Data, l.IdxBuffer.Size * sizeof(ImDrawIdx));
    for (const ImDrawCmd& c : l.CmdBuffer) {
      add(&c.ClipRect, sizeof c.ClipRect);
      add(&c.TextureId, sizeof c.TextureId);
      add(&c.ElemCount, sizeof c.ElemCount);
      add(&c.IdxOffset, sizeof c.IdxOffset);
      add(&c.VtxOffset, sizeof c.VtxOffset);
    }
  }
  return h;
}

// The display's refresh rate, 60 when it does not tell.
double displayRate(SDL_Window* w) {
  SDL_DisplayMode mode{};
  int display = sdl::SDL_GetWindowDisplayIndex(w);
  if (display >= 0 && sdl::SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

// Holds frames to a rate: sleeps out what is left of each frame's share.
// With vsync the swap has already waited and nothing is left to sleep.
class FramePacer {
 public:
  explicit FramePacer(double perSecond) : period_(perSecond > 0 ? 1.0 / perSecond : 0) {}
  void endOfFrame() {
    if (period_ <= 0) return;
    using namespace std::chrono;
    auto now = steady_clock::now();
    if (!started_) {
      next_ = now;
      started_ = true;
    }
    next_ += duration_cast<steady_clock::duration>(duration<double>(period_));
    if (next_ > now)
      std::this_thread::sleep_until(next_);
    else if (now - next_ > duration<double>(period_))
      next_ = now;  // far behind (a stall): start afresh rather than rush
  }

 private:
  double period_;
  bool started_ = false;
  std::chrono::steady_clock::time_point next_;
};

}  // namespace

int runWindowed(Runtime& rt, const WindowOptions& o, std::string* whyNoWindow) {
  // A GL driver that draws on the CPU takes its bins from the heap each frame
  // and frees them when the frame is drawn. Trimming the heap's top then
  // growing it again costs page faults and cross-core TLB flushes on every
  // frame, about 2 ms of a 1280x720 menu frame; trim only past 64 MiB spare.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  GlWindowOptions wo;
  wo.title = o.title;
  wo.width = o.width;
  wo.height = o.height;
  wo.fullScreen = o.fullscreen;
  wo.vsync = o.vsync && o.screenshot.empty();
  wo.tryEs = !o.desktopGl;
  wo.offscreen = o.offscreen;
  wo.hidden = o.offscreen;
  wo.depth = false;  // the renderer's pictures carry their own depth
  // The UI's fonts are made while the window and its GL context come up.
  ImGuiScope imgui;
  FontBuild fonts(rt);
  GlWindow window;
  if (!window.open(wo)) {
    if (whyNoWindow)
      *whyNoWindow = window.error();
    else
      std::fprintf(stderr, "ironhaul: %s\n", window.error().c_str());
    return kNoWindow;
  }
  debugLog(std::string(o.offscreen ? "off-screen: " : "window: ") + (window.isEs() ? "OpenGL ES 3.0" : "OpenGL 3.3 core") + " on " +
           reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  if (o.fullscreen) rt.screen().fullScreenRequested = true;  // else the game's own request stands
  float ddpi = 0;
  if (sdl::SDL_GetDisplayDPI(sdl::SDL_GetWindowDisplayIndex(window.sdl()), &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
    rt.screen().dpi = ddpi;

  // Programs come from the cache beside the generated assets; taken from
  // there, the driver's GLSL compiler is never started.
  gl::setProgramCache(textureCache(rt));
  struct ProgramCacheScope {
    ~ProgramCacheScope() { gl::setProgramCache(AssetCache()); }
  } programCacheScope;
  Renderer renderer(rt);
  ImGuiGl ui(rt);
  if (!renderer.initGl() || !ui.init(&fonts)) return 1;
  renderer.setSamples(o.samples);
  renderer.setRenderScale(o.renderScale);
  char scale[16];
  std::snprintf(scale, sizeof scale, "%.2f", renderer.renderScale());
  debugLog("window: the 3D view is drawn with " + std::to_string(renderer.samplesWanted()) +
           " samples a pixel at " + scale + " of the window's size");
  setOverlayGlReady(rt, true);
  rt.addSystem(&renderer);
  bool wasHeadless = rt.headless();
  rt.setHeadless(false);

  Inspector inspector;
  inspector.overview().setGroundPick(o.groundPick);
  inspector.overview().setRoutes(o.routes);
  SdlInputTranslator translator;
  translator.openMotionSensors();
  bool paced = o.screenshot.empty() && !o.fixedFrameTime;
  double rate = o.maxFramesPerSecond < 0 ? displayRate(window.sdl()) : o.maxFramesPerSecond;
  FramePacer pacer(paced ? rate : 0);
  // A screen without a 3D view whose overlay is the same as last frame's
  // (an idle menu) is not drawn again: what is shown stays shown.
  uint64_t shownHash = 0, shown3d = 0;
  bool redraw = true, shownOnce = false;
  sdl::SDL_StartTextInput();
  Uint64 last = sdl::SDL_GetPerformanceCounter();
  const double ticksPerSecond = static_cast<double>(sdl::SDL_GetPerformanceFrequency());
  double elapsed = 0;
  long long frame = 0;
  int code = 0;
  while (!rt.quitRequested()) {
    // 1. The window's size and events.
    int ww = 0, wh = 0, dw = 0, dh = 0;
    sdl::SDL_GetWindowSize(window.sdl(), &ww, &wh);
    window.drawableSize(dw, dh);
    translator.setSizes(ww, wh, dw, dh);
    rt.screen().width = dw;
    rt.screen().height = dh;
    float toPxX = ww > 0 ? static_cast<float>(dw) / ww : 1, toPxY = wh > 0 ? static_cast<float>(dh) / wh : 1;
    SDL_Event e;
    while (sdl::SDL_PollEvent(&e)) {
      if (e.type == SDL_WINDOWEVENT) redraw = true;  // exposed, resized, shown: the picture may be gone
      if (feedImGui(e, inspector.open(), toPxX, toPxY)) continue;
      // The overview camera's keys and pointer are not the game's (F1 still is).
      if (inspector.takesInput() && designerInput(e)) continue;
      translator.handle(e, rt);
    }
    applyScreen(rt.screen(), window);

    // 2. The frame: game steps, then the 3D render (the Renderer system).
    Uint64 now = sdl::SDL_GetPerformanceCounter();
    double dt = o.screenshot.empty() && !o.fixedFrameTime ? (now - last) / ticksPerSecond : o.fixedDt;
    last = now;
    if (o.step)
      o.step(rt, dt);
    else
      rt.frame(dt);
    elapsed += dt;
    if (rt.input().pressed(Key::F1)) inspector.toggle();

    // 3. UI overlay and inspector over the scene.
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(dw), static_cast<float>(dh));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    io.DeltaTime = static_cast<float>(dt > 1e-5 ? dt : 1e-5);
    ui.refreshFonts();
    ImGui::NewFrame();
    // The overview shows the level itself, not the game's screens over it.
    if (const OverlayDrawer& draw = overlayDrawer(rt); draw && !inspector.takesInput())
      draw(*ImGui::GetBackgroundDrawList(), dw, dh);
    if (o.notice)
      if (std::string text = o.notice(); !text.empty()) drawNotice(*ImGui::GetForegroundDrawList(), text, dw);
    inspector.draw(rt, dw, dh);
    ImGui::Render();
    uint64_t hash = drawDataHash(*ImGui::GetDrawData());
    std::string shot = o.screenshotRequest ? o.screenshotRequest() : std::string();
    bool draw = redraw || !o.skipUnchangedFrames || hash != shownHash || renderer.lastFrameHash() != shown3d || !shot.empty() ||
                !o.screenshot.empty() || inspector.open();
    if (draw) ui.draw(*ImGui::GetDrawData(), dw, dh);
    reportGlError(frame);

    // 4. Screenshot, present, limits.
    ++frame;
    if (!shot.empty()) {
      glFinish();
      if (!writePng(shot, readFramebuffer(dw, dh), dw, dh)) errorLog("could not write the screenshot " + shot);
    }
    if (!o.screenshot.empty() && frame >= std::max(1LL, o.frames)) {
      glFinish();
      code = writePng(o.screenshot, readFramebuffer(dw, dh), dw, dh) ? 0 : 1;
      break;
    }
    if (draw) {
      window.swap();
      if (!shownOnce) {
        reportFirstFrame();
        if (o.firstFrameShown) o.firstFrameShown();
        shownOnce = true;
      }
      shownHash = hash;
      shown3d = renderer.lastFrameHash();
      redraw = false;
    }
    pacer.endOfFrame();
    if (o.frames >= 0 && frame >= o.frames) break;
    if (o.seconds >= 0 && elapsed >= o.seconds) break;
  }
  sdl::SDL_StopTextInput();
  rt.removeSystem(&renderer);
  rt.setHeadless(wasHeadless);
  setOverlayGlReady(rt, false);
  return code;
}

}  // namespace ih::app
