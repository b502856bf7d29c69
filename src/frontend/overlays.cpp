#include "frontend/overlays.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/runtime.hpp"
#include "services/varnel_controller.hpp"
#include "state/saved_keys.hpp"

namespace ih {

// LoadingBanner --------------------------------------------------------------

void LoadingBanner::onShow() {
  if (auto* ads = VarnelController::Instance.get()) ads->BannerRectShow();
}

void LoadingBanner::onHide() {
  if (auto* ads = VarnelController::Instance.get()) ads->BannerRectHide();
}

// NextScene ------------------------------------------------------------------

void NextScene::Next() {
  if (loading) loading->setActive(true);
}

// SoundController ------------------------------------------------------------

void SoundController::onStart() {
  audioSource = get<AudioSource>();
  if (!audioSource) return;
  audioSource->play();
  // The saved value itself is the volume, whatever it holds.
  audioSource->setVolume(readFloat(keys::MusicValue));
}

// ShowFPS --------------------------------------------------------------------

std::string ShowFPS::readout(float frameSeconds) {
  // Halves round away from zero, as a display format does.
  double ms = std::round(static_cast<double>(frameSeconds) * 1000.0 * 10.0) / 10.0;
  long fps = frameSeconds > 0 ? std::lround(1.0 / static_cast<double>(frameSeconds)) : 0;
  char text[64];
  std::snprintf(text, sizeof text, "FPS: %.1f ms (%ld fps)", ms, fps);
  return text;
}

void ShowFPS::onFrame() {
  if (showFPS) {
    deltaTime += (frameClock().unscaledFrameDuration - deltaTime) * 0.1f;
    if (txtFPS) txtFPS->text = readout(deltaTime);
  }
  if (input().touchCount() == tapCount) {
    showFPS = !showFPS;
    // The label is switched, not its object: the read-out may sit on this
    // very object, and hiding it would stop the flip from ever coming back.
    if (txtFPS) txtFPS->setEnabled(showFPS);
  }
}

// FullScreenOption -----------------------------------------------------------

void FullScreenOption::onFrame() {
  if (!input().pressed(Key::F5)) return;
  Screen& screen = runtime().screen();
  if (!screen.fullScreen) {
    screen.setFullScreen(true);  // the display's own resolution
  } else {
    screen.setWindowed(kWindowWidth, kWindowHeight);
  }
}

// UI_SlideIn -----------------------------------------------------------------

float UI_SlideIn::smoothStep(float from, float to, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return from + (to - from) * (3 * t * t - 2 * t * t * t);
}

void UI_SlideIn::onCreate() {
  rectObject = get<UiRect>();
  if (rectObject) designedPosition_ = rectObject->anchoredPosition;
  startingPosition = anchoredPosition = designedPosition_;
}

void UI_SlideIn::onShow() { OpenWindow(); }

void UI_SlideIn::OpenWindow() {
  const Screen& screen = runtime().screen();
  // A closed panel comes back to its designed place: its target was moved off
  // screen by CloseWindow, and sliding toward that would never show it.
  anchoredPosition = designedPosition_;
  startingPosition = designedPosition_;
  switch (slideType) {
    case SlideType::FromBottom: startingPosition.y -= static_cast<float>(screen.height); break;
    case SlideType::FromTop: startingPosition.y += static_cast<float>(screen.height); break;
    case SlideType::FromLeft: startingPosition.x -= static_cast<float>(screen.width); break;
    case SlideType::FromRight: startingPosition.x += static_cast<float>(screen.width); break;
  }
  place();
}

void UI_SlideIn::onFrame() {
  if (vertical())
    startingPosition.y = smoothStep(startingPosition.y, anchoredPosition.y, smooth);
  else
    startingPosition.x = smoothStep(startingPosition.x, anchoredPosition.x, smooth);
  place();
}

void UI_SlideIn::CloseWindow() {
  // Vertical panels glide up past the top edge. Side panels only ever move
  // along x, so the new target height leaves them where they are.
  anchoredPosition.y = static_cast<float>(runtime().screen().height) * 1.25f;
}

void UI_SlideIn::place() {
  if (rectObject) rectObject->anchoredPosition = startingPosition;
}

// NoticeUnderPanels --------------------------------------------------------------

// Late, so a panel shown by this frame's click never shares a drawn frame
// with the notice.
void NoticeUnderPanels::onLateFrame() {
  SceneObject* n = notice.get();
  if (!n) return;
  bool covered = false;
  for (auto& p : panels) covered = covered || (p && p->activeInHierarchy());
  if (covered) {
    if (n->activeSelf()) {
      n->setActive(false);
      heldBack_ = true;
    }
  } else if (heldBack_) {
    heldBack_ = false;
    n->setActive(true);
  }
}

}  // namespace ih
