// Scene-file classes of the front end.
#pragma once

namespace ih {
class ClassRegistry;
void registerFrontendClasses(ClassRegistry& registry);
}  // namespace ih
