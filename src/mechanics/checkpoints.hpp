// Checkpoint runs: the Free ride vehicle status, the Free ride chain, the
// guided chain with its direction arrow, and the parking arrow.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/behaviour.hpp"

namespace ih {

class VehicleController;

class GameControllerFree : public Behaviour {
 public:
  IH_COMPONENT(GameControllerFree)
  Ref<SceneObject> bonus;
  int CurrentLevel = 0;
  int CurrentMode = 0;
  int CurrentLevelFree = 0;
  bool isDamage = false;

  void onStart() override;
  void onFrame() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;
  void onCollisionBegin(Collision& hit) override;
  Sequence bonusCoins();

  template <class D>
  static void describe(D& d) {
    d.field("bonus", &GameControllerFree::bonus);
  }
};

class CheckpointManager : public Behaviour {
 public:
  IH_COMPONENT(CheckpointManager)
  int currentCheckpoint = 0;
  std::vector<Ref<SceneObject>> checkpoints;

  void onStart() override;
  void NextCheckpoint();

  template <class D>
  static void describe(D& d) {
    d.field("checkpoints", &CheckpointManager::checkpoints);
    d.method("NextCheckpoint", &CheckpointManager::NextCheckpoint);
  }

 private:
  Sequence startSequence();
};

class CheckpointFree : public Behaviour {
 public:
  IH_COMPONENT(CheckpointFree)
  Ref<CheckpointManager> man;
  Transform* trans = nullptr;
  float sizeTemp = 0;

  void onCreate() override;
  void onStart() override;
  void onTriggerEnter(Collider& other) override;
};

class Checkpoint : public Behaviour {
 public:
  IH_COMPONENT(Checkpoint)
  // Raised when anything enters the trigger; listeners come and go.
  int listen(std::function<void()> fn);
  void unlisten(int id);
  void onTriggerEnter(Collider& other) override;

 private:
  std::vector<std::pair<int, std::function<void()>>> CheckpointActivated_;
  int nextId_ = 1;
};

class LookAtTargetController : public Behaviour {
 public:
  IH_COMPONENT(LookAtTargetController)
  Ref<SceneObject> Target;  // faced through its transform
  bool smooth = true;
  float damping = 6;

  void onLateFrame() override;

  template <class D>
  static void describe(D& d) {
    d.field("Target", &LookAtTargetController::Target);
    d.field("smooth", &LookAtTargetController::smooth);
    d.field("damping", &LookAtTargetController::damping);
  }
};

class CheckpointController : public Behaviour {
 public:
  IH_COMPONENT(CheckpointController)
  std::vector<Ref<Checkpoint>> CheckpointsList;
  Ref<LookAtTargetController> Arrow;
  Ref<Checkpoint> CurrentCheckpoint;
  int CheckpointId = 0;

  void onStart() override;
  void SetCurrentCheckpoint(Checkpoint& checkpoint);
  void CheckpointActivated();

  template <class D>
  static void describe(D& d) {
    d.field("CheckpointsList", &CheckpointController::CheckpointsList);
    d.field("Arrow", &CheckpointController::Arrow);
  }

 private:
  int listening_ = 0;
};

class CarArrow : public Behaviour {
 public:
  IH_COMPONENT(CarArrow)
  Ref<SceneObject> Target;  // pointed at through its transform
  void onStart() override;
  void onFrame() override;
};

// VehicleMarker: carries its object `height` metres above whichever vehicle
// the player drives (a hand-over changes it), and at least `clearance` metres
// above the top of that vehicle's own meshes (a ship's bridge and deck stand
// far higher than a truck's cab), so one scene-wide arrow serves
// every level of a gameplay scene. `shape` shows only while `arrow` has a
// target to point at: a level without a "Parking_B" shows no arrow rather
// than one pointing nowhere, and within `arrivedWithin` metres of the
// target (level distance) it hides as the vehicle has arrived. Placed before the CarArrow on its object, so the
// arrow turns from where it stands this frame.
//
// Where the arrow has no "Parking_B" to point at, it points at the shown
// level's goal instead: the first active object under `levels` tagged
// `goalTag` (the finish), so every level has a direction to follow. The
// arrow's own target is left as it is.
class VehicleMarker : public Behaviour {
 public:
  IH_COMPONENT(VehicleMarker)
  Ref<CarArrow> arrow;
  Ref<SceneObject> shape;
  Ref<SceneObject> levels;
  std::string goalTag = "Finish";
  float height = 5.2f;
  float clearance = 1.5f;
  float arrivedWithin = 6.0f;

  void onFrame() override;
  // Metres above the vehicle's origin the marker rides at for `v`.
  float heightAbove(VehicleController& v);
  // What the arrow points at this frame: its own target, else the level's goal.
  SceneObject* pointedAt();

  template <class D>
  static void describe(D& d) {
    d.field("arrow", &VehicleMarker::arrow);
    d.field("shape", &VehicleMarker::shape);
    d.field("levels", &VehicleMarker::levels);
    d.field("goalTag", &VehicleMarker::goalTag);
    d.field("height", &VehicleMarker::height);
    d.field("clearance", &VehicleMarker::clearance);
    d.field("arrivedWithin", &VehicleMarker::arrivedWithin);
  }

 private:
  Ref<SceneObject> goal_;
  int lookAgainIn_ = 0;
  Ref<VehicleController> measured_;  // the vehicle `top_` was measured on
  float top_ = 0;
  int measureAgainIn_ = 0;
};

}  // namespace ih
