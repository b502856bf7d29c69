// The asset folder is found from the executable's place: installed copy,
// build tree, or the designer's override, and nothing else.
#include "platform/core/asset_folder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Builds small folder trees under a temporary root and checks which asset folder findAssetFolder
// picks, given the executable's folder, a relative path to the source assets and an environment
// variable. assets() makes a folder that counts as one, and dir() makes a plain one. The variable
// is cleared before each test and put back afterwards, so a value set on the developer's machine
// cannot steer the results.
class AssetFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("ih_asset_folder_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    // Copied into a string before the variable is removed, since the pointer from getenv may not
    // outlive that.
    if (const char* v = std::getenv(ih::kAssetFolderVariable)) saved_ = v;
    ::unsetenv(ih::kAssetFolderVariable);
  }
  void TearDown() override {
    // An empty optional means the variable was not set at all, which differs from being set to an
    // empty string.
    if (saved_)
      ::setenv(ih::kAssetFolderVariable, saved_->c_str(), 1);
    else
      ::unsetenv(ih::kAssetFolderVariable);
    fs::remove_all(root_);
  }
  // A folder that looks like the game's assets.
  fs::path assets(const fs::path& relative) {
    fs::path p = root_ / relative;
    fs::create_directories(p);
    std::ofstream(p / "settings.json") << "{}";
    // Resolves links in the temporary path, as results are compared as text. The folder must exist
    // by now, or canonical() throws.
    return fs::canonical(p);
  }
  fs::path dir(const fs::path& relative) {
    fs::create_directories(root_ / relative);
    return root_ / relative;
  }
  fs::path root_;
  std::optional<std::string> saved_;
};

TEST_F(AssetFolderTest, InstalledLayoutBesideTheBinaryFolder) {
  fs::path want = assets("prefix/share/ironhaul/assets");
  std::string looked;
  EXPECT_EQ(ih::findAssetFolder(dir("prefix/bin").string(), "../../../assets", looked), want.string());
}

TEST_F(AssetFolderTest, BuildTreeFindsTheSourceAssetsRelativeToItself) {
  fs::path want = assets("checkout/assets");
  std::string looked;
  // Three steps up from checkout/build/src/app is checkout, so the relative path lands on
  // checkout/assets.
  EXPECT_EQ(ih::findAssetFolder(dir("checkout/build/src/app").string(), "../../../assets", looked), want.string());
}

TEST_F(AssetFolderTest, InstalledCopyWinsOverARelativeMatch) {
  // An installed binary must not pick up a checkout that happens to sit above its prefix.
  assets("assets");
  fs::path want = assets("usr/share/ironhaul/assets");
  std::string looked;
  // Both places hold settings here: ../../assets from usr/bin is the root's own assets folder, so
  // only the order of the search decides.
  EXPECT_EQ(ih::findAssetFolder(dir("usr/bin").string(), "../../assets", looked), want.string());
}

TEST_F(AssetFolderTest, AFolderWithoutSettingsIsNotAnAssetFolder) {
  dir("checkout/assets");
  std::string looked;
  EXPECT_EQ(ih::findAssetFolder(dir("checkout/build/src/app").string(), "../../../assets", looked), "");
  // A failed search must still name both places it tried, the relative one and the installed one.
  EXPECT_NE(looked.find((root_ / "checkout/assets").string()), std::string::npos) << looked;
  EXPECT_NE(looked.find("share/ironhaul/assets"), std::string::npos) << looked;
}

TEST_F(AssetFolderTest, TheVariableOverridesAndIsNeverFallenBackFrom) {
  assets("checkout/assets");
  fs::path mine = assets("designer/assets");
  std::string exe = dir("checkout/build/src/app").string();
  std::string looked;
  ::setenv(ih::kAssetFolderVariable, mine.c_str(), 1);
  EXPECT_EQ(ih::findAssetFolder(exe, "../../../assets", looked), mine.string());

  ::setenv(ih::kAssetFolderVariable, (root_ / "designer/missing").c_str(), 1);
  // checkout/assets still exists and would match, so an empty answer shows that a bad override
  // stops the search.
  EXPECT_EQ(ih::findAssetFolder(exe, "../../../assets", looked), "");
  EXPECT_NE(looked.find("designer/missing"), std::string::npos) << looked;
}

TEST_F(AssetFolderTest, UnknownExecutableFolderFindsNothing) {
  std::string looked;
  EXPECT_EQ(ih::findAssetFolder("", "../../../assets", looked), "");
  EXPECT_FALSE(looked.empty());
}

TEST(ExecutableFolder, IsTheFolderOfThisTestProgram) {
  std::string folder = ih::executableFolder();
  ASSERT_FALSE(folder.empty());
  // Depends on the test program being called core_tests; renaming it means changing this line.
  EXPECT_TRUE(fs::exists(fs::path(folder) / "core_tests"));
}

}  // namespace
