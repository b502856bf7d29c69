/*
 * Shows one child of vehicleContainer at a time and eases the bars toward the figures at the same
 * index in car_specs. Right and Left change index, then activateSelectedVehicle applies it to the
 * children.
 */
#include "frontend/vehicle_selection.hpp"

#include "frontend/records.hpp"
#include "platform/core/runtime.hpp"

namespace ih {

bool VehicleSelection::readCarSpecs(VehicleSelection& v, const nlohmann::json& j, ReferenceResolver&,
                                    std::string& err) {
  return readRecords<carSpecs>(j, v.car_specs,
                               {{"acceleration", &carSpecs::acceleration},
                                {"power", &carSpecs::power},
                                {"suspension", &carSpecs::suspension},
                                {"braking", &carSpecs::braking},
                                {"nitrous", &carSpecs::nitrous}},
                               err);
}

void VehicleSelection::onStart() { activateSelectedVehicle(index); }

void VehicleSelection::activateSelectedVehicle(int val) {
  if (!vehicleContainer) return;
  // Sets every child, so the previous vehicle is switched off in the same pass; a val that matches
  // no child hides them all.
  for (int i = 0; i < vehicleContainer->childCount(); ++i) vehicleContainer->child(i)->setActive(i == val);
}

// Each bar closes the share of its gap that the frame's time is of a second.
void VehicleSelection::onFrame() {
  // index follows the container's children, so a vehicle without a record leaves the bars as they
  // are.
  if (index < 0 || index >= static_cast<int>(car_specs.size())) return;
  const carSpecs& s = car_specs[static_cast<size_t>(index)];
  const float values[5] = {s.acceleration, s.power, s.suspension, s.braking, s.nitrous};
  float t = clamp01(frameClock().frameDuration);
  for (size_t k = 0; k < 5 && k < filler_sliders.size(); ++k)
    if (Image* bar = filler_sliders[k].get()) bar->setFillAmount(lerp(bar->fillAmount(), values[k] / 100, t));
}

void VehicleSelection::Right() {
  // With three vehicles, index 2 steps to 3, which is past 2, and wraps to 0.
  index = index + 1 > lastChild() ? 0 : index + 1;
  activateSelectedVehicle(index);
}

void VehicleSelection::Left() {
  index = index - 1 < 0 ? lastChild() : index - 1;
  activateSelectedVehicle(index);
}

}  // namespace ih
