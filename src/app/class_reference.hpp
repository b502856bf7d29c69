// The class reference behind `ironhaul --classes`: every class a scene file
// may name, with its fields (name, type, default) and the methods a binding
// may call, as Markdown. docs/scene-classes.md is this output.
#pragma once

#include <cstdio>
#include <string>

namespace ih::app {

// The registered classes (register them first), sorted by name.
std::string classReference();

}  // namespace ih::app
