// Small behaviours that screens place on their loading screens and overlays.
//   LoadingBanner     the rectangle banner is visible exactly while its object is
//   NextScene         a button handler that shows a loading object
//   SoundController   the scene's background music at the saved music volume
//   ShowFPS           a frame-time read-out flipped by a number of touches
//   FullScreenOption  F5 switches between full screen and a 1280 x 720 window
//   UI_SlideIn        a panel that slides into place each time it is shown
//   NoticeUnderPanels a HUD notice kept out of sight while a panel is over it
#pragma once

#include <string>
#include <vector>

#include "platform/audio/audio_source.hpp"
#include "platform/core/behaviour.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/ui_rect.hpp"

namespace ih {

class LoadingBanner : public Behaviour {
 public:
  IH_COMPONENT(LoadingBanner)
  void onShow() override;
  void onHide() override;
};

class NextScene : public Behaviour {
 public:
  IH_COMPONENT(NextScene)
  Ref<SceneObject> loading;
  void Next();

  template <class D>
  static void describe(D& d) {
    d.field("loading", &NextScene::loading);
    d.method("Next", &NextScene::Next);
  }
};

class SoundController : public Behaviour {
 public:
  IH_COMPONENT(SoundController)
  Ref<AudioSource> audioSource;
  void onStart() override;
};

class ShowFPS : public Behaviour {
 public:
  IH_COMPONENT(ShowFPS)
  bool showFPS = false;
  int tapCount = 0;
  float deltaTime = 0;
  Ref<Label> txtFPS;

  void onFrame() override;
  // "FPS: 16.7 ms (60 fps)" for a frame time of 0.0167 s.
  static std::string readout(float frameSeconds);

  template <class D>
  static void describe(D& d) {
    d.field("showFPS", &ShowFPS::showFPS);
    d.field("tapCount", &ShowFPS::tapCount);
    d.field("deltaTime", &ShowFPS::deltaTime);
    d.field("txtFPS", &ShowFPS::txtFPS);
  }
};

class FullScreenOption : public Behaviour {
 public:
  IH_COMPONENT(FullScreenOption)
  static constexpr int kWindowWidth = 1280;
  static constexpr int kWindowHeight = 720;
  void onFrame() override;
};

class UI_SlideIn : public Behaviour {
 public:
  IH_COMPONENT(UI_SlideIn)
  enum class SlideType { FromBottom = 0, FromTop = 1, FromLeft = 2, FromRight = 3 };

  SlideType slideType = SlideType::FromBottom;
  Ref<UiRect> rectObject;
  Vec2 anchoredPosition;
  Vec2 startingPosition;
  float smooth = 0;
  Vec2 tempPosition;

  void onCreate() override;
  void onShow() override;
  void onFrame() override;
  void OpenWindow();
  void CloseWindow();

  static float smoothStep(float from, float to, float t);

  template <class D>
  static void describe(D& d) {
    d.field("slideType", &UI_SlideIn::slideType,
            {{"FromBottom", 0}, {"FromTop", 1}, {"FromLeft", 2}, {"FromRight", 3}});
    d.field("smooth", &UI_SlideIn::smooth);
    d.method("OpenWindow", &UI_SlideIn::OpenWindow);
    d.method("CloseWindow", &UI_SlideIn::CloseWindow);
  }

 private:
  bool vertical() const { return slideType == SlideType::FromBottom || slideType == SlideType::FromTop; }
  void place();
  Vec2 designedPosition_;
};

// A notice on the HUD would show through the dim of a panel over the level
// (pause, settings, an outcome): while any of `panels` is up it is hidden,
// and it comes back once they have all gone if nothing else closed it.
class NoticeUnderPanels : public Behaviour {
 public:
  IH_COMPONENT(NoticeUnderPanels)
  Ref<SceneObject> notice;
  std::vector<Ref<SceneObject>> panels;

  void onLateFrame() override;

  template <class D>
  static void describe(D& d) {
    d.field("notice", &NoticeUnderPanels::notice);
    d.field("panels", &NoticeUnderPanels::panels);
  }

 private:
  bool heldBack_ = false;
};

}  // namespace ih
