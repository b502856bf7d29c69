// The UI's fonts made on a worker while a window opens: the atlas part runs
// there, the run's part on the thread that takes them, and the atlas is
// built by then.
#include <gtest/gtest.h>
#include <imgui.h>

#include <thread>

#include "platform/core/runtime.hpp"
#include "platform/render/imgui_gl.hpp"
#include "platform/render/overlay.hpp"
#include "platform/ui/draw.hpp"

namespace ih {
namespace {

class FontBuildTest : public ::testing::Test {
 protected:
  Runtime rt;
  ImGuiContext* context = nullptr;
  void SetUp() override { context = ImGui::CreateContext(); }
  void TearDown() override {
    setFontLoader(rt, {});
    clearUiFonts(rt);
    ImGui::DestroyContext(context);
  }
};

TEST_F(FontBuildTest, TheAtlasIsMadeOnAWorkerAndTheRunTakesItsFontsOnItsOwnThread) {
  std::thread::id atlasThread, runThread;
  setFontLoader(rt, [&](ImFontAtlas& atlas) -> std::function<void()> {
    atlasThread = std::this_thread::get_id();
    UiFonts fonts = addUiFonts(atlas);
    return [&, fonts] {
      runThread = std::this_thread::get_id();
      useUiFonts(rt, fonts);
    };
  });
  FontBuild build(rt);
  ASSERT_TRUE(build.take());
  EXPECT_NE(atlasThread, std::this_thread::get_id());
  EXPECT_EQ(runThread, std::this_thread::get_id());
  EXPECT_TRUE(ImGui::GetIO().Fonts->IsBuilt());
  ASSERT_NE(uiFonts(rt).regular, nullptr);
  EXPECT_EQ(uiFonts(rt).regular->ContainerAtlas, ImGui::GetIO().Fonts) << "the fonts are in the context's own atlas";
  EXPECT_FALSE(build.take()) << "taken once";
}

TEST_F(FontBuildTest, NothingStartsWithoutALoaderOrForAnAtlasAlreadyOnScreen) {
  EXPECT_FALSE(FontBuild(rt).take());
  int runs = 0;
  setFontLoader(rt, [&](ImFontAtlas& atlas) -> std::function<void()> {
    ++runs;
    atlas.AddFontDefault();
    return {};
  });
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  atlas.AddFontDefault();
  atlas.Build();
  atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(7)));
  EXPECT_FALSE(FontBuild(rt).take());
  EXPECT_EQ(runs, 0);
}

// A window that never opened: the worker is waited for and the run's part
// is not done.
TEST_F(FontBuildTest, ABuildNeverTakenIsWaitedForAndLeavesTheRunAlone) {
  bool runPart = false;
  setFontLoader(rt, [&](ImFontAtlas& atlas) -> std::function<void()> {
    atlas.AddFontDefault();
    return [&] { runPart = true; };
  });
  { FontBuild build(rt); }
  EXPECT_FALSE(runPart);
  EXPECT_TRUE(ImGui::GetIO().Fonts->IsBuilt());
}

}  // namespace
}  // namespace ih
