// Speedometer: the HUD's speed readout, in whole km/h of the player's vehicle.
#pragma once

#include "mechanics/helicopter.hpp"
#include "platform/core/behaviour.hpp"
#include "platform/core/ref.hpp"
#include "platform/ui/graphic.hpp"

namespace ih {

class Speedometer : public Behaviour {
 public:
  IH_COMPONENT(Speedometer)
  Ref<Label> readout;  // shows "42"
  Ref<Image> needle;   // optional: a bar filled with the share of `fullScaleKmh`
  float fullScaleKmh = 100;

  void onLateFrame() override;

  template <class D>
  static void describe(D& d) {
    d.field("readout", &Speedometer::readout);
    d.field("needle", &Speedometer::needle);
    d.field("fullScaleKmh", &Speedometer::fullScaleKmh);
  }

 private:
  Ref<MobileHelicopterController> flying_;  // a player who flies
};

}  // namespace ih
