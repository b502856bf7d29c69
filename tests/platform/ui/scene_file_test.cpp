// Widgets written in a scene file: every field a designer sets reaches the
// widget, and the bindings call the named methods.
#include <gtest/gtest.h>

#include "platform/data/scene_files.hpp"
#include "platform/ui/ui_classes.hpp"
#include "ui_fixture.hpp"

namespace ih::testing {
namespace {

class UiSceneFile : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    registerUiClasses(ClassRegistry::global());
    ClassRegistry::global().add<Recorder>();
    installSceneFiles(rt, IH_UI_FIXTURES);
    ASSERT_TRUE(rt.loadSceneNow("UiMenu"));
    frames(1);
  }
  SceneObject& at(const char* path) {
    SceneObject* o = rt.find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
};

TEST_F(UiSceneFile, FieldsReachTheWidgets) {
  Canvas* c = at("Canvas").get<Canvas>();
  EXPECT_EQ(c->sortOrder, 2);
  EXPECT_EQ(c->backButton.get(), at("Canvas/Back").get<Button>());
  Image* play = at("Canvas/Play").get<Image>();
  EXPECT_EQ(play->sprite, "rounded");
  EXPECT_EQ(play->cornerRadius, 30);
  EXPECT_NEAR(play->color.b, 0xed / 255.0f, 1e-6f);
  // Placed on the screen, 100 units below the middle.
  EXPECT_EQ(at("Canvas/Play").get<UiRect>()->screenRect(), (ScreenRect{760, 380, 400, 120}));
  Label* text = at("Canvas/Play/Text").get<Label>();
  EXPECT_EQ(text->text, "PLAY");
  EXPECT_TRUE(text->bold);
  EXPECT_EQ(text->alignment, TextAnchor::MiddleCenter);
  EXPECT_TRUE(at("Canvas/Sound").get<Toggle>()->isOn());
  Image* bar = at("Canvas/Bar").get<Image>();
  EXPECT_EQ(bar->type, ImageType::Filled);
  EXPECT_EQ(bar->fillMethod, FillMethod::Radial);
  EXPECT_EQ(bar->fillOrigin, 2);
  EXPECT_EQ(bar->fillAmount(), 1.0f);  // 1.5 in the file, kept within range
  EXPECT_FALSE(bar->takesPointer);
}

TEST_F(UiSceneFile, BindingsCallTheirMethods) {
  Recorder* rec = at("Menu").get<Recorder>();
  tap(960, 440);  // on Play
  EXPECT_TRUE(ui.click(at("Canvas/Sound")));
  rt.input().injectKey(Key::Escape, true);  // the canvas's back button
  frames(1);
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"Hit", "Say sound", "Pick 7"}));
  EXPECT_FALSE(at("Canvas/Sound").get<Toggle>()->isOn());
}

}  // namespace
}  // namespace ih::testing
