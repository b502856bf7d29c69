/*
 * Checks the two functions that turn an asset name into a file path: one judges a relative path by
 * its text, the other joins an accepted path to its folder. Both explain a refusal through the
 * problem string.
 */
#include "platform/data/asset_paths.hpp"

#include <gtest/gtest.h>

namespace ih {
namespace {

TEST(AssetPaths, OnlyPlainRelativePathsAreSafe) {
  struct Case {
    const char* path;
    bool safe;
  };
  // Dots are refused only as a whole step: "a.b/c..d" passes, while "a/.." and "./a" don't. Empty
  // steps fail too, as in "a//b" and "a/".
  const Case cases[] = {
      {"Trucks/Army", true},     {"MainMenu", true},   {"a.b/c..d", true},  {"..", false},
      {"../x", false},           {"a/../../x", false}, {"a/..", false},     {"/etc/passwd", false},
      {"~/x", false},            {"C:/x", false},      {"a\\..\\x", false}, {"", false},
      {"a//b", false},           {"./a", false},       {"a/", false},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_EQ(isSafeAssetPath(c.path, problem), c.safe) << '"' << c.path << '"';
    EXPECT_EQ(problem.empty(), c.safe) << c.path;
  }
}

TEST(AssetPaths, AStepUpIsRefusedWithoutClaimingItLeavesTheFolder) {
  // prefabs/../scenes/Boot would still be inside assets/: the fault is the step.
  std::string problem;
  EXPECT_FALSE(isSafeAssetPath("../scenes/Boot", problem));
  EXPECT_EQ(problem, "path \"../scenes/Boot\" has a \"..\" step; paths go down from their folder only");
}

TEST(AssetPaths, FullPathStaysUnderTheFolder) {
  std::string problem;
  EXPECT_EQ(assetFilePath("/tmp/assets", "prefabs/A.json", problem), "/tmp/assets/prefabs/A.json");
  // A refusal returns an empty path. "/tmp/assets2" also begins with "/tmp/assets", so a bare
  // prefix comparison would not tell them apart.
  EXPECT_EQ(assetFilePath("/tmp/assets", "../assets2/A.json", problem), "");
  EXPECT_FALSE(problem.empty());
}

}  // namespace
}  // namespace ih
