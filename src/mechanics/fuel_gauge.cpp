#include "mechanics/fuel_gauge.hpp"

#include "level/game_manager.hpp"

namespace ih {

void FuelGauge::onLateFrame() {
  gameManager* gm = gameManager::instance.get();
  VehicleController* v = gm ? gm->playerScript.get() : nullptr;
  // A level whose player has no tank (the helicopter) shows no gauge.
  if (gm && (!v || v->tankCapacity <= 0)) {
    object().setActive(false);
    return;
  }
  if (!fill || !v) return;
  float share = clamp01(v->fuel / v->tankCapacity);
  fill->setFillAmount(share);
  Color c = share <= lowShare ? lowColor : fullColor;
  c.a = fill->color.a;
  fill->color = c;
}

}  // namespace ih
