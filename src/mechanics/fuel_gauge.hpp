// FuelGauge: the HUD's fuel bar, filled with the player's tank.
#pragma once

#include "platform/core/behaviour.hpp"
#include "platform/ui/graphic.hpp"

namespace ih {

class FuelGauge : public Behaviour {
 public:
  IH_COMPONENT(FuelGauge)
  Ref<Image> fill;  // a filled image; its amount is the tank's share
  Color fullColor{0.3f, 0.85f, 0.35f, 1};
  Color lowColor{0.95f, 0.3f, 0.25f, 1};
  float lowShare = 0.15f;

  void onLateFrame() override;

  template <class D>
  static void describe(D& d) {
    d.field("fill", &FuelGauge::fill);
    d.field("fullColor", &FuelGauge::fullColor);
    d.field("lowColor", &FuelGauge::lowColor);
    d.field("lowShare", &FuelGauge::lowShare);
  }
};

}  // namespace ih
