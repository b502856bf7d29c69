/*
 * Switches its own object on and off; the countdown starts in onShow, so Show sets no timer.
 */
#include "frontend/notice_panel.hpp"

namespace ih {

void NoticePanel::Show() { object().setActive(true); }

void NoticePanel::Close() { object().setActive(false); }

void NoticePanel::onShow() {
  if (seconds > 0) start(closeLater());
}

Sequence NoticePanel::closeLater() {
  co_await waitRealtime(seconds);
  Close();
}

}  // namespace ih
