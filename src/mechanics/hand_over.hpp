// Hand-over: the scripted animation of someone boarding the player's vehicle
// (enterInCar, on the one who boards) or leaving it at a drop-off
// (ExitingCar, on the one who leaves). Each only switches on the Animator of
// its own object, which the scene keeps off until then; the clip is scene
// data (see prefabs/props/Soldier).
#pragma once

#include "platform/core/behaviour.hpp"

namespace ih {

class Collider;

class enterInCar : public Behaviour {
 public:
  IH_COMPONENT(enterInCar)

  void onTriggerEnter(Collider& other) override;
  void onTriggerStay(Collider& other) override;
  Sequence Enter();

  template <class D>
  static void describe(D&) {}
};

class ExitingCar : public Behaviour {
 public:
  IH_COMPONENT(ExitingCar)

  void onTriggerEnter(Collider& other) override;

  template <class D>
  static void describe(D&) {}
};

}  // namespace ih
