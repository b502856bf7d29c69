#include "mechanics/speedometer.hpp"

#include <cmath>
#include <string>

#include "mechanics/helicopter.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/vehicle/vehicle_controller.hpp"

namespace ih {

void Speedometer::onLateFrame() {
  VehicleController* v = VehicleController::activePlayerVehicle();
  float kmh = v ? std::fabs(v->speedKmh()) : 0.0f;
  if (!v) {
    // A player who flies: the helicopter's air speed.
    if (!flying_)
      for (const Ref<MobileHelicopterController>& r : runtime().findAllKept<MobileHelicopterController>())
        if (MobileHelicopterController* h = r.get(); h && !h->destroyed()) {
          flying_ = h;
          break;
        }
    if (auto* h = flying_.get(); h && h->HelicopterModel) kmh = length(h->HelicopterModel->velocity()) * 3.6f;
  }
  // Below walking pace a standing truck's creep on its springs reads 0.
  int shown = kmh < 1 ? 0 : static_cast<int>(std::lround(kmh));
  if (readout) readout->text = std::to_string(shown);
  if (needle && fullScaleKmh > 0) needle->setFillAmount(clamp01(kmh / fullScaleKmh));
}

}  // namespace ih
