#pragma once
namespace ih {
class ClassRegistry;
void registerLevelClasses(ClassRegistry& r);
}  // namespace ih
