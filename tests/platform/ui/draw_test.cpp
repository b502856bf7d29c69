// What drawCanvases puts in a draw list: pictures where their rectangles
// are, fills, text alignment, order and press looks. Runs on a CPU-built
// font atlas, no window needed.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>

#include "platform/ui/draw.hpp"
#include "platform/ui/pictures.hpp"
#include "ui_fixture.hpp"

namespace ih::testing {
namespace {

struct Box {
  float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
  int count = 0;
  void add(ImVec2 p) {
    minX = std::min(minX, p.x), minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    ++count;
  }
  float width() const { return maxX - minX; }
  float height() const { return maxY - minY; }
};

class Drawing : public UiTest {
 protected:
  ImFontAtlas atlas;
  ImGuiContext* context = nullptr;
  ImDrawList* list = nullptr;

  void SetUp() override {
    UiTest::SetUp();
    loadUiFonts(rt, atlas);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
    context = ImGui::CreateContext(&atlas);
    ImGui::GetIO().IniFilename = nullptr;
  }
  void TearDown() override {
    if (list) ImGui::EndFrame();
    ImGui::DestroyContext(context);
  }
  // Draws the canvases for the runtime's screen into a fresh draw list.
  void draw() {
    if (list) ImGui::EndFrame();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {static_cast<float>(rt.screen().width), static_cast<float>(rt.screen().height)};
    io.DeltaTime = 1 / 60.0f;
    ImGui::NewFrame();
    list = ImGui::GetBackgroundDrawList();
    drawCanvases(rt, *list, rt.screen().width, rt.screen().height);
  }
  static ImU32 u32(Color c) {
    auto ch = [](float v) { return static_cast<int>(std::lround(v * 255)); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
  }
  // Vertices drawn in exactly this colour (anti-aliasing fringes fade to
  // transparent, so they do not count).
  Box verticesOf(Color c) const {
    Box b;
    ImU32 want = u32(c);
    for (const ImDrawVert& v : list->VtxBuffer)
      if (v.col == want) b.add(v.pos);
    return b;
  }
  int firstVertexOf(Color c) const {
    ImU32 want = u32(c);
    for (int i = 0; i < list->VtxBuffer.Size; ++i)
      if (list->VtxBuffer[i].col == want) return i;
    return -1;
  }
  // Centres of the triangles drawn in this colour.
  std::vector<ImVec2> triangleCentres(Color c) const {
    std::vector<ImVec2> out;
    ImU32 want = u32(c);
    for (const ImDrawCmd& cmd : list->CmdBuffer)
      for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
        const ImDrawVert* v[3];
        for (unsigned k = 0; k < 3; ++k)
          v[k] = &list->VtxBuffer[static_cast<int>(cmd.VtxOffset + list->IdxBuffer[static_cast<int>(cmd.IdxOffset + i + k)])];
        if (v[0]->col == want && v[1]->col == want && v[2]->col == want)
          out.push_back({(v[0]->pos.x + v[1]->pos.x + v[2]->pos.x) / 3, (v[0]->pos.y + v[1]->pos.y + v[2]->pos.y) / 3});
      }
    return out;
  }

