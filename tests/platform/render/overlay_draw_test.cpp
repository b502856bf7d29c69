// How the overlay's draw lists reach the screen: each command split into runs
// by what its pixels need (a texture or not, blending or not), drawn so that
// the picture is the one blending everything through one textured program
// gives; soft shadows drawn as bands look like their six stacked layers.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/runtime.hpp"
#include "platform/render/gl_window.hpp"
#include "support/offscreen_picture.hpp"
#include "platform/render/imgui_gl.hpp"
#include "platform/render/overlay.hpp"
#include "platform/render/screenshot.hpp"
#include "platform/ui/pictures.hpp"

namespace ih {
namespace {

// An ImGui frame on a built font atlas, no GL needed.
class ImGuiFrame {
 public:
  ImGuiFrame(int width, int height) {
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = {static_cast<float>(width), static_cast<float>(height)};
    io.DeltaTime = 1 / 60.0f;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    io.Fonts->SetTexID(kAtlas);
  }
  ~ImGuiFrame() { ImGui::DestroyContext(context_); }
  ImDrawList& begin() {
    ImGui::NewFrame();
    return *ImGui::GetBackgroundDrawList();
  }
  static inline const ImTextureID kAtlas = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1));

 private:
  ImGuiContext* context_;
};

struct RunsCase {
  const char* what;
  std::function<void(ImDrawList&)> draw;
  bool opaqueTexture;
  // Runs as "tb" pairs: t textured or s solid, b blended or o opaque.
  std::vector<std::string> runs;
};

TEST(UiRuns, EachTriangleIsDrawnTheWayItsPixelsNeed) {
  ImGuiFrame frame(400, 300);
  const ImTextureID other = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(7));
  const RunsCase cases[] = {
      // Plain colour is always blended: one more driver pipeline for opaque
      // plain colour costs more memory than blending those pixels costs time.
      {"an opaque square", [](ImDrawList& l) { l.AddRectFilled({10, 10}, {90, 90}, IM_COL32(200, 10, 10, 255)); },
       false, {"sb"}},
      {"a see-through square", [](ImDrawList& l) { l.AddRectFilled({10, 10}, {90, 90}, IM_COL32(200, 10, 10, 128)); },
       false, {"sb"}},
      {"a rounded square: its inside and its soft edge in one run",
       [](ImDrawList& l) { l.AddRectFilled({10, 10}, {90, 90}, IM_COL32(200, 10, 10, 255), 12); }, false,
       {"sb"}},
      {"text", [](ImDrawList& l) { l.AddText({10, 10}, IM_COL32_WHITE, "Play"); }, false, {"tb"}},
      {"square, text, square keep their order",
       [](ImDrawList& l) {
         l.AddRectFilled({10, 10}, {90, 90}, IM_COL32(200, 10, 10, 255));
         l.AddText({10, 10}, IM_COL32_WHITE, "Play");
         l.AddRectFilled({20, 20}, {80, 80}, IM_COL32(10, 200, 10, 255));
       },
       false, {"sb", "tb", "sb"}},
      {"an opaque picture", [&](ImDrawList& l) { l.AddImage(other, {0, 0}, {100, 100}); }, true, {"to"}},
      {"a picture with clear texels", [&](ImDrawList& l) { l.AddImage(other, {0, 0}, {100, 100}); }, false, {"tb"}},
      {"an opaque picture faded",
       [&](ImDrawList& l) { l.AddImage(other, {0, 0}, {100, 100}, {0, 0}, {1, 1}, IM_COL32(255, 255, 255, 200)); },
       true, {"tb"}},
      {"another texture read at the atlas's white texel is still textured",
       [&](ImDrawList& l) {
         ImVec2 w = ImGui::GetIO().Fonts->TexUvWhitePixel;
         l.AddImage(other, {0, 0}, {100, 100}, w, w);
       },
       false, {"tb"}},
  };
  for (const RunsCase& c : cases) {
    ImDrawList& list = frame.begin();
    c.draw(list);
    ImGui::Render();
    std::vector<std::string> got;
    unsigned expectFirst = 0, total = 0;
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.ElemCount == 0) continue;
      bool atlas = cmd.GetTexID() == ImGuiFrame::kAtlas;
      std::vector<UiRun> runs;
      splitUiCommand(list, cmd, ImGui::GetIO().Fonts->TexUvWhitePixel, atlas, !atlas && c.opaqueTexture, runs);
      expectFirst = 0;
      for (const UiRun& r : runs) {
        EXPECT_EQ(r.first, expectFirst) << c.what << ": runs follow one another";
        EXPECT_EQ(r.count % 3, 0u) << c.what;
        expectFirst += r.count;
        got.push_back(std::string(r.textured ? "t" : "s") + (r.blended ? "b" : "o"));
      }
      EXPECT_EQ(expectFirst, cmd.ElemCount) << c.what << ": every triangle is in a run";
      total += cmd.ElemCount;
    }
    EXPECT_GT(total, 0u) << c.what;
    EXPECT_EQ(got, c.runs) << c.what;
  }
}

