// The boot scene and its three boot behaviours.
#include "frontend/boot_screens.hpp"
#include "frontend_fixture.hpp"
#include "services/varnel_controller.hpp"

namespace ih::testing {
namespace {

class BootTest : public FrontendTest {
 protected:
  // Runs frames until `seconds` of frame time have passed since the scene began.
  void runFor(double seconds) {
    // Adding a half before the cast rounds to the nearest frame. Otherwise a quotient such as
    // 5.9999 would lose a frame.
    int n = static_cast<int>(seconds / kDt + 0.5);
    frames(n);
  }
  // Builds a scene of one object with the given boot behaviour.
  template <class T>
  T& bootObject(const std::function<void(SceneObject&, T&)>& setUp = {}) {
    T* made = nullptr;
    loadNow("TestBoot", [&](Runtime& r) {
      SceneObject& o = r.create("Boot");
      made = &o.add<T>();
      // Runs while the scene is being built, so fields set here are in place before the first
      // frame.
      if (setUp) setUp(o, *made);
    });
    return *made;
  }
};

TEST_F(BootTest, BootSceneTypesTheTextFillsTheBarRequestsBannersAndEndsAtTheMenu) {
  ASSERT_TRUE(rt.loadSceneNow("Boot"));
  auto& text = component<Label>("Splash Canvas/Splash Text");
  auto& bar = component<Image>("Splash Canvas/Bar/Fill");
  runFor(0.1);
  EXPECT_EQ(text.text, "");
  EXPECT_TRUE(analytics.checkRequested()) << "the boot scene starts the analytics SDK";
  runFor(2.0);
  EXPECT_GT(text.text.size(), 10u);
  // The runs add up to 2.1 seconds and the menu comes at about 4, so the bar should stand near
  // 0.53.
  EXPECT_GT(bar.fillAmount(), 0.4f);
  EXPECT_LT(bar.fillAmount(), 0.7f);
  EXPECT_FALSE(log.contains("ads requested"));
  // The banners are requested somewhere between 2.1 and 3.1 seconds, by which time the whole text
  // is out as well.
  runFor(1.0);
  EXPECT_EQ(text.text, Splash::kLoadingText);
  EXPECT_TRUE(log.contains("ads requested"));
  EXPECT_EQ(calls("createBanner"), 3);
  ASSERT_TRUE(runUntilScene("MainMenu", 3));
  EXPECT_NEAR(rt.time().time, 4.0, 0.1);
  // The ad controller of the boot scene lives on; the menu's copy removed itself.
  EXPECT_EQ(rt.findAll<VarnelController>().size(), 1u);
}

TEST_F(BootTest, SplashShowsTheWholeTextAtTwoAndAHalfSecondsAndLoadsAtSceneTime) {
  auto& splash = bootObject<Splash>([](SceneObject& o, Splash& s) {
    // Longer than the typing takes, so the test can see the finished text while the boot scene is
    // still active.
    s.SceneTime = 5;
    SceneObject& text = o.runtime().create("Text", &o);
    s.textComp = &text.add<Label>();
    o.add<AudioSource>();
  });
  frames(1);  // start step
  EXPECT_EQ(splash.objective_text, " LOADING\nPLEASE WAIT\n...");
  EXPECT_EQ(splash.objective_text.size(), 24u);
  // Stops just short of the last letter: 23 of the 24 characters are shown, and the next tenth of
  // a second brings the final one.
  runFor(2.45);
  EXPECT_EQ(splash.textComp->text.size(), 23u);
  runFor(0.1);
  EXPECT_EQ(splash.textComp->text, splash.objective_text);
  EXPECT_EQ(splash.sound->playCount(), 24) << "one sound per letter, line breaks included";
  EXPECT_EQ(rt.activeSceneName(), "TestBoot");
  ASSERT_TRUE(runUntilScene("MainMenu", 3));
  EXPECT_NEAR(rt.time().time, 5.0, 0.05);
}

TEST_F(BootTest, SplashWithoutTimeLoadsTheMenuOnTheNextFrameAndTypesWithoutSound) {
  // With no set-up there is no text, no sound source and no scene time, and the splash must cope
  // with all three missing.
  bootObject<Splash>();
  frames(1);
  // The first frame only asks for the change; the menu becomes the active scene on the following
  // one.
  EXPECT_TRUE(rt.sceneChangePending());
  frames(1);
  EXPECT_EQ(rt.activeSceneName(), "MainMenu");
}

TEST_F(BootTest, LoadingSplashWithATwoSecondTimeRequestsNoBanner) {
  auto& ls = bootObject<LoadingSplash>([](SceneObject& o, LoadingSplash& l) {
    l.loadingTime = 2;
    SceneObject& bar = o.runtime().create("Bar", &o);
    Image& img = bar.add<Image>();
    // Starts empty so that the fill seen later comes from the behaviour: one second out of two is
    // half.
    img.setFillAmount(0);
    l.loadingbar = &bar;
  });
  Image* bar = ls.loadingbar->get<Image>();
  runFor(1.0);
  EXPECT_NEAR(bar->fillAmount(), 0.5f, 0.02f);
  ASSERT_TRUE(runUntilScene("MainMenu", 2));
  EXPECT_FALSE(log.contains("ads requested"));
  EXPECT_EQ(callsContaining(" 320x50 "), 0) << "no small banner";
}

TEST_F(BootTest, LoadingSplashWithZeroTimeShowsAFullBarInsteadOfDividingByZero) {
  auto& ls = bootObject<LoadingSplash>([](SceneObject& o, LoadingSplash& l) {
    l.loadingTime = 0;
    SceneObject& bar = o.runtime().create("Bar", &o);
    bar.add<Image>().setFillAmount(0);
    l.loadingbar = &bar;
  });
  Image* bar = ls.loadingbar->get<Image>();
  // With no time passed and no loading time the fraction would be 0 / 0, which is not a number and
  // would not equal the 1.0 expected below.
  rt.time().timeScale = 0;  // a zero frame time as well
  frames(1);
  EXPECT_EQ(bar->fillAmount(), 1.0f);
}

TEST_F(BootTest, LoadingScriptUnfreezesTimeAndStartsTheMenuAfterFourAndAHalfSeconds) {
  rt.time().timeScale = 0;
  bootObject<loadingScript>();
  // Checked before any frame runs, so the time scale must already be restored while the scene
  // loads. Left at 0, scene time would stand still and the menu would not come.
  EXPECT_EQ(rt.time().timeScale, 1.0);
  // Taken as a baseline so that the delay is measured from the load and not from the start of the
  // clock.
  double began = rt.time().time;
  runFor(4.4);
  EXPECT_EQ(rt.activeSceneName(), "TestBoot");
  ASSERT_TRUE(runUntilScene("MainMenu", 2));
  EXPECT_GE(rt.time().time - began, 4.5);
}

}  // namespace
}  // namespace ih::testing
