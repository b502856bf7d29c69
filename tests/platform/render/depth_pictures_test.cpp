// The 3D view is depth-tested on every path it is drawn by: straight onto a
// window with a depth buffer, or, on a window without one, into the
// renderer's own picture at the screen's size, its smaller picture at a
// render scale, or its multisampled one. And the renderer makes each program
// only when a pass first draws with it, drawing right in that same frame.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/runtime.hpp"
#include "platform/render/components.hpp"
#include "platform/render/gl_util.hpp"
#include "platform/render/gl_window.hpp"
#include "support/offscreen_picture.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/screenshot.hpp"

namespace ih {
namespace {

constexpr int kWidth = 320, kHeight = 180;
const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kGrey{0.5f, 0.5f, 0.5f, 1};

// The window's own framebuffer has a depth buffer.
bool screenHasDepth() {
  while (glGetError() != GL_NO_ERROR) {
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint bits = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
  return glGetError() == GL_NO_ERROR && bits > 0;
}

// A camera on a grey background; with `crossing`, two long thin unlit bars
// that cross in an X seen from above: each is in front of the other on one
// side, whichever is drawn first.
void buildScene(Runtime& rt, bool crossing) {
  SceneObject& cam = rt.create("Camera");
  cam.transform().setLocalPosition({0, 0, -10});
  auto& c = cam.add<Camera>();
  c.clearFlags = CameraClear::SolidColor;
  c.backgroundColor = kGrey;
  if (!crossing) return;
  for (auto [yaw, color] : {std::pair{30.0f, kRed}, std::pair{-30.0f, kBlue}}) {
    SceneObject& o = rt.create("Bar");
    o.transform().setLocalEulerAngles({0, yaw, 0});
    auto& m = o.add<MeshRenderer>();
    m.shape = MeshShape::Box;
    m.size = {8, 1.5f, 0.2f};
    m.material.color = color;
    m.material.unlit = true;
  }
}

struct Rgb {
  int r, g, b;
};
Rgb at(const std::vector<uint8_t>& rgba, int x, int y) {
  size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2]};
}
bool isRed(Rgb p) { return p.r > 200 && p.g < 40 && p.b < 40; }
bool isBlue(Rgb p) { return p.b > 200 && p.r < 40 && p.g < 40; }

struct Drawn {
  std::vector<uint8_t> rgba;
  bool windowDepth = false;
  int drawnWidth = 0;
  std::string skip;
};

Drawn drawCrossing(bool windowDepth, float renderScale, int samples) {
  Drawn out;
  GlWindow window;
  GlWindowOptions o = offscreenOptions(kWidth, kHeight);
  o.depth = windowDepth;
  if (!window.open(o)) {
    out.skip = "no GL context: " + window.error();
    return out;
  }
  out.windowDepth = screenHasDepth();
  Runtime rt;
  rt.registerScene("Cross", [](Runtime& r, Scene&) {
    buildScene(r, true);
    return true;
  });
  rt.loadSceneNow("Cross");
  Renderer renderer(rt);
  if (!renderer.initGl()) {
    out.skip = "the renderer does not run here";
    return out;
  }
  renderer.setSamples(samples);
  renderer.setRenderScale(renderScale);
  rt.addSystem(&renderer);
  rt.setHeadless(false);
  rt.screen().width = kWidth;
  rt.screen().height = kHeight;
  rt.frame(1.0 / 60);
  glFinish();
  out.rgba = readFramebuffer(kWidth, kHeight);
  out.drawnWidth = renderer.drawnWidth();
  rt.removeSystem(&renderer);
  return out;
}

TEST(DepthPictures, EveryPathDrawsTheNearerBarInFront) {
  struct Case {
    const char* what;
    bool windowDepth;
    float scale;
    int samples;
  };
  const Case cases[] = {
      {"straight onto a window with depth", true, 1, 0},
      {"own picture on a window without depth", false, 1, 0},
      {"smaller picture on a window without depth", false, 0.5f, 0},
      {"multisampled picture on a window without depth", false, 1, 4},
  };
  std::vector<uint8_t> reference;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawn d = drawCrossing(c.windowDepth, c.scale, c.samples);
    if (!d.skip.empty()) GTEST_SKIP() << d.skip;
    ASSERT_EQ(d.windowDepth, c.windowDepth) << "the window was not made as asked";
    EXPECT_EQ(d.drawnWidth, static_cast<int>(kWidth * c.scale));
    // Left and right of the crossing a different bar is in front; drawn
    // without a depth test the later bar would cover both sides.
    const int y = kHeight / 2;
    Rgb left = at(d.rgba, kWidth / 2 - kWidth / 12, y), right = at(d.rgba, kWidth / 2 + kWidth / 12, y);
    EXPECT_TRUE((isRed(left) && isBlue(right)) || (isBlue(left) && isRed(right)))
        << "left " << left.r << "," << left.g << "," << left.b << " right " << right.r << "," << right.g << ","
        << right.b;
    Rgb corner = at(d.rgba, 2, 2);
    EXPECT_NEAR(corner.r, 128, 2);
    EXPECT_NEAR(corner.b, 128, 2);
    // The own full-size picture is copied onto the screen as it is: the
    // same picture as drawing onto a window with depth.
    if (c.windowDepth && c.scale == 1 && c.samples == 0) reference = d.rgba;
    if (!c.windowDepth && c.scale == 1 && c.samples == 0) {
      EXPECT_EQ(d.rgba, reference);
    }
  }
}

TEST(DepthPictures, ProgramsAreMadeWhenFirstDrawnWithAndDrawThatFrame) {
  GlWindow window;
  GlWindowOptions o = offscreenOptions(kWidth, kHeight);
  o.depth = false;
  if (!window.open(o)) GTEST_SKIP() << "no GL context: " << window.error();
  gl::setProgramCache(AssetCache());  // nothing kept, counts from nought
  Runtime rt;
  rt.registerScene("Empty", [](Runtime& r, Scene&) {
    buildScene(r, false);
    return true;
  });
  rt.loadSceneNow("Empty");
  Renderer renderer(rt);
  ASSERT_TRUE(renderer.initGl());
  renderer.setSamples(0);
  renderer.setRenderScale(1);
  rt.addSystem(&renderer);
  rt.setHeadless(false);
  rt.screen().width = kWidth;
  rt.screen().height = kHeight;
  // A view with nothing in it (a menu's backdrop) makes no program at all.
  for (int i = 0; i < 3; ++i) rt.frame(1.0 / 60);
  EXPECT_EQ(gl::programCounts().compiled, 0);
  glFinish();
  Rgb empty = at(readFramebuffer(kWidth, kHeight), kWidth / 2, kHeight / 2);
  EXPECT_NEAR(empty.r, 128, 2);

  // The first frame with meshes makes the mesh program and shows them.
  buildScene(rt, true);
  rt.frame(1.0 / 60);
  glFinish();
  EXPECT_GE(gl::programCounts().compiled, 1);
  std::vector<uint8_t> rgba = readFramebuffer(kWidth, kHeight);
  Rgb left = at(rgba, kWidth / 2 - kWidth / 12, kHeight / 2), right = at(rgba, kWidth / 2 + kWidth / 12, kHeight / 2);
  EXPECT_TRUE((isRed(left) && isBlue(right)) || (isBlue(left) && isRed(right)));
  int made = gl::programCounts().compiled;
  rt.frame(1.0 / 60);
  EXPECT_EQ(gl::programCounts().compiled, made) << "a program is made once";
  rt.removeSystem(&renderer);
}

}  // namespace
}  // namespace ih