// Draws into an off-screen GL context (no display needed) and reads it back.
class OverlayPictures : public ::testing::Test {
 protected:
  static constexpr int kW = 320, kH = 200;
  Runtime rt;
  GlWindow window;
  ImGuiContext* context = nullptr;
  std::unique_ptr<ImGuiGl> ui;

  void SetUp() override {
    if (!window.open(offscreenOptions(kW, kH))) GTEST_SKIP() << "no GL context: " << window.error();
    context = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ui = std::make_unique<ImGuiGl>(rt);
    ASSERT_TRUE(ui->init());
    setOverlayGlReady(rt, true);
  }
  void TearDown() override {
    if (!context) return;
    setOverlayGlReady(rt, false);
    ui.reset();
    ImGui::DestroyContext(context);
  }

  std::vector<uint8_t> picture(const std::function<void(ImDrawList&)>& draw, bool split, ImVec4 background) {
    int w = 0, h = 0;
    window.drawableSize(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glClearColor(background.x, background.y, background.z, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {static_cast<float>(w), static_cast<float>(h)};
    io.DeltaTime = 1 / 60.0f;
    ImGui::NewFrame();
    draw(*ImGui::GetBackgroundDrawList());
    ImGui::Render();
    ui->setSplitRuns(split);
    ui->draw(*ImGui::GetDrawData(), w, h);
    glFinish();
    return readFramebuffer(w, h);
  }

  // RGBA8 of a square picture: a colour ramp, fully opaque or half clear.
  void* texture(bool opaque) {
    constexpr int n = 16;
    std::vector<unsigned char> rgba(n * n * 4);
    for (int i = 0; i < n * n; ++i) {
      rgba[i * 4 + 0] = static_cast<unsigned char>(i % n * 16);
      rgba[i * 4 + 1] = static_cast<unsigned char>(i / n * 16);
      rgba[i * 4 + 2] = 90;
      rgba[i * 4 + 3] = opaque ? 255 : static_cast<unsigned char>(40 + i % 200);
    }
    return createOverlayTexture(rt, rgba.data(), n, n);
  }
};

int largestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, double* shareOver2) {
  int most = 0;
  size_t over = 0;
  for (size_t i = 0; i + 3 < a.size(); i += 4) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a[i + c]) - int(b[i + c])));
    most = std::max(most, d);
    over += d > 2;
  }
  if (shareOver2) *shareOver2 = static_cast<double>(over) / static_cast<double>(a.size() / 4);
  return most;
}

TEST_F(OverlayPictures, SplitDrawingGivesThePictureOfBlendingEverything) {
  void* opaque = texture(true);
  void* clear = texture(false);
  ASSERT_TRUE(opaque && clear);
  EXPECT_TRUE(overlayTextureOpaque(rt, opaque));
  EXPECT_FALSE(overlayTextureOpaque(rt, clear));
  auto scene = [&](ImDrawList& l) {
    l.AddRectFilled({0, 0}, {kW, kH}, IM_COL32(40, 90, 160, 255));  // a full-screen backdrop
    l.AddRectFilled({20, 20}, {140, 120}, IM_COL32(240, 120, 20, 255), 14);
    ui::drawSoftShadow(l, {160, 30}, {300, 90}, 10, 1);
    l.AddRectFilled({160, 30}, {300, 90}, IM_COL32(60, 200, 80, 255), 10);
    l.AddRectFilled({60, 60}, {220, 160}, IM_COL32(255, 255, 255, 100));
    l.AddText(nullptr, 26, {30, 40}, IM_COL32(255, 255, 255, 255), "IRONHAUL");
    l.AddImage(opaque, {20, 130}, {80, 190});
    l.AddImage(clear, {90, 130}, {150, 190});
    l.AddImage(opaque, {160, 130}, {220, 190}, {0, 0}, {1, 1}, IM_COL32(255, 255, 255, 120));
    l.AddImageRounded(opaque, {230, 110}, {310, 190}, {0, 0}, {1, 1}, IM_COL32_WHITE, 16);
    l.AddCircleFilled({260, 40}, 18, IM_COL32(255, 230, 90, 255));
    l.AddLine({10, 195}, {310, 150}, IM_COL32(0, 0, 0, 255), 3);
  };
  std::vector<uint8_t> reference = picture(scene, false, {1, 0, 1, 1});
  std::vector<uint8_t> split = picture(scene, true, {1, 0, 1, 1});
  EXPECT_EQ(largestDifference(reference, split, nullptr), 0);
  // The see-through white square shows the backdrop through it, so blending
  // is really on where it is needed.
  const uint8_t* px = &split[(110 * kW + 200) * 4];
  const int want[3] = {124, 155, 197};
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(px[c], want[c], 2) << "channel " << c;
  destroyOverlayTexture(rt, opaque);
  destroyOverlayTexture(rt, clear);
  EXPECT_FALSE(overlayTextureOpaque(rt, opaque)) << "a freed id may come back for another picture";
}

