// The small behaviours of loading screens and overlays.
#include "frontend/overlays.hpp"
#include "frontend_fixture.hpp"
#include "services/varnel_controller.hpp"

namespace ih::testing {
namespace {

// Exercises small interface components by building a bare scene around one of them, stepping
// frames by hand and comparing the results. A scene builder passed to loadNow adds the objects and
// hands raw pointers out to the test, so those pointers are good while that scene stays loaded.
// Input is injected before a frame and its effect is read after it. The loading screen case opens
// the main menu scene instead and checks the banner held by the shared controller.
class OverlaysTest : public FrontendTest {
 protected:
  // The builder has to run before loadNow returns, because the pointer it fills is dereferenced on
  // the last line. setUp sees the component already added but still inside the load.
  template <class T>
  T& single(const std::function<void(SceneObject&, T&)>& setUp = {}) {
    T* made = nullptr;
    loadNow("Overlay", [&](Runtime& r) {
      SceneObject& o = r.create("Thing");
      made = &o.add<T>();
      if (setUp) setUp(o, *made);
    });
    return *made;
  }
  // One frame with the key down and one with it up, so a second tap of the same key counts as a
  // new press.
  void tap(Key k) {
    rt.input().injectKey(k, true);
    frames(1);
    rt.input().injectKey(k, false);
    frames(1);
  }
};

TEST_F(OverlaysTest, SoundControllerPlaysAtTheSavedMusicValueItself) {
  for (float value : {0.0f, 1.0f, 0.25f}) {
    // Saved before the scene loads, so the value is in place when the controller starts. At 0 the
    // clip must still be playing, just silently.
    store->setFloat("Music Value", value);
    AudioSource* music = nullptr;
    loadNow("Music", [&](Runtime& r) {
      SceneObject& o = r.create("Music");
      music = &o.add<AudioSource>();
      music->setClip("music_menu");
      o.add<SoundController>();
    });
    frames(1);
    EXPECT_TRUE(music->isPlaying()) << value;
    EXPECT_EQ(music->volume(), value);
  }
}

TEST_F(OverlaysTest, FpsReadoutFormatsMillisecondsAndWholeFrames) {
  // 0.0167 s is 16.7 ms, and 1 / 0.0167 = 59.9 rounds to 60.
  EXPECT_EQ(ShowFPS::readout(0.0167f), "FPS: 16.7 ms (60 fps)");
  EXPECT_EQ(ShowFPS::readout(0.05f), "FPS: 50.0 ms (20 fps)");
  // A zero frame time has no rate to divide out, so it reads as 0 fps.
  EXPECT_EQ(ShowFPS::readout(0.0f), "FPS: 0.0 ms (0 fps)");
}

TEST_F(OverlaysTest, FpsReadoutFlipsEachFrameTheTapCountIsHeldAndSmoothsOnlyWhileOn) {
  ShowFPS* fps = nullptr;
  Label* text = nullptr;
  loadNow("Fps", [&](Runtime& r) {
    SceneObject& o = r.create("Fps");
    text = &o.add<Label>();
    fps = &o.add<ShowFPS>();
    fps->tapCount = 3;
    fps->showFPS = true;
    fps->txtFPS = text;
  });
  frames(1);
  // Smoothing closes a tenth of the gap to the frame time, so the first step from 0 leaves a tenth
  // of kDt.
  EXPECT_NEAR(fps->deltaTime, kDt * 0.1, 1e-6);
  EXPECT_EQ(text->text, ShowFPS::readout(fps->deltaTime));
  // The injected count stays at 3 until it is set again, so both of the next frames see the taps.
  rt.input().injectTouchCount(3);
  frames(1);
  EXPECT_FALSE(fps->showFPS);
  EXPECT_FALSE(text->enabled());
  frames(1);
  EXPECT_TRUE(fps->showFPS) << "held taps flip it every frame";
  EXPECT_TRUE(text->enabled());
  rt.input().injectTouchCount(0);
  frames(1);  // this frame smooths, then does not flip
  EXPECT_TRUE(fps->showFPS);
  fps->showFPS = false;
  float kept = fps->deltaTime;
  frames(5);
  EXPECT_EQ(fps->deltaTime, kept);
}

TEST_F(OverlaysTest, F5SwitchesToFullScreenAndBack) {
  single<FullScreenOption>();
  frames(1);
  tap(Key::F5);
  EXPECT_TRUE(rt.screen().fullScreenRequested);
  rt.screen().fullScreen = true;  // the window driver applied it
  tap(Key::F5);
  EXPECT_FALSE(rt.screen().fullScreenRequested);
  EXPECT_EQ(rt.screen().windowedWidth, 1280);
  EXPECT_EQ(rt.screen().windowedHeight, 720);
}

TEST_F(OverlaysTest, SlideInStartsOneScreenAwayAndClosesHalfTheGapEachFrame) {
  rt.screen().width = 1920;
  rt.screen().height = 1080;
  UI_SlideIn* slide = nullptr;
  UiRect* rect = nullptr;
  SceneObject* panel = nullptr;
  loadNow("Slide", [&](Runtime& r) {
    SceneObject& canvas = r.create("Canvas");
    canvas.add<Canvas>();
    panel = &r.create("Panel", &canvas);
    rect = &panel->add<UiRect>();
    rect->anchoredPosition = {0, 100};
    slide = &panel->add<UI_SlideIn>();
    slide->smooth = 0.5f;
  });
  // No frame has run yet: the load itself puts the panel one screen height down, at 100 - 1080 =
  // -980. Halving that gap leaves 540 after one frame and 270 after two.
  EXPECT_EQ(rect->anchoredPosition.y, 100 - 1080);
  frames(1);
  EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 100 - 540);
  frames(1);
  EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 100 - 270);
  frames(60);
  EXPECT_NEAR(rect->anchoredPosition.y, 100, 0.01);

