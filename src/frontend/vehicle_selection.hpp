// VehicleSelection: the showroom. Steps through the vehicles of its container,
// wrapping at both ends, and fills five bars with the shown one's figures.
// It saves nothing.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/core/behaviour.hpp"
#include "platform/ui/widgets.hpp"

namespace ih {

// One showroom vehicle's figures, each on a 0 to 100 scale.
struct carSpecs {
  float acceleration = 0;
  float power = 0;
  float suspension = 0;
  float braking = 0;
  float nitrous = 0;
};

class VehicleSelection : public Behaviour {
 public:
  IH_COMPONENT(VehicleSelection)
  Ref<SceneObject> vehicleContainer;
  int index = 0;
  std::vector<carSpecs> car_specs;
  std::vector<Ref<Image>> filler_sliders;  // acceleration, power, suspension, braking, nitrous

  void onStart() override;
  void onFrame() override;
  void Right();
  void Left();
  void activateSelectedVehicle(int val);

  template <class D>
  static void describe(D& d) {
    d.field("vehicleContainer", &VehicleSelection::vehicleContainer);
    d.field("index", &VehicleSelection::index);
    d.custom("car_specs", &VehicleSelection::readCarSpecs, false,
             "array of {acceleration, power, suspension, braking, nitrous}");
    d.field("filler_sliders", &VehicleSelection::filler_sliders);
    d.method("Right", &VehicleSelection::Right);
    d.method("Left", &VehicleSelection::Left);
  }

  static bool readCarSpecs(VehicleSelection& v, const nlohmann::json& j, ReferenceResolver&, std::string& err);

 private:
  int lastChild() const { return vehicleContainer ? vehicleContainer->childCount() - 1 : -1; }
};

}  // namespace ih
