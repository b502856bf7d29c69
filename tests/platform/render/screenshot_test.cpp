// The windowed program under a virtual X display: the PNG it writes shows the
// scene, the marker block where the camera puts it, and the overlay's panel.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/runtime.hpp"
#include "platform/render/renderer.hpp"
#include "support/demo_scene.hpp"
#include "support/demo_canvas.hpp"
#include "platform/ui/ui_rect.hpp"
#include "platform/ui/ui_system.hpp"
#include "screenshot_layout.hpp"

extern char** environ;

namespace ih {
namespace {

#ifdef IH_RENDER_SCREENSHOT_EXE

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string findOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::string all = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    std::string candidate = all.substr(start, end - start) + "/" + name;
    if (exists(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    // "NAME=VALUE" replaces NAME, a bare "NAME" removes it.
    bool replaced = false;
    for (const auto& x : extraEnv) {
      std::string key = x.substr(0, x.find('=')) + "=";
      if (kv.compare(0, key.size(), key) == 0) replaced = true;
    }
    if (!replaced) envStore.push_back(kv);
  }
  for (const auto& x : extraEnv)
    if (x.find('=') != std::string::npos) envStore.push_back(x);
  std::vector<char*> envp;
  for (auto& kv : envStore) envp.push_back(kv.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

// A private virtual display for the test. Xvfb picks a free display number
// itself (-displayfd), so tests running side by side never share one.
class VirtualDisplay {
 public:
  ~VirtualDisplay() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // Empty string on success, else why not.
  std::string start() {
    std::string xvfb = findOnPath("Xvfb");
    if (xvfb.empty()) return "Xvfb is not installed";
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe for Xvfb";
    pid_ = spawn({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {});
    ::close(fds[1]);
    if (pid_ <= 0) {
      ::close(fds[0]);
      return "Xvfb could not be started";
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      if (::poll(&p, 1, 100) <= 0) continue;
      char c = 0;
      if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    ::close(fds[0]);
    if (number.empty()) return "Xvfb did not open a display within 10 s";
    name_ = ":" + number;
    return {};
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

struct Rgb {
  int r, g, b;
};

class Png {
 public:
  explicit Png(const std::string& path) { data_ = stbi_load(path.c_str(), &w, &h, &channels_, 3); }
  ~Png() { stbi_image_free(data_); }
  bool loaded() const { return data_ != nullptr; }
  Rgb at(int x, int y) const {
    const unsigned char* p = data_ + (static_cast<size_t>(y) * w + x) * 3;
    return {p[0], p[1], p[2]};
  }
  int w = 0, h = 0;

 private:
  unsigned char* data_ = nullptr;
  int channels_ = 0;
};

// Not blank: how many colours the picture holds, coarsely counted.
size_t coarseColours(const Png& png) {
  std::set<int> colours;
  for (int y = 0; y < png.h; y += 3)
    for (int x = 0; x < png.w; x += 3) {
      Rgb c = png.at(x, y);
      colours.insert((c.r / 16) << 8 | (c.g / 16) << 4 | (c.b / 16));
    }
  return colours.size();
}

bool near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Runs the screenshot program on a private display (or, `offscreen`, with no
// display at all); fills `skip` instead when there is no display or no GL
// context to be had.
void takeScreenshot(const std::string& out, int w, int h, const std::string& context, const char* extra,
                    std::string& skip, bool offscreen = false, int samples = 4, const char* renderScale = "1") {
  VirtualDisplay display;
  if (!offscreen)
    if (std::string why = display.start(); !why.empty()) {
      skip = "no virtual X display could be started (" + why + "); the screenshot test is skipped";
      return;
    }
  ::unlink(out.c_str());
  std::vector<std::string> args{IH_RENDER_SCREENSHOT_EXE, out, "4", std::to_string(w), std::to_string(h), context};
  args.push_back(*extra ? extra : "-");
  args.push_back(offscreen ? "offscreen" : "-");
  args.push_back(std::to_string(samples));
  args.push_back(renderScale);
  std::vector<std::string> env{"SDL_AUDIODRIVER=dummy"};
  if (offscreen)
    env.insert(env.end(), {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  else
    env.push_back("DISPLAY=" + display.name());
  pid_t pid = spawn(args, env);
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) {
    skip = offscreen ? "no off-screen GL context on this machine; the screenshot test is skipped"
                     : "the virtual display " + display.name() + " offers no GL window; the screenshot test is skipped";
    return;
  }
  ASSERT_EQ(WEXITSTATUS(status), 0);
}

std::string tempPng(const char* what) {
  std::string out = ::testing::TempDir();
  out += "render_screenshot_";
  out += what;
  out += std::to_string(::getpid());
  out += ".png";
  return out;
}

// Both the phone-style ES context and the desktop fallback run the same shaders.
class Screenshot : public ::testing::TestWithParam<const char*> {};

TEST_P(Screenshot, WindowedRunWritesThePictureOfTheScene) {
  constexpr int kW = 640, kH = 360;
  std::string out = tempPng(GetParam()), skip;
  ASSERT_NO_FATAL_FAILURE(takeScreenshot(out, kW, kH, GetParam(), "", skip));
  if (!skip.empty()) GTEST_SKIP() << skip;

  Png png(out);
  ASSERT_TRUE(png.loaded()) << out;
  ASSERT_EQ(png.w, kW);
  ASSERT_EQ(png.h, kH);

  EXPECT_GT(coarseColours(png), 40u);

  // Sky above (blue over red), ground below (green or grey, not sky blue).
  Rgb sky = png.at(kW / 2, 100);
  EXPECT_GT(sky.b, sky.r + 20) << "sky " << sky.r << "," << sky.g << "," << sky.b;
  Rgb grass = png.at(40, kH - 30);
  EXPECT_GT(grass.g, grass.b + 40) << "grass " << grass.r << "," << grass.g << "," << grass.b;

  // The unlit marker block where the camera's matrices put its centre.
  Runtime rt;
  DemoSceneInfo info;
  rt.registerScene("Demo", [&](Runtime& r, Scene&) {
    info = buildDemoScene(r);
    return true;
  });
  ASSERT_TRUE(rt.loadSceneNow("Demo"));
  Vec2 p = projectToScreen(*info.camera, info.marker->transform().position(), kW, kH);
  ASSERT_TRUE(p.x >= 2 && p.y >= 2 && p.x < kW - 2 && p.y < kH - 2);
  Rgb marker{255, 0, 204};
  for (auto [dx, dy] : {std::pair{0, 0}, {-2, 0}, {2, 0}, {0, -2}, {0, 2}}) {
    Rgb c = png.at(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy);
    EXPECT_TRUE(near(c, marker, 12)) << "marker at " << p.x << "," << p.y << " reads " << c.r << "," << c.g << ","
                                     << c.b;
  }

  // The overlay's panel, drawn through the UI hand-off, at its place.
  const auto& panel = testing::kOverlayPanel;
  Rgb inside = png.at(static_cast<int>(panel.x + panel.w / 2), static_cast<int>(panel.y + panel.h / 2));
  EXPECT_TRUE(near(inside, {panel.r, panel.g, panel.b}, 3)) << inside.r << "," << inside.g << "," << inside.b;
  Rgb outside = png.at(static_cast<int>(panel.x + panel.w + 6), static_cast<int>(panel.y + panel.h / 2));
  EXPECT_FALSE(near(outside, {panel.r, panel.g, panel.b}, 30));
  ::unlink(out.c_str());
}

INSTANTIATE_TEST_SUITE_P(Contexts, Screenshot, ::testing::Values("es", "desktop"));

TEST(ScreenshotWidgets, TheCanvasOfEveryWidgetKindDrawsOverTheSceneWithItsMarkerInPlace) {
  constexpr int kW = 640, kH = 360;
  std::string out = tempPng("widgets"), skip;
  ASSERT_NO_FATAL_FAILURE(takeScreenshot(out, kW, kH, "es", "widgets", skip));
  if (!skip.empty()) GTEST_SKIP() << skip;
  Png png(out);
  ASSERT_TRUE(png.loaded()) << out;

  EXPECT_GT(coarseColours(png), 40u);

  // Where the marker goes on this screen, from the same layout headless.
  Runtime rt;
  rt.screen().width = kW;
  rt.screen().height = kH;
  UiSystem ui(rt);
  UiDemoInfo info;
  rt.registerScene("Demo", [&](Runtime& r, Scene&) {
    info = buildUiDemoCanvas(r);
    return true;
  });
  ASSERT_TRUE(rt.loadSceneNow("Demo"));
  ui.layout();
  const ScreenRect& r = info.marker->get<UiRect>()->screenRect();
  ASSERT_GT(r.width, 4);
  int x = static_cast<int>(r.centerX()), y = kH - 1 - static_cast<int>(r.centerY());  // the PNG's rows go down
  Rgb want{static_cast<int>(kUiDemoMarkerColor.r * 255), static_cast<int>(kUiDemoMarkerColor.g * 255),
           static_cast<int>(kUiDemoMarkerColor.b * 255)};
  Rgb c = png.at(x, y);
  EXPECT_TRUE(near(c, want, 6)) << "marker at " << x << "," << y << " reads " << c.r << "," << c.g << "," << c.b;
  ::unlink(out.c_str());
}

TEST(ScreenshotInspector, F1OpensTheInspectorOverTheScene) {
  constexpr int kW = 640, kH = 360;
  std::string out = tempPng("inspector"), skip;
  ASSERT_NO_FATAL_FAILURE(takeScreenshot(out, kW, kH, "es", "inspector", skip));
  if (!skip.empty()) GTEST_SKIP() << skip;
  Png png(out);
  ASSERT_TRUE(png.loaded());
  // The scene tree window sits at the top left, dark and nearly opaque,
  // where the scene shows grass and the overlay panel otherwise.
  for (auto [x, y] : {std::pair{150, 200}, {84, 44}}) {
    Rgb c = png.at(x, y);
    EXPECT_LT(c.r + c.g + c.b, 150) << x << "," << y << " reads " << c.r << "," << c.g << "," << c.b;
  }
  // The scene still shows beside it.
  Rgb sky = png.at(kW - 40, 40);
  EXPECT_GT(sky.b, sky.r + 20);
  ::unlink(out.c_str());
}

TEST(ScreenshotNotice, ANoticeIsARedBandAcrossTheTopOverEverything) {
  constexpr int kW = 640, kH = 360;
  std::string out = tempPng("notice"), skip;
  ASSERT_NO_FATAL_FAILURE(takeScreenshot(out, kW, kH, "es", "notice", skip));
  if (!skip.empty()) GTEST_SKIP() << skip;
  Png png(out);
  ASSERT_TRUE(png.loaded());
  // Across the whole width at the top, where the sky is otherwise; and
  // white text in it on the left.
  for (int x : {4, kW / 2, kW - 4}) {
    Rgb c = png.at(x, 3);
    EXPECT_GT(c.r, c.g + 60) << x << " reads " << c.r << "," << c.g << "," << c.b;
    EXPECT_GT(c.r, c.b + 60) << x;
  }
  int white = 0, edge = 0;
  for (int x = 0; x < kW / 2; ++x)
    for (int y = 0; y < 30; ++y) {
      Rgb c = png.at(x, y);
      white += c.r > 200 && c.g > 200 && c.b > 200;
      // Part way from the band's red to white: the smoothed rim of a glyph.
      edge += c.r > c.g + 30 && c.g > 70 && c.g < 180;
    }
  EXPECT_GT(white, 20) << "no text in the band";
  EXPECT_GT(edge, 20) << "the letters are drawn as solid boxes, not shaped by their coverage";
  // Below it the scene shows as before.
  Rgb sky = png.at(kW - 40, 60);
  EXPECT_GT(sky.b, sky.r + 20);
  ::unlink(out.c_str());
}

// Pixels part white, part black: the square's edges smoothed.
int greyPixels(const Png& png) {
  int grey = 0;
  for (int y = 0; y < png.h; ++y)
    for (int x = 0; x < png.w; ++x) {
      Rgb c = png.at(x, y);
      grey += c.g > 24 && c.g < 232;
    }
  return grey;
}

int whitePixels(const Png& png) {
  int white = 0;
  for (int y = 0; y < png.h; ++y)
    for (int x = 0; x < png.w; ++x) white += png.at(x, y).g >= 250;
  return white;
}

// Each context, and a sample count beyond any GPU's (it gets the GPU's
// most): smooth edges, the same square, where none asked gives hard edges.
struct AaCase {
  const char* context;
  int samples;
};

class AntiAliasing : public ::testing::TestWithParam<AaCase> {};

TEST_P(AntiAliasing, SmoothsEdgesWithTheSamplesItCanHave) {
  constexpr int kW = 320, kH = 240;
  const AaCase& c = GetParam();
  std::string hardOut = tempPng("edge-hard"), skip;
  ASSERT_NO_FATAL_FAILURE(takeScreenshot(hardOut, kW, kH, c.context, "edge", skip, false, 0));
  if (!skip.empty()) GTEST_SKIP() << skip;
  Png hard(hardOut);
  ASSERT_TRUE(hard.loaded());
  ASSERT_GT(whitePixels(hard), 3000) << "the square is not in the picture";
  EXPECT_EQ(greyPixels(hard), 0) << "grey pixels without anti-aliasing";

  // The square's outline is about 4 x 95 px long; smoothing greys most of it.
  std::string out = tempPng("edge-aa");
  ASSERT_NO_FATAL_FAILURE(takeScreenshot(out, kW, kH, c.context, "edge", skip, false, c.samples));
  ASSERT_TRUE(skip.empty());
  Png png(out);
  ASSERT_TRUE(png.loaded());
  EXPECT_NEAR(whitePixels(png) + greyPixels(png) / 2, whitePixels(hard), whitePixels(hard) / 20);
  EXPECT_GT(greyPixels(png), 150) << c.samples << " samples asked";
  ::unlink(hardOut.c_str());
  ::unlink(out.c_str());
}

INSTANTIATE_TEST_SUITE_P(Samples, AntiAliasing,
                         ::testing::Values(AaCase{"es", 4}, AaCase{"desktop", 4}, AaCase{"es", 64}),
                         [](const auto& info) {
                           return std::string(info.param.context) + "_" + std::to_string(info.param.samples);
                         });

// The 3D view drawn at half the window's size, straight or anti-aliased
// first: the picture is still the window's, the scene where it was at full
// size and its edges stretched smoothly, the overlay drawn sharp at full size.
struct ScaleCase {
  int samples;
  const char* scale;
};

class RenderScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(RenderScale, AHalfSizeViewFillsTheWindowUnderASharpOverlay) {
  constexpr int kW = 640, kH = 360;
  const ScaleCase& c = GetParam();
  std::string out = tempPng("scaled"), skip;
  ASSERT_NO_FATAL_FAILURE(takeScreenshot(out, kW, kH, "es", "", skip, false, c.samples, c.scale));
  if (!skip.empty()) GTEST_SKIP() << skip;
  Png png(out);
  ASSERT_TRUE(png.loaded()) << out;
  ASSERT_EQ(png.w, kW);
  ASSERT_EQ(png.h, kH);
  Rgb sky = png.at(kW / 2, 100);
  EXPECT_GT(sky.b, sky.r + 20) << "sky " << sky.r << "," << sky.g << "," << sky.b;
  Rgb grass = png.at(40, kH - 30);
  EXPECT_GT(grass.g, grass.b + 40) << "grass " << grass.r << "," << grass.g << "," << grass.b;

  Runtime rt;
  DemoSceneInfo info;
  rt.registerScene("Demo", [&](Runtime& r, Scene&) {
    info = buildDemoScene(r);
    return true;
  });
  ASSERT_TRUE(rt.loadSceneNow("Demo"));
  Vec2 p = projectToScreen(*info.camera, info.marker->transform().position(), kW, kH);
  Rgb marker{255, 0, 204};
  Rgb centre = png.at(static_cast<int>(p.x), static_cast<int>(p.y));
  EXPECT_TRUE(near(centre, marker, 16)) << "marker at " << p.x << "," << p.y << " reads " << centre.r << ","
                                        << centre.g << "," << centre.b;

  // The panel's own edge pixels are its colour: it was not stretched.
  const auto& panel = testing::kOverlayPanel;
  for (auto [x, y] : {std::pair{panel.x, panel.y}, {panel.x + panel.w - 1, panel.y + panel.h - 1},
                      {panel.x + panel.w / 2, panel.y + panel.h / 2}}) {
    Rgb at = png.at(static_cast<int>(x), static_cast<int>(y));
    EXPECT_TRUE(near(at, {panel.r, panel.g, panel.b}, 3)) << x << "," << y << " reads " << at.r << "," << at.g << ","
                                                          << at.b;
  }
  Rgb outside = png.at(static_cast<int>(panel.x - 1), static_cast<int>(panel.y + panel.h / 2));
  EXPECT_FALSE(near(outside, {panel.r, panel.g, panel.b}, 30));
  ::unlink(out.c_str());
}

INSTANTIATE_TEST_SUITE_P(Half, RenderScale, ::testing::Values(ScaleCase{0, "0.5"}, ScaleCase{4, "0.5"}),
                         [](const auto& info) { return "samples_" + std::to_string(info.param.samples); });

// The square of the edge scene covers the same pixels at half size as at
// full size, and the stretch gives its edges grey steps.
TEST(RenderScaleEdges, TheSquareKeepsItsPlaceAndSizeAndItsEdgesAreSmoothed) {
  constexpr int kW = 320, kH = 240;
  std::string fullOut = tempPng("edge-full"), halfOut = tempPng("edge-half"), skip;
  ASSERT_NO_FATAL_FAILURE(takeScreenshot(fullOut, kW, kH, "es", "edge", skip, false, 0, "1"));
  if (!skip.empty()) GTEST_SKIP() << skip;
  ASSERT_NO_FATAL_FAILURE(takeScreenshot(halfOut, kW, kH, "es", "edge", skip, false, 0, "0.5"));
  ASSERT_TRUE(skip.empty());
  Png full(fullOut), half(halfOut);
  ASSERT_TRUE(full.loaded() && half.loaded());
  ASSERT_EQ(half.w, kW);
  ASSERT_EQ(half.h, kH);
  EXPECT_NEAR(whitePixels(half) + greyPixels(half) / 2, whitePixels(full), whitePixels(full) / 10);
  EXPECT_GT(greyPixels(half), 150);
  // The middle of the square is white in both.
  EXPECT_GE(half.at(kW / 2, kH / 2).g, 250);
  ::unlink(fullOut.c_str());
  ::unlink(halfOut.c_str());
}

// A colour with alpha below 1 is seen through: half red over the white
// square and over the black background, whatever was drawn first.
TEST(ScreenshotTranslucent, AHalfClearPaneShowsWhatIsBehindIt) {
  constexpr int kW = 320, kH = 240;
  std::string out = tempPng("glass"), skip;
  ASSERT_NO_FATAL_FAILURE(takeScreenshot(out, kW, kH, "es", "glass", skip, false, 0));
  if (!skip.empty()) GTEST_SKIP() << skip;
  Png png(out);
  ASSERT_TRUE(png.loaded());
  struct Probe {
    int x, y;
    Rgb want;
    const char* what;
  } probes[] = {{kW / 2 - 8, kH / 2, {255, 128, 128}, "over the square"},
                {6, 6, {128, 0, 0}, "over the background"},
                {kW / 2 + 30, kH / 2, {255, 255, 255}, "the square beside the pane"},
                {kW - 6, 6, {0, 0, 0}, "the background beside the pane"}};
  for (const Probe& p : probes) {
    Rgb c = png.at(p.x, p.y);
    EXPECT_TRUE(near(c, p.want, 12)) << p.what << " at " << p.x << "," << p.y << " reads " << c.r << "," << c.g
                                     << "," << c.b;
  }
  ::unlink(out.c_str());
}

TEST(ScreenshotFullScreen, GameRequestFillsTheDisplay) {
  std::string out = tempPng("fullscreen"), skip;
  ASSERT_NO_FATAL_FAILURE(takeScreenshot(out, 640, 360, "es", "fullscreen", skip));
  if (!skip.empty()) GTEST_SKIP() << skip;
  Png png(out);
  ASSERT_TRUE(png.loaded());
  EXPECT_EQ(png.w, 1024);  // the virtual display's size, not the window's
  EXPECT_EQ(png.h, 768);
  ::unlink(out.c_str());
}

TEST(ScreenshotCameras, LaterCamerasDrawIntoTheirViewportOnTop) {
  constexpr int kW = 640, kH = 360;
  std::string out = tempPng("cameras"), skip;
  ASSERT_NO_FATAL_FAILURE(takeScreenshot(out, kW, kH, "es", "cameras", skip));
  if (!skip.empty()) GTEST_SKIP() << skip;
  Png png(out);
  ASSERT_TRUE(png.loaded());
  // The corner camera's viewport is the top-right quarter of each side
  // (viewports count from the bottom left; the picture from the top left).
  struct Probe {
    int x, y;
    bool blue;
  } probes[] = {{kW - 10, 10, true}, {kW * 3 / 4 + 4, kH / 4 - 4, true}, {kW * 3 / 4 - 6, 10, false},
                {kW - 10, kH / 4 + 6, false}, {kW / 2, kH - 10, false}};
  for (const Probe& p : probes) {
    Rgb c = png.at(p.x, p.y);
    EXPECT_EQ(near(c, {0, 0, 255}, 4), p.blue) << p.x << "," << p.y << " reads " << c.r << "," << c.g << "," << c.b;
    EXPECT_FALSE(near(c, {255, 0, 0}, 40)) << "the switched-off camera drew at " << p.x << "," << p.y;
  }
  ::unlink(out.c_str());
}

// Share of pixels where any channel differs by more than `tolerance`.
double differingShare(const Png& a, const Png& b, int tolerance) {
  long long differ = 0;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x) differ += !near(a.at(x, y), b.at(x, y), tolerance);
  return static_cast<double>(differ) / (static_cast<double>(a.w) * a.h);
}

// The picture drawn with no display is the window's: same size, not blank,
// the same pixels (the scene's marker block and the canvas' widget marker
// included), so scripts can keep their pictures without a display.
class OffscreenScreenshot : public ::testing::TestWithParam<const char*> {};

TEST_P(OffscreenScreenshot, MatchesTheWindowPicture) {
  constexpr int kW = 640, kH = 360;
  std::string windowed = tempPng("window"), offscreen = tempPng("offscreen"), skip;
  ASSERT_NO_FATAL_FAILURE(takeScreenshot(offscreen, kW, kH, "es", GetParam(), skip, true));
  if (!skip.empty()) GTEST_SKIP() << skip;
  Png off(offscreen);
  ASSERT_TRUE(off.loaded()) << offscreen;
  EXPECT_EQ(off.w, kW);
  EXPECT_EQ(off.h, kH);
  EXPECT_GT(coarseColours(off), 40u);

  ASSERT_NO_FATAL_FAILURE(takeScreenshot(windowed, kW, kH, "es", GetParam(), skip));
  if (!skip.empty()) GTEST_SKIP() << skip;
  Png win(windowed);
  ASSERT_TRUE(win.loaded()) << windowed;
  ASSERT_EQ(off.w, win.w);
  ASSERT_EQ(off.h, win.h);
  EXPECT_LT(differingShare(off, win, 8), 0.002);

  if (std::string(GetParam()) == "widgets") {
    // The widget marker, where the window test finds it, reads the same colour.
    Runtime rt;
    rt.screen().width = kW;
    rt.screen().height = kH;
    UiSystem ui(rt);
    UiDemoInfo info;
    rt.registerScene("Demo", [&](Runtime& r, Scene&) {
      info = buildUiDemoCanvas(r);
      return true;
    });
    ASSERT_TRUE(rt.loadSceneNow("Demo"));
    ui.layout();
    const ScreenRect& r = info.marker->get<UiRect>()->screenRect();
    int x = static_cast<int>(r.centerX()), y = kH - 1 - static_cast<int>(r.centerY());
    Rgb want{static_cast<int>(kUiDemoMarkerColor.r * 255), static_cast<int>(kUiDemoMarkerColor.g * 255),
             static_cast<int>(kUiDemoMarkerColor.b * 255)};
    EXPECT_TRUE(near(off.at(x, y), want, 6));
    EXPECT_TRUE(near(win.at(x, y), want, 6));
  }
  ::unlink(windowed.c_str());
  ::unlink(offscreen.c_str());
}

INSTANTIATE_TEST_SUITE_P(Scenes, OffscreenScreenshot, ::testing::Values("", "widgets"),
                         [](const auto& info) { return *info.param ? std::string(info.param) : std::string("scene"); });

#endif

// Drawing with the CPU, each sample costs about a pixel: no samples by
// default there, whatever the driver's version text around the name.
TEST(AutomaticSamples, NoneOnACpuRendererFourOnAGraphicsCard) {
  struct Case {
    const char* renderer;
    int samples;
  } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", 0},
               {"softpipe", 0},
               {"Google SwiftShader", 0},
               {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 4},
               {"Mali-G78", 4},
               {"", 4}};
  for (const Case& c : cases) EXPECT_EQ(Renderer::automaticSamples(c.renderer), c.samples) << c.renderer;
}

// A CPU renderer draws the 3D view at half the window's width and height;
// a graphics card at full size.
TEST(AutomaticRenderScale, HalfOnACpuRendererFullOnAGraphicsCard) {
  struct Case {
    const char* renderer;
    float scale;
  } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", 0.5f},
               {"softpipe", 0.5f},
               {"Google SwiftShader", 0.5f},
               {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 1.0f},
               {"Mali-G78", 1.0f},
               {"", 1.0f}};
  for (const Case& c : cases) EXPECT_EQ(Renderer::automaticRenderScale(c.renderer), c.scale) << c.renderer;
}

// A smaller view has bigger pixels: the shadow map shrinks with it in
// powers of two, to a floor.
TEST(ShadowMapSize, HalvedWithTheViewToAFloor) {
  struct Case {
    float scale;
    int size;
  } cases[] = {{1.0f, 1024}, {0.75f, 1024}, {0.5f, 512}, {0.4f, 512}, {0.25f, 256}, {0.1f, 256}, {2.0f, 1024}};
  for (const Case& c : cases) EXPECT_EQ(Renderer::shadowMapSize(c.scale), c.size) << c.scale;
}

}  // namespace
}  // namespace ih