  slide->CloseWindow();
  // The closing aim is 1080 * 1.25 = 1350. It changes at once, while the rectangle follows frame
  // by frame: the first step covers half of 1250 and reaches 725.
  EXPECT_EQ(slide->anchoredPosition.y, 1350);
  frames(1);
  EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 100 + (1350 - 100) * 0.5f);

  // Shown again after closing, it comes back to its own place.
  panel->setActive(false);
  panel->setActive(true);
  frames(60);
  EXPECT_NEAR(rect->anchoredPosition.y, 100, 0.01);
}

TEST_F(OverlaysTest, SideSlidesMoveAlongXOnly) {
  rt.screen().width = 1000;
  UI_SlideIn* slide = nullptr;
  UiRect* rect = nullptr;
  loadNow("Slide", [&](Runtime& r) {
    SceneObject& panel = r.create("Panel");
    rect = &panel.add<UiRect>();
    rect->anchoredPosition = {10, 20};
    slide = &panel.add<UI_SlideIn>();
    slide->slideType = UI_SlideIn::SlideType::FromRight;
    slide->smooth = 1;
  });
  // One screen width to the right of its place, 10 + 1000. With smooth at 1 the next frame closes
  // the whole gap.
  EXPECT_EQ(rect->anchoredPosition.x, 1010);
  EXPECT_EQ(rect->anchoredPosition.y, 20);
  frames(1);
  EXPECT_EQ(rect->anchoredPosition.x, 10);
  // Closing aims above the screen, which a side slide never moves toward.
  slide->CloseWindow();
  EXPECT_EQ(slide->anchoredPosition.y, rt.screen().height * 1.25f);
  frames(5);
  EXPECT_EQ(rect->anchoredPosition.x, 10);
  EXPECT_EQ(rect->anchoredPosition.y, 20);
  EXPECT_EQ(UI_SlideIn::smoothStep(0, 10, 0.5f), 5);
  // The factor is capped at 1, so 7 lands on the target instead of overshooting to 70.
  EXPECT_EQ(UI_SlideIn::smoothStep(0, 10, 7), 10);
}

TEST_F(OverlaysTest, LoadingScreenShowsTheRectangleBannerExactlyWhileItIsUp) {
  open("MainMenu");
  auto* controller = VarnelController::Instance.get();
  ASSERT_TRUE(controller);
  ASSERT_TRUE(controller->bannerRectView);
  EXPECT_TRUE(controller->bannerRectView->hidden());
  // No frame is stepped between the switch and the check, so the banner has to react to the
  // activation itself.
  at("Loading").setActive(true);
  EXPECT_FALSE(controller->bannerRectView->hidden());
  at("Loading").setActive(false);
  EXPECT_TRUE(controller->bannerRectView->hidden());
  // Leaving the scene with the loading screen up hides it as well.
  at("Loading").setActive(true);
  // The controller pointer is used again after this load, so the controller must outlive the scene
  // it was found in.
  ASSERT_TRUE(rt.loadSceneNow("ModeSelection"));
  EXPECT_TRUE(controller->bannerRectView->hidden());
}

TEST_F(OverlaysTest, NextSceneShowsItsLoadingObject) {
  SceneObject* target = nullptr;
  NextScene* next = nullptr;
  loadNow("Next", [&](Runtime& r) {
    target = &r.create("Loading");
    target->setActive(false);
    next = &r.create("Button").add<NextScene>();
    next->loading = target;
  });
  // Called directly, since the object named Button carries no Button component in this scene.
  next->Next();
  EXPECT_TRUE(target->activeSelf());
}

}  // namespace
}  // namespace ih::testing
