/*
 * Starts timed work in the create or start step of three behaviours, and the end of each timer
 * requests the menu scene. The waits sit in coroutines, or in a delayed invoke for LoadingSplash,
 * so frames keep running meanwhile. Typing, sounds, banner requests and the bar run beside those
 * timers and do not hold them up.
 */
#include "frontend/boot_screens.hpp"

#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "services/varnel_controller.hpp"

namespace ih {

namespace {
constexpr const char* kMainMenu = "MainMenu";
}

// Splash ---------------------------------------------------------------------

void Splash::onStart() {
  frameClock().timeScale = 1.0;
  sound = get<AudioSource>();
  // Replaces any text the scene data put in objective_text, so the constant is what gets typed.
  objective_text = kLoadingText;
  // The two sequences run independently: a short SceneTime cuts the typing off. The text has 24
  // characters, so at 0.1 s a letter the last one appears about 2.5 s in (0.2 + 23 * 0.1).
  start(loadMenuWhenTimeIsUp());
  start(typeText());
}

Sequence Splash::loadMenuWhenTimeIsUp() {
  co_await wait(SceneTime);
  runtime().loadScene(kMainMenu);
}

Sequence Splash::typeText() {
  co_await wait(0.2);
  // The loop walks this copy across its waits, so a later change to objective_text does not
  // disturb it.
  message = objective_text;
  if (textComp) textComp->text.clear();
  for (char letter : message) {
    if (textComp) textComp->text += letter;
    if (sound) sound->play();
    co_await wait(letterPause);
  }
}

// LoadingSplash --------------------------------------------------------------

void LoadingSplash::onCreate() { invoke(&LoadingSplash::ShowNextLevel, loadingTime); }

void LoadingSplash::onStart() { start(requestBanners()); }

Sequence LoadingSplash::requestBanners() {
  co_await wait(3.0);
  if (auto* ads = VarnelController::Instance.get()) {
    ads->RequestBannerAd();
    ads->RequestBannerAd1();
    ads->RequestRectangleBannerAd();
  }
  debugLog("ads requested");
}

void LoadingSplash::onFrame() {
  Image* bar = loadingbar ? loadingbar->get<Image>() : nullptr;
  if (!bar) return;
  // A loading time of zero (or less) means there is nothing to wait for: show
  // the bar full instead of dividing by zero.
  if (loadingTime <= 0) {
    bar->setFillAmount(1.0f);
    return;
  }
  // Adds this frame's share to the present fill: with loadingTime 5 and a 0.02 s frame, 0.02 * 0.2
  // = 0.004, so 250 such frames fill an empty bar.
  bar->setFillAmount(bar->fillAmount() + frameClock().frameDuration * (1.0f / static_cast<float>(loadingTime)));
}

void LoadingSplash::ShowNextLevel() { runtime().loadScene(kMainMenu); }

// loadingScript --------------------------------------------------------------

void loadingScript::onCreate() { frameClock().timeScale = 1.0; }

void loadingScript::onStart() { start(loadMenuLater()); }

Sequence loadingScript::loadMenuLater() {
  co_await wait(4.5);
  runtime().loadSceneAsync(kMainMenu);
}

}  // namespace ih
