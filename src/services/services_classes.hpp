// Scene-file classes of the services folder: VarnelController, InitializeQuillo.
#pragma once

namespace ih {
class ClassRegistry;
void registerServicesClasses(ClassRegistry& registry);
}  // namespace ih