// A shadow drawn the same frame after frame is drawn from a kept picture of
// itself from its second frame on; the screen must not change by a level,
// on any background, clipped or not, and a shadow that changes is drawn anew.
TEST_F(OverlayPictures, AKeptShadowLooksLikeItsTriangles) {
  struct Case {
    const char* what;
    ImVec2 a, b;
    float rounding, strength;
    ImVec4 clip;  // x0, y0, x1, y1
  };
  const Case cases[] = {
      {"a rounded button", {60.3f, 50.7f}, {260.3f, 130.7f}, 16, 1, {0, 0, kW, kH}},
      {"a pill, pressed", {60, 60}, {260, 100}, 20, 0.45f, {0, 0, kW, kH}},
      {"a square one at whole pixels", {40, 40}, {120, 60}, 0, 1, {0, 0, kW, kH}},
      {"a panel off the screen's edges", {-20.5f, -8.25f}, {300.5f, 190.5f}, 24, 1, {0, 0, kW, kH}},
      {"one clipped by its panel", {60.5f, 50.5f}, {260.5f, 130.5f}, 12, 1, {80, 40, 200, 150}},
  };
  for (const Case& c : cases) {
    auto scene = [&](ImDrawList& l) {
      l.AddRectFilledMultiColor({0, 0}, {kW, kH}, IM_COL32(250, 250, 255, 255), IM_COL32(40, 90, 160, 255),
                                IM_COL32(30, 120, 40, 255), IM_COL32(200, 60, 20, 255));
      l.AddRectFilled({0, 70}, {kW, 110}, IM_COL32(255, 255, 255, 120));  // see-through under the shadow
      l.PushClipRect({c.clip.x, c.clip.y}, {c.clip.z, c.clip.w});
      ui::drawSoftShadow(l, c.a, c.b, c.rounding, c.strength);
      l.AddRectFilled(c.a, c.b, IM_COL32(60, 200, 80, 255), c.rounding);
      ui::drawSoftShadow(l, {c.a.x + 30, c.a.y + 20}, {c.a.x + 90, c.a.y + 50}, 8, 1);  // a second, over the first
      l.PopClipRect();
    };
    ui->setKeepShadows(false);
    std::vector<uint8_t> want = picture(scene, true, {1, 0, 1, 1});
    ui->setKeepShadows(true);
    const size_t kept = ui->keptShadows();
    for (int frame = 1; frame <= 3; ++frame) {
      std::vector<uint8_t> got = picture(scene, true, {1, 0, 1, 1});
      EXPECT_EQ(largestDifference(want, got, nullptr), 0) << c.what << ", frame " << frame;
    }
    EXPECT_EQ(ui->keptShadows(), kept + 2) << c.what << ": kept once drawn the same twice";
    std::vector<uint8_t> before = picture(scene, true, {1, 0, 1, 1});
    // Moved by a pixel: the old picture must not be drawn in its place.
    auto moved = [&](ImDrawList& l) {
      ui::drawSoftShadow(l, {c.a.x + 1, c.a.y}, {c.b.x + 1, c.b.y}, c.rounding, c.strength);
    };
    ui->setKeepShadows(false);
    std::vector<uint8_t> movedWant = picture(moved, true, {1, 0, 1, 1});
    ui->setKeepShadows(true);
    for (int frame = 1; frame <= 2; ++frame)
      EXPECT_EQ(largestDifference(movedWant, picture(moved, true, {1, 0, 1, 1}), nullptr), 0) << c.what << " moved";
    EXPECT_GT(largestDifference(before, movedWant, nullptr), 0) << c.what << ": moving it shows";
  }
  // Pictures no frame draws any more are let go.
  for (int frame = 0; frame < 130; ++frame) picture([](ImDrawList& l) { l.AddRect({1, 1}, {9, 9}, IM_COL32_WHITE); }, true, {0, 0, 0, 1});
  EXPECT_EQ(ui->keptShadows(), 0u);
}

