// NoticePanel: a short message over a screen, closed by its
// own button or after `seconds` (real time, so it closes in a paused scene).
#pragma once

#include "platform/core/behaviour.hpp"

namespace ih {

class NoticePanel : public Behaviour {
 public:
  IH_COMPONENT(NoticePanel)
  float seconds = 2.5f;  // 0 or less: stays until closed

  void Show();
  void Close();
  void onShow() override;

  template <class D>
  static void describe(D& d) {
    d.field("seconds", &NoticePanel::seconds);
    d.method("Show", &NoticePanel::Show);
    d.method("Close", &NoticePanel::Close);
  }

 private:
  Sequence closeLater();
};

}  // namespace ih
