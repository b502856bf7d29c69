#include "mechanics/fuel_gauge.hpp"

#include "level/game_manager.hpp"

namespace ih {

void FuelGauge::onLateFrame() {
  gameManager* gm = gameManager::instance.get();
  VehicleController* v = gm ? gm->playerScript.get() : nullptr;
  if (!fill || !v || v->tankCapacity <= 0) return;
  float share = clamp01(v->fuel / v->tankCapacity);
  fill->setFillAmount(share);
  Color c = share <= lowShare ? lowColor : fullColor;
  c.a = fill->color.a;
  fill->color = c;
}

}  // namespace ih
