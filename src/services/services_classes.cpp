/*
 * Adds the behaviours of this folder to the registry it is given, so scene files can name them.
 */
#include "services/services_classes.hpp"

#include "platform/data/class_description.hpp"
#include "services/custom_analytics.hpp"
#include "services/varnel_controller.hpp"

namespace ih {

void registerServicesClasses(ClassRegistry& registry) {
  registry.add<VarnelController>();
  registry.add<InitializeQuillo>();
}

}  // namespace ih
