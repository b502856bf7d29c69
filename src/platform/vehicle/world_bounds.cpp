/*
 * Closes off a rectangle with four box colliders and tells whether a point lies within it, both
 * worked out from the same size.
 */
#include "platform/vehicle/world_bounds.hpp"

#include <cmath>

#include "platform/core/runtime.hpp"
#include "platform/physics/collider.hpp"

namespace ih {

bool WorldBounds::contains(Vec3 p) const {
  Vec3 c = transform().position();
  return std::fabs(p.x - c.x) <= size.x / 2 && std::fabs(p.z - c.z) <= size.y / 2;
}

void WorldBounds::onCreate() {
  if (object().child("Bound N")) return;  // made once, also when the object is copied
  struct Wall {
    const char* name;
    Vec3 at, extent;
  };
  float hx = size.x / 2, hz = size.y / 2, t = wallThickness, h = wallHeight;
  // The N and S walls run 2 * t longer to fill the corners: at size 600 and thickness 4 they are
  // 608 long and centred 302 from the middle, so their inner faces sit at 300.
  const Wall walls[] = {
      {"Bound N", {0, h / 2, hz + t / 2}, {size.x + 2 * t, h, t}},
      {"Bound S", {0, h / 2, -hz - t / 2}, {size.x + 2 * t, h, t}},
      {"Bound E", {hx + t / 2, h / 2, 0}, {t, h, size.y}},
      {"Bound W", {-hx - t / 2, h / 2, 0}, {t, h, size.y}},
  };
  for (const Wall& w : walls) {
    SceneObject& o = object().runtime().create(w.name, &object());
    o.transform().setLocalPosition(w.at);
    o.add<BoxCollider>().size = w.extent;
  }
}

}  // namespace ih