  SceneObject* root = nullptr;
  void build(const std::function<void(SceneObject&)>& fn) {
    loadNow("S", [&](Runtime&) {
      root = &canvas();
      fn(*root);
    });
    frames(1);
  }
  Image& picture(SceneObject& parent, const char* name, float x, float y, float w, float h, Color c) {
    Image& img = *box(parent, name, x, y, w, h).get<Image>();
    img.color = c;
    return img;
  }
};

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};
const Color kGreen{0, 1, 0, 1};

TEST_F(Drawing, APictureCoversItsRectangleOnTheScreenWithYDown) {
  rt.screen().width = 1280;  // 2/3 of the reference
  rt.screen().height = 720;
  build([&](SceneObject& c) {
    SceneObject& o = box(c, "Corner", 0, 0, 300, 150);
    o.get<UiRect>()->pivot = {0, 0};  // bottom-left corner of the screen
    o.get<Image>()->color = kRed;
  });
  draw();
  Box b = verticesOf(kRed);
  ASSERT_GT(b.count, 0);
  EXPECT_NEAR(b.minX, 0, 1);
  EXPECT_NEAR(b.maxX, 200, 1);
  EXPECT_NEAR(b.maxY, 720, 1);  // the bottom of the screen is the largest y
  EXPECT_NEAR(b.minY, 720 - 100, 1);
}

TEST_F(Drawing, InactiveAndDisabledGraphicsDrawNothing) {
  Image *hidden = nullptr, *disabled = nullptr;
  build([&](SceneObject& c) {
    hidden = &picture(c, "Hidden", 500, 500, 100, 100, kRed);
    disabled = &picture(c, "Disabled", 900, 500, 100, 100, kBlue);
    picture(c, "Shown", 1300, 500, 100, 100, kGreen);
  });
  hidden->object().setActive(false);
  disabled->setEnabled(false);
  draw();
  EXPECT_EQ(verticesOf(kRed).count, 0);
  EXPECT_EQ(verticesOf(kBlue).count, 0);
  EXPECT_GT(verticesOf(kGreen).count, 0);
}

TEST_F(Drawing, LaterCanvasesAndLaterSiblingsDrawOnTop) {
  build([&](SceneObject& c) {
    SceneObject& top = canvas("Top", 4);  // after the first canvas in the hierarchy, drawn later anyway
    picture(top, "OnTop", 500, 500, 100, 100, kBlue);
    c.get<Canvas>()->sortOrder = 9;
    picture(c, "First", 500, 500, 100, 100, kRed);
    picture(c, "Second", 500, 500, 100, 100, kGreen);
  });
  draw();
  EXPECT_LT(firstVertexOf(kBlue), firstVertexOf(kRed));
  EXPECT_LT(firstVertexOf(kRed), firstVertexOf(kGreen));
}

struct FillCase {
  const char* name;
  FillMethod method;
  int origin;
  float amount;
  // The expected bounds as fractions of the picture (0,0 top-left).
  float minX, minY, maxX, maxY;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class Fills : public Drawing, public ::testing::WithParamInterface<FillCase> {};

TEST_P(Fills, OnlyTheFilledShareIsDrawn) {
  const FillCase& k = GetParam();
  Image* img = nullptr;
  build([&](SceneObject& c) { img = &picture(c, "Bar", 960, 540, 800, 400, kRed); });  // 560..1360 x 340..740
  img->type = ImageType::Filled;
  img->fillMethod = k.method;
  img->fillOrigin = k.origin;
  img->setFillAmount(k.amount);
  draw();
  Box b = verticesOf(kRed);
  ASSERT_GT(b.count, 0);
  EXPECT_NEAR(b.minX, 560 + 800 * k.minX, 1);
  EXPECT_NEAR(b.maxX, 560 + 800 * k.maxX, 1);
  EXPECT_NEAR(b.minY, 340 + 400 * k.minY, 1);
  EXPECT_NEAR(b.maxY, 340 + 400 * k.maxY, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, Fills,
    ::testing::Values(FillCase{"LeftQuarter", FillMethod::Horizontal, 0, 0.25f, 0, 0, 0.25f, 1},
                      FillCase{"RightHalf", FillMethod::Horizontal, 1, 0.5f, 0.5f, 0, 1, 1},
                      FillCase{"BottomHalf", FillMethod::Vertical, 0, 0.5f, 0, 0.5f, 1, 1},
                      FillCase{"TopTenth", FillMethod::Vertical, 1, 0.1f, 0, 0, 1, 0.1f},
                      FillCase{"QuarterTurnFromTop", FillMethod::Radial, 0, 0.25f, 0.5f, 0, 1, 0.5f},
                      FillCase{"HalfTurnFromBottom", FillMethod::Radial, 2, 0.5f, 0, 0, 0.5f, 1},
                      FillCase{"Full", FillMethod::Radial, 0, 1, 0, 0, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Drawing, ARadialFillPastHalfLeavesTheLastQuarterEmpty) {
  Image* img = nullptr;
  build([&](SceneObject& c) { img = &picture(c, "Gauge", 960, 540, 400, 400, kRed); });  // centre 960, 540
  img->sprite = "circle";
  img->type = ImageType::Filled;
  img->fillMethod = FillMethod::Radial;
  img->setFillAmount(0.75f);  // clockwise from the top: right, bottom, left quarters
  draw();
  auto centres = triangleCentres(kRed);
  ASSERT_FALSE(centres.empty());
  bool right = false, bottomLeft = false;
  for (ImVec2 p : centres) {
    EXPECT_FALSE(p.x < 959 && p.y < 539) << "triangle in the empty top-left quarter at " << p.x << "," << p.y;
    right |= p.x > 1000 && p.y < 500;
    bottomLeft |= p.x < 920 && p.y > 580;
  }
  EXPECT_TRUE(right);
  EXPECT_TRUE(bottomLeft);

  img->setFillAmount(0);
  draw();
  EXPECT_EQ(verticesOf(kRed).count, 0);
}

TEST_F(Drawing, TextIsAlignedInItsRectangle) {
  Label* label = nullptr;
  build([&](SceneObject& c) {
    SceneObject& o = rt.create("Title", &c);
    o.add<UiRect>().place({0, 0}, {960, 540}, {1000, 300});  // 460..1460 x 390..690
    label = &o.add<Label>();
    label->text = "LEVEL 1";
    label->color = kGreen;
    label->fontSize = 60;
  });
  struct Case {
    TextAnchor anchor;
    float expectX, expectY;  // where the text's box should sit: 0 left/top, 0.5 middle, 1 right/bottom
  };
  for (Case k : {Case{TextAnchor::MiddleCenter, 0.5f, 0.5f}, Case{TextAnchor::UpperLeft, 0, 0},
                 Case{TextAnchor::LowerRight, 1, 1}}) {
    label->alignment = k.anchor;
    draw();
    Box b = verticesOf(kGreen);
    ASSERT_GT(b.count, 0);
    // The text's box sits at that share of the room left around it (the
    // glyphs' box is a little smaller than the line box, hence the margins).
    EXPECT_NEAR(b.minX, 460 + (1000 - b.width()) * k.expectX, 8) << static_cast<int>(k.anchor);
    EXPECT_NEAR(b.minY, 390 + (300 - b.height()) * k.expectY, 20) << static_cast<int>(k.anchor);
    EXPECT_LT(b.height(), 70);  // one line
  }
}

TEST_F(Drawing, LongTextWrapsOrShrinksToFit) {
  Label* label = nullptr;
  build([&](SceneObject& c) {
    SceneObject& o = rt.create("Brief", &c);
    o.add<UiRect>().place({0, 0}, {960, 540}, {500, 400});  // 710..1210
    label = &o.add<Label>();
    label->text = "Drive the truck to the base before the time runs out";
    label->color = kGreen;
    label->fontSize = 50;
  });
  draw();
  Box wrapped = verticesOf(kGreen);
  EXPECT_LE(wrapped.maxX, 1211);
  EXPECT_GT(wrapped.height(), 2 * 50);  // at least three lines of 50

  label->wrap = false;
  draw();
  Box runOn = verticesOf(kGreen);
  EXPECT_GT(runOn.width(), 1000);  // one long line running out of the box
  EXPECT_LT(runOn.height(), 70);

  label->bestFit = true;
  draw();
  Box fitted = verticesOf(kGreen);
  EXPECT_LE(fitted.width(), 501);
  EXPECT_GT(fitted.width(), 400);  // shrunk just enough, not to the minimum
}

TEST_F(Drawing, APressedButtonShrinksAndALockedOneIsGreyedOut) {
  Button* b = nullptr;
  build([&](SceneObject& c) {
    b = &button(c, "Go", 960, 540, 400, 200, nullptr);
    b->object().get<Image>()->color = kRed;
    b->pressedColor = Color::white();  // keep the colour so the vertices can be found
    b->hoverColor = Color::white();
  });
  draw();
  Box normal = verticesOf(kRed);
  pointerTo(960, 540);
  pointerButton(true);
  frames(1);
  draw();
  Box pressed = verticesOf(kRed);
  EXPECT_NEAR(pressed.width(), normal.width() * b->pressScale, 1);
  EXPECT_NEAR((pressed.minX + pressed.maxX) / 2, 960, 1);
  pointerButton(false);
  frames(1);

  b->interactable = false;
  draw();
  EXPECT_EQ(verticesOf(kRed).count, 0);  // tinted and faded: no longer the plain colour
}

TEST_F(Drawing, ATurnedPictureIsDrawnTurned) {
  SceneObject* arrow = nullptr;
  build([&](SceneObject& c) { arrow = &picture(c, "Arrow", 960, 540, 400, 100, kRed).object(); });
  arrow->transform().setLocalEulerAngles({0, 0, 90});
  draw();
  Box b = verticesOf(kRed);
  EXPECT_NEAR(b.width(), 100, 1);
  EXPECT_NEAR(b.height(), 400, 1);
  EXPECT_NEAR(b.minX, 910, 1);
}

// The two looks of the on-screen steering wheel must tell apart at a glance:
// the ship's wheel has eight handles standing out past its rim, the car's
// wheel is a closed round rim with nothing outside it.
TEST_F(Drawing, TheShipsWheelHasEightHandlesOutsideItsRimAndTheCarsWheelNone) {
  struct Look {
    const char* sprite;
    int handles;
  };
  for (Look look : {Look{"ship_wheel", 8}, Look{"car_wheel", 0}}) {
    SCOPED_TRACE(look.sprite);
    build([&](SceneObject& c) { picture(c, "Wheel", 960, 540, 400, 400, kRed).sprite = look.sprite; });
    draw();
    ASSERT_TRUE(ui::isKnownPicture(look.sprite));
    bool outside[8] = {}, onRim[8] = {}, paleOutside[8] = {};
    for (const ImDrawVert& v : list->VtxBuffer) {
      // The picture's colour at any strength but the fading edge.
      unsigned alpha = (v.col >> IM_COL32_A_SHIFT) & 0xFF;
      if ((v.col & ~IM_COL32_A_MASK) != (u32(kRed) & ~IM_COL32_A_MASK) || alpha < 100) continue;
      float dx = v.pos.x - 960, dy = v.pos.y - 540, r = std::hypot(dx, dy) / 400;
      // Sectors of 45 degrees centred on up, up-right, ... so each handle falls in one.
      int sector = static_cast<int>(std::floor((std::atan2(dx, -dy) * 180 / 3.14159265f + 22.5f + 360) / 45)) % 8;
      if (r > 0.485f) (alpha < 255 ? paleOutside : outside)[sector] = true;
      if (r > 0.25f && r < 0.45f) onRim[sector] = true;
    }
    int handles = 0;
    for (int i = 0; i < 8; ++i) handles += outside[i] || paleOutside[i];
    EXPECT_EQ(handles, look.handles);
    // The top handle is the pale one: it shows where amidships is.
    if (look.handles) EXPECT_TRUE(paleOutside[0] && !outside[0]);
    EXPECT_EQ(std::count(std::begin(onRim), std::end(onRim), true), 8) << "the rim goes all the way round";
  }
}

TEST(UiFontsLoading, SystemFontsOrTheBuiltInOne) {
  Runtime rt;
  ImFontAtlas missing;
  loadUiFonts(rt, missing, "/no/such/folder");
  EXPECT_FALSE(uiFonts(rt).fromSystem);
  EXPECT_NE(uiFonts(rt).regular, nullptr);
  EXPECT_EQ(uiFonts(rt).bold, uiFonts(rt).regular);
  EXPECT_NE(missing.Fonts[0], uiFonts(rt).regular);  // ImGui's own font stays first

  if (!std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
    GTEST_SKIP() << "DejaVu Sans is not installed here";
  ImFontAtlas system;
  loadUiFonts(rt, system);
  EXPECT_TRUE(uiFonts(rt).fromSystem);
  EXPECT_NE(uiFonts(rt).bold, uiFonts(rt).regular);
  EXPECT_TRUE(system.Build());
}

}  // namespace
}  // namespace ih::testing