// Wherever a shadow falls between pixels, its kept picture has the pixels
// its triangles give there: a picture drawn at another place, or rows the
// other way round, rounds the odd row of a band one level differently.
TEST_F(OverlayPictures, AKeptShadowMatchesItsTrianglesAtEverySubpixelPlace) {
  int placesOff = 0;
  for (int i = 0; i < 40; ++i) {
    float fx = static_cast<float>(i / 8) * 0.2f, fy = static_cast<float>(i % 8) * 0.125f;
    ImVec2 a{40 + fx, 30 + fy}, b{190 + fx + static_cast<float>(i), 70 + fy + static_cast<float>(i) * 0.7f};
    auto scene = [&](ImDrawList& l) {
      l.AddRectFilledMultiColor({0, 0}, {kW, kH}, IM_COL32(250, 250, 255, 255), IM_COL32(40, 90, 160, 255),
                                IM_COL32(30, 120, 40, 255), IM_COL32(200, 60, 20, 255));
      ui::drawSoftShadow(l, a, b, static_cast<float>(10 + i % 5), 1);
    };
    ui->setKeepShadows(false);
    std::vector<uint8_t> want = picture(scene, true, {1, 0, 1, 1});
    ui->setKeepShadows(true);
    picture(scene, true, {1, 0, 1, 1});  // seen once
    picture(scene, true, {1, 0, 1, 1});  // kept
    int most = largestDifference(want, picture(scene, true, {1, 0, 1, 1}), nullptr);
    EXPECT_EQ(most, 0) << "shadow at +" << fx << ", +" << fy;
    placesOff += most > 0;
  }
  EXPECT_EQ(placesOff, 0);
}

// The look the shadow's bands stand for: six rounded rectangles, each larger
// and fainter than the one before, blended one over another.
void stackedShadow(ImDrawList& dl, ImVec2 a, ImVec2 b, float rounding, float strength) {
  float spread = std::clamp((b.y - a.y) * 0.08f, 2.0f, 24.0f);
  for (int i = 6; i >= 1; --i) {
    float k = static_cast<float>(i) / 6;
    float grow = spread * k;
    float alpha = strength * 0.16f * (1.0f - k * 0.7f);
    dl.AddRectFilled({a.x - grow * 0.6f, a.y - grow * 0.3f + spread * 0.5f},
                     {b.x + grow * 0.6f, b.y + grow + spread * 0.5f},
                     IM_COL32(10, 20, 40, static_cast<int>(std::clamp(alpha, 0.0f, 1.0f) * 255)), rounding + grow);
  }
}

TEST_F(OverlayPictures, ASoftShadowLooksLikeItsStackedLayers) {
  struct Case {
    const char* what;
    ImVec2 a, b;
    float rounding, strength;
  };
  const Case cases[] = {
      {"a small square button", {40, 40}, {120, 60}, 0, 1},
      {"a rounded button", {60, 50}, {260, 130}, 16, 1},
      {"a pill, pressed", {60, 60}, {260, 100}, 20, 0.45f},
      {"a panel taller than the screen's shadow spread", {30, 10}, {290, 170}, 24, 1},
      {"a faint one", {80, 60}, {240, 120}, 8, 0.3f},
  };
  for (const Case& c : cases)
    for (ImVec4 background : {ImVec4(0.96f, 0.96f, 0.98f, 1), ImVec4(0.3f, 0.6f, 0.3f, 1)}) {
      std::vector<uint8_t> want =
          picture([&](ImDrawList& l) { stackedShadow(l, c.a, c.b, c.rounding, c.strength); }, true, background);
      std::vector<uint8_t> got =
          picture([&](ImDrawList& l) { ui::drawSoftShadow(l, c.a, c.b, c.rounding, c.strength); }, true, background);
      std::vector<uint8_t> none = picture([](ImDrawList&) {}, true, background);
      double over2 = 0;
      int most = largestDifference(want, got, &over2);
      // A corner pixel or two where the smallest layers' arcs are cut differently.
      EXPECT_LE(most, 16) << c.what;
      EXPECT_LT(over2, 0.01) << c.what << ": share of pixels more than 2 levels off";
      EXPECT_GT(largestDifference(want, none, nullptr), 6) << c.what << ": the shadow shows";
    }
}

}  // namespace
}  // namespace ih
