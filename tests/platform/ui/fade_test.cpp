// Fill amounts and alpha cross-fades over real frames with a fixed step.
#include <gtest/gtest.h>

#include "ui_fixture.hpp"

namespace ih::testing {
namespace {

// Grows a bar by the frame time, like a splash screen's loading bar.
class Grow : public Behaviour {
 public:
  IH_COMPONENT(Grow)
  Image* bar = nullptr;
  float rate = 0;
  void onFrame() override { bar->setFillAmount(bar->fillAmount() + frameClock().frameDuration * rate); }
};

class Fades : public UiTest {
 protected:
  Image* fade = nullptr;
  void SetUp() override {
    UiTest::SetUp();
    loadNow("S", [&](Runtime&) {
      SceneObject& c = canvas();
      SceneObject& o = rt.create("FadeImage", &c);
      o.add<UiRect>().fillParent();
      fade = &o.add<Image>();
    });
  }
};

// A full-screen fade to opaque over 3 s of play time, as the level manager does.
TEST_F(Fades, ACrossFadeReachesItsTargetOverItsDuration) {
  fade->setAlpha(0);
  fade->crossFadeAlpha(1, 3, false);
  frames(75, 0.02);  // 1.5 s
  EXPECT_NEAR(fade->alpha(), 0.5f, 1e-4f);
  EXPECT_TRUE(fade->fading());
  frames(75, 0.02);
  EXPECT_NEAR(fade->alpha(), 1.0f, 1e-5f);
  EXPECT_FALSE(fade->fading());
  frames(10, 0.02);
  EXPECT_EQ(fade->alpha(), 1.0f);

  // And back to clear from wherever it is.
  fade->crossFadeAlpha(0, 3, false);
  frames(50, 0.02);
  EXPECT_NEAR(fade->alpha(), 2 / 3.0f, 1e-4f);
  frames(100, 0.02);
  EXPECT_NEAR(fade->alpha(), 0.0f, 1e-5f);
}

TEST_F(Fades, ScaledFadesHoldWhileTimeIsFrozenUnlessTheyIgnoreIt) {
  rt.time().timeScale = 0;
  fade->setAlpha(1);
  fade->crossFadeAlpha(0, 1, false);
  frames(30, 0.02);
  EXPECT_EQ(fade->alpha(), 1.0f);
  fade->crossFadeAlpha(0, 1, true);  // a pause panel fading in real time
  frames(25, 0.02);
  EXPECT_NEAR(fade->alpha(), 0.5f, 1e-4f);
  rt.time().timeScale = 2;  // and scaled ones run twice as fast
  fade->crossFadeAlpha(1, 1, false);
  frames(10, 0.02);
  EXPECT_NEAR(fade->alpha(), 0.5f + 0.5f * 0.4f, 1e-4f);
}

TEST_F(Fades, SettingTheAlphaOrAZeroDurationEndsAFade) {
  fade->setAlpha(0);
  fade->crossFadeAlpha(1, 3, false);
  frames(10, 0.02);
  fade->setAlpha(0.25f);
  frames(50, 0.02);
  EXPECT_EQ(fade->alpha(), 0.25f);
  fade->crossFadeAlpha(0.8f, 0, false);
  EXPECT_EQ(fade->alpha(), 0.8f);
  EXPECT_FALSE(fade->fading());
}

TEST_F(Fades, AFadeOnAHiddenImageWaitsUntilItIsShown) {
  fade->setAlpha(0);
  fade->crossFadeAlpha(1, 1, false);
  fade->object().setActive(false);
  frames(100, 0.02);
  EXPECT_EQ(fade->alpha(), 0.0f);
  fade->object().setActive(true);
  frames(25, 0.02);
  EXPECT_NEAR(fade->alpha(), 0.5f, 1e-4f);
}

// A loading bar that grows by the frame time over the loading time stops full.
TEST_F(Fades, FillAmountStaysWithinZeroAndOne) {
  Image& bar = *fade;
  bar.type = ImageType::Filled;
  bar.setFillAmount(0);
  const float loadingTime = 5;
  Grow& g = rt.create("Splash").add<Grow>();
  g.bar = &bar;
  g.rate = 1 / loadingTime;
  frames(125, 0.02);  // 2.5 s
  EXPECT_NEAR(bar.fillAmount(), 0.5f, 1e-4f);
  frames(200, 0.02);  // well past the loading time
  EXPECT_EQ(bar.fillAmount(), 1.0f);
  bar.setFillAmount(-2);
  EXPECT_EQ(bar.fillAmount(), 0.0f);
}

}  // namespace
}  // namespace ih::testing
