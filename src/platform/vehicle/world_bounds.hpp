// WorldBounds: the edge of a level, which no vehicle drives past.
//
// Contract:
// - When created, puts four static walls (`wallHeight` high, `wallThickness`
//   thick) round a rectangle of `size` (x, z) centred on its object, as
//   children named "Bound N", "Bound E", "Bound S" and "Bound W". They are
//   plain colliders: they stop a vehicle like any wall and are not drawn
//   (the level's scenery shows the edge).
#pragma once

#include "platform/core/behaviour.hpp"

namespace ih {

class WorldBounds : public Behaviour {
 public:
  IH_COMPONENT(WorldBounds)
  Vec2 size{600, 600};
  float wallHeight = 6;
  float wallThickness = 4;

  template <class D>
  static void describe(D& d) {
    d.field("size", &WorldBounds::size);
    d.field("wallHeight", &WorldBounds::wallHeight);
    d.field("wallThickness", &WorldBounds::wallThickness);
  }

  // True when a point lies inside the bounds (seen from above).
  bool contains(Vec3 p) const;

  void onCreate() override;
};

}  // namespace ih
