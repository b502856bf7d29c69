// Generated textures: each pattern shows what its name says, the same every run.
#include "platform/render/texture_gen.hpp"

#include <gtest/gtest.h>

namespace ih {
namespace {

float brightness(Color c) { return (c.r + c.g + c.b) / 3; }

TEST(TextureGen, PatternsAreDistinctAndRepeatable) {
  std::vector<TextureImage> all;
  for (int p = 0; p < static_cast<int>(TexturePattern::Count); ++p) {
    TextureImage a = generateTexture(static_cast<TexturePattern>(p), 64);
    TextureImage b = generateTexture(static_cast<TexturePattern>(p), 64);
    EXPECT_EQ(a.rgba, b.rgba) << texturePatternName(static_cast<TexturePattern>(p));
    for (const TextureImage& other : all) EXPECT_NE(a.rgba, other.rgba) << texturePatternName(static_cast<TexturePattern>(p));
    all.push_back(std::move(a));
  }
}

TEST(TextureGen, AsphaltHasLightLaneMarksOnDarkRoad) {
  TextureImage t = generateTexture(TexturePattern::Asphalt, 256);
  float edge = brightness(t.at(static_cast<int>(0.055f * 256), 200));
  float road = brightness(t.at(static_cast<int>(0.25f * 256), 200));
  float centreDash = brightness(t.at(128, 40));    // v < 0.5: the dash
  float centreGap = brightness(t.at(128, 200));    // v > 0.5: the gap
  EXPECT_GT(edge, 0.85f);
  EXPECT_LT(road, 0.5f);
  EXPECT_GT(centreDash, 0.85f);
  EXPECT_LT(centreGap, 0.5f);
}

TEST(TextureGen, ColouredPatternsLeanTheRightWay) {
  struct Case {
    TexturePattern p;
    bool (*check)(Color);
    const char* what;
  } cases[] = {
      {TexturePattern::Grass, [](Color c) { return c.g > c.r && c.g > c.b; }, "green"},
      {TexturePattern::Water, [](Color c) { return c.b > c.r && c.b > c.g; }, "blue"},
      {TexturePattern::Sand, [](Color c) { return c.r > c.b + 0.15f; }, "yellowish"},
      {TexturePattern::None, [](Color c) { return c == Color::white(); }, "white"},
  };
  for (const Case& c : cases) {
    TextureImage t = generateTexture(c.p, 32);
    for (int y = 0; y < t.size; y += 7)
      for (int x = 0; x < t.size; x += 5) ASSERT_TRUE(c.check(t.at(x, y))) << texturePatternName(c.p) << " not " << c.what;
  }
}

// A facade reads as windows, not a chessboard: dark glass inside pale walls,
// four by four a repeat, the same at both edges so buildings tile.
TEST(TextureGen, WindowsAreDarkPanesSetInPaleWalls) {
  TextureImage t = generateTexture(TexturePattern::Windows, 256);
  const int cell = 256 / 4;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      int x0 = col * cell, y0 = row * cell;
      float wall = brightness(t.at(x0 + cell / 20, y0 + cell / 2));   // left of the pane
      float glass = brightness(t.at(x0 + cell / 3, y0 + cell * 6 / 10));
      EXPECT_GT(wall, 0.7f) << row << "," << col;
      EXPECT_LT(glass, 0.5f) << row << "," << col;
      EXPECT_GT(t.at(x0 + cell / 3, y0 + cell * 6 / 10).b, t.at(x0 + cell / 3, y0 + cell * 6 / 10).r) << "glass is bluish";
    }
}

TEST(TextureGen, PlanksHaveDarkSeamsBetweenBoards) {
  TextureImage t = generateTexture(TexturePattern::Planks, 256);
  for (int board = 0; board < 4; ++board) {
    int y = board * 64;
    float seam = brightness(t.at(128, y + 1)), wood = brightness(t.at(128, y + 32));
    EXPECT_LT(seam, wood * 0.7f) << "board " << board;
    EXPECT_GT(t.at(128, y + 32).r, t.at(128, y + 32).b + 0.15f) << "wood is brown";
  }
}

TEST(TextureGen, CheckerAlternatesAndTilesAcrossTheEdge) {
  TextureImage t = generateTexture(TexturePattern::Checker, 64);
  float a = brightness(t.at(2, 2)), b = brightness(t.at(10, 2)), c = brightness(t.at(10, 10));
  EXPECT_GT(std::abs(a - b), 0.8f);
  EXPECT_NEAR(a, c, 0.01f);
  // 8 squares across: the last column's square differs from the first, so the repeat continues the pattern.
  EXPECT_GT(std::abs(brightness(t.at(63, 2)) - a), 0.8f);
}

}  // namespace
}  // namespace ih
