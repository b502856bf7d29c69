/*
 * Declares the mechanics registration call; a forward declaration suffices for the reference.
 */
#pragma once
namespace ih {
class ClassRegistry;
void registerMechanicsClasses(ClassRegistry& r);
}  // namespace ih
