// The desktop icon: the CPU rasteriser paints draw lists as the GPU would,
// and the icon prefab comes out as a rounded tile.
#include "app/icon.hpp"

#include <gtest/gtest.h>

#include <imgui.h>

namespace ih::app {
namespace {

struct Pixel {
  int r, g, b, a;
};
Pixel at(const std::vector<uint8_t>& rgba, int size, int x, int y) {
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

TEST(IconRaster, FillsInOrderAndBlendsTranslucentShapes) {
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = {32, 32};
  io.DeltaTime = 1 / 60.0f;
  unsigned char* tex = nullptr;
  int tw = 0, th = 0;
  io.Fonts->GetTexDataAsRGBA32(&tex, &tw, &th);
  ImGui::NewFrame();
  ImDrawList& dl = *ImGui::GetBackgroundDrawList();
  dl.AddRectFilled({4, 4}, {20, 20}, IM_COL32(255, 0, 0, 255));
  dl.AddRectFilled({12, 12}, {28, 28}, IM_COL32(0, 0, 255, 128));
  std::vector<uint8_t> px = rasterizeDrawList(dl, 32, 32);
  ImGui::EndFrame();
  ImGui::DestroyContext(context);

  ASSERT_EQ(px.size(), 32u * 32u * 4u);
  struct Case {
    int x, y;
    Pixel want;
  } cases[] = {
      {1, 1, {0, 0, 0, 0}},          // nothing drawn
      {6, 6, {255, 0, 0, 255}},      // red only
      {16, 16, {127, 0, 128, 255}},  // half blue over red
      {24, 24, {0, 0, 255, 128}},    // half blue over nothing keeps its colour
  };
  for (const Case& c : cases) {
    Pixel p = at(px, 32, c.x, c.y);
    EXPECT_NEAR(p.r, c.want.r, 2) << c.x << "," << c.y;
    EXPECT_NEAR(p.g, c.want.g, 2) << c.x << "," << c.y;
    EXPECT_NEAR(p.b, c.want.b, 2) << c.x << "," << c.y;
    EXPECT_NEAR(p.a, c.want.a, 2) << c.x << "," << c.y;
  }
}

TEST(IconPicture, IsARoundedTileWithSkyAboveAndTheTruckInTheMiddle) {
  const int size = 64;
  std::vector<uint8_t> px = drawIconPicture(IH_DEFAULT_ASSET_DIR, size);
  ASSERT_EQ(px.size(), static_cast<size_t>(size * size * 4));
  EXPECT_EQ(at(px, size, 0, 0).a, 0) << "rounded corner";
  EXPECT_EQ(at(px, size, size - 1, size - 1).a, 0) << "rounded corner";
  Pixel sky = at(px, size, size / 2, 5);
  EXPECT_EQ(sky.a, 255);
  EXPECT_GT(sky.b, sky.r) << "blue sky at the top";
  // Somewhere in the middle band is the truck's olive cargo cover.
  bool olive = false;
  for (int x = 8; x < size - 8; ++x) {
    Pixel p = at(px, size, x, size / 2);
    olive = olive || (p.r > 120 && p.g > 120 && p.b < 110 && p.a == 255);
  }
  EXPECT_TRUE(olive);
}

TEST(IconPicture, MissingPrefabGivesNothing) {
  EXPECT_TRUE(drawIconPicture("/nonexistent/assets", 32).empty());
}

}  // namespace
}  // namespace ih::app
