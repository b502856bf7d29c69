// A trigger volume the player's vehicle must stay in for `StayTime` seconds.
#pragma once

#include "level/game_manager.hpp"
#include "platform/core/behaviour.hpp"

namespace ih {

class FinishTrigger : public Behaviour {
 public:
  IH_COMPONENT(FinishTrigger)
  Ref<gameManager> manager;
  float StayTime = 0;

  void onStart() override;
  void onTriggerStay(Collider& other) override;
  void onTriggerExit(Collider& other) override;

  template <class D>
  static void describe(D& d) {
    d.field("StayTime", &FinishTrigger::StayTime);
  }

 private:
  bool asked_ = false;  // completion is asked for once
};

// True when the collider belongs to the player's vehicle (its own object or
// its body's object is tagged "Player").
bool isPlayer(const Collider& c);

}  // namespace ih
