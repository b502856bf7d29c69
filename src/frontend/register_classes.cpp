/*
 * Adds the front end's behaviour classes, one by one, to the registry the caller passes in. It
 * keeps no state of its own, and the headers above supply the full class definitions that the add
 * template is instantiated with.
 */
#include "frontend/register_classes.hpp"

#include "frontend/boot_screens.hpp"
#include "frontend/car_selection.hpp"
#include "frontend/grid_keys.hpp"
#include "frontend/level_selection.hpp"
#include "frontend/load_error_screen.hpp"
#include "frontend/lock_badge.hpp"
#include "frontend/menu_controller.hpp"
#include "frontend/mode_selection.hpp"
#include "frontend/notice_panel.hpp"
#include "frontend/overlays.hpp"
#include "frontend/screen_extras.hpp"
#include "frontend/store_manager.hpp"
#include "frontend/vehicle_selection.hpp"
#include "platform/data/class_description.hpp"

namespace ih {

// A class with no describe of its own, such as LoadingBanner, is added the same way as one that
// lists fields and methods.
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
  r.add<NoticeUnderPanels>();
  r.add<MenuController>();
  r.add<ModeSelection>();
  r.add<CareerLevelSelection>();
  r.add<FreeLevelSelection>();
  r.add<NoticePanel>();
  r.add<VideoReadyLook>();
  r.add<LockBadge>();
  r.add<LevelGridKeys>();
  r.add<Car_Selection>();
  r.add<StoreManager>();
  r.add<VehicleSelection>();
  r.add<RewardedVideo>();
  r.add<SceneSwitch>();
  r.add<ShownCaption>();
  r.add<MenuKeys>();
  r.add<LoadErrorScreen>();
}

}  // namespace ih
