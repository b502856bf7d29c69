#include "frontend/register_classes.hpp"

#include "frontend/boot_screens.hpp"
#include "frontend/grid_keys.hpp"
#include "frontend/level_selection.hpp"
#include "frontend/lock_badge.hpp"
#include "frontend/menu_controller.hpp"
#include "frontend/mode_selection.hpp"
#include "frontend/notice_panel.hpp"
#include "frontend/overlays.hpp"
#include "platform/data/class_description.hpp"

namespace ih {

void registerFrontendClasses(ClassRegistry& r) {
  r.add<Splash>();
  r.add<LoadingSplash>();
  r.add<loadingScript>();
  r.add<LoadingBanner>();
  r.add<NextScene>();
  r.add<SoundController>();
  r.add<ShowFPS>();
  r.add<FullScreenOption>();
  r.add<UI_SlideIn>();
  r.add<MenuController>();
  r.add<ModeSelection>();
  r.add<CareerLevelSelection>();
  r.add<FreeLevelSelection>();
  r.add<NoticePanel>();
  r.add<LockBadge>();
  r.add<LevelGridKeys>();
}

}  // namespace ih
