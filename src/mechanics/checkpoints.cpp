/*
 * Runs two kinds of checkpoint chain, the free-ride bonus and the pointers that lead the player to
 * a goal. In the free-ride chain a CheckpointFree asks the CheckpointManager above it for the next
 * one when the player enters. In the guided chain CheckpointController listens to one Checkpoint
 * at a time and moves on when that one reports an entry, retargeting its arrow as it goes.
 * VehicleMarker floats over the active vehicle and points at an arrow's target or, failing that,
 * at a tagged goal in the level.
 */
#include "mechanics/checkpoints.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "level/finish_trigger.hpp"
#include "level/game_manager.hpp"
#include "mechanics/zone_rules.hpp"
#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/shown.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/render/components.hpp"
#include "platform/render/mesh_gen.hpp"
#include "platform/vehicle/vehicle_controller.hpp"
#include "state/saved_keys.hpp"

namespace ih {

// ---- Free ride vehicle status ----------------------------------------------------

void GameControllerFree::onStart() {
  // Read once at the start; onFrame() goes by this copy of the mode, not by the saved key.
  CurrentLevel = readInt(keys::LevelNumber);
  CurrentLevelFree = readInt(keys::LevelNumberFree);
  CurrentMode = readInt(keys::Modes);
}

void GameControllerFree::onFrame() {
  gameManager* gm = gameManager::instance.get();
  if (gm && CurrentMode == kFreeRide && gm->gameTime >= 110) gm->gameTime = 60;
}

void GameControllerFree::onTriggerEnter(Collider& other) {
  runZoneActions(kFreeRideZones.enter, other.object(), [this](ZoneAction a) {
    if (a == ZoneAction::Bonus) start(bonusCoins());
  });
}

void GameControllerFree::onTriggerExit(Collider& other) { runZoneActions(kFreeRideZones.exit, other.object()); }

void GameControllerFree::onCollisionBegin(Collision& hit) { reportObstacle(*hit.object, isDamage); }

Sequence GameControllerFree::bonusCoins() {
  if (gameManager* gm = gameManager::instance.get()) gm->gameTime += 15;
  show(bonus);
  co_await wait(1);
  hide(bonus);
}

// ---- Free ride chain ---------------------------------------------------------------

void CheckpointManager::onStart() { start(startSequence()); }

// Hides every checkpoint before showing the first, so the chain starts with at most one active
// whatever the scene had switched on.
Sequence CheckpointManager::startSequence() {
  for (auto& c : checkpoints)
    if (c) c->setActive(false);
  if (!checkpoints.empty() && checkpoints[0]) checkpoints[0]->setActive(true);
  debugLog(joinNumber("total checkpoints ", static_cast<int>(checkpoints.size())) +
           joinNumber("current ", currentCheckpoint));
  // This co_await is what makes the function a coroutine; without one it would be a plain function
  // that returns no Sequence.
  co_await endOfFrame();
}

// With three checkpoints, successive calls move the index to 1, 2 and 3; at 3 all stay hidden and
// the chain is over. A null entry shows nothing either.
void CheckpointManager::NextCheckpoint() {
  currentCheckpoint += 1;
  for (auto& c : checkpoints)
    if (c) c->setActive(false);
  if (currentCheckpoint < static_cast<int>(checkpoints.size()) && checkpoints[currentCheckpoint])
    checkpoints[currentCheckpoint]->setActive(true);
}

void CheckpointFree::onCreate() { man = object().getInParent<CheckpointManager>(true); }

void CheckpointFree::onStart() {
  trans = &transform();
  sizeTemp = transform().localScale().y;
}

void CheckpointFree::onTriggerEnter(Collider& other) {
  // The vehicle's colliders sit on untagged children of its tagged body.
  if (!isPlayer(other)) return;
  debugLog("Triggered");
  if (man) man->NextCheckpoint();
  // NextCheckpoint() already hides the listed checkpoints; this also covers one that has no
  // manager or is not in its list.
  object().setActive(false);
}

// ---- Guided chain -------------------------------------------------------------------

int Checkpoint::listen(std::function<void()> fn) {
  int id = nextId_++;
  CheckpointActivated_.emplace_back(id, std::move(fn));
  return id;
}

void Checkpoint::unlisten(int id) {
  auto& l = CheckpointActivated_;
  l.erase(std::remove_if(l.begin(), l.end(), [id](auto& p) { return p.first == id; }), l.end());
}

void Checkpoint::onTriggerEnter(Collider&) {
  debugLog("Activate");
  auto listeners = CheckpointActivated_;  // a listener may stop listening
  // Because the copy is run, a listener dropped during this round is still called in it, and one
  // added waits for the next entry.
  for (auto& [id, fn] : listeners) fn();
}

void CheckpointController::onStart() {
  if (CheckpointsList.empty()) return;
  for (auto& c : CheckpointsList)
    if (c) c->object().setActive(false);
  CheckpointId = 0;
  if (CheckpointsList[0]) SetCurrentCheckpoint(*CheckpointsList[0]);
}

// The old checkpoint must be released before listening_ is overwritten, since that field holds the
// only id by which to unlisten. Passing the current checkpoint again also works: it is hidden,
// then listened to and shown anew.
void CheckpointController::SetCurrentCheckpoint(Checkpoint& checkpoint) {
  if (CurrentCheckpoint) {
    CurrentCheckpoint->object().setActive(false);
    CurrentCheckpoint->unlisten(listening_);
  }
  CurrentCheckpoint = &checkpoint;
  // The checkpoint may outlive the controller, so the callback holds a Ref and tests it instead of
  // capturing a bare this.
  listening_ = checkpoint.listen([self = Ref<CheckpointController>(this)] {
    if (self) self->CheckpointActivated();
  });
  if (Arrow) Arrow->Target = &checkpoint.object();
  checkpoint.object().setActive(true);
}

// Runs from inside Checkpoint::onTriggerEnter() and changes that checkpoint's listener list on the
// way. Past the last entry, or at a null one, the chain ends and the arrow is hidden.
void CheckpointController::CheckpointActivated() {
  CheckpointId += 1;
  if (CheckpointId < static_cast<int>(CheckpointsList.size()) && CheckpointsList[CheckpointId]) {
    SetCurrentCheckpoint(*CheckpointsList[CheckpointId]);
  } else {
    if (CurrentCheckpoint) {
      CurrentCheckpoint->object().setActive(false);
      CurrentCheckpoint->unlisten(listening_);
    }
    if (Arrow) Arrow->object().setActive(false);
  }
}

void LookAtTargetController::onLateFrame() {
  if (!Target) return;
  Vec3 dir = Target->transform().position() - transform().position();
  Quat look = Quat::lookRotation(dir, Vec3::up());
  // The turn covers a share of the remaining angle each frame: damping 5 at 0.02 s gives a tenth.
  // The clamp stops a long frame from overshooting.
  if (smooth)
    transform().setRotation(Quat::slerp(transform().rotation(), look, clamp01(frameClock().frameDuration * damping)));
  else
    transform().lookAt(Target->transform().position(), Vec3::up());
}

void CarArrow::onStart() { Target = runtime().find("Parking_B"); }

void CarArrow::onFrame() {
  if (Target) transform().lookAt(Target->transform().position(), Vec3::up());
}

namespace {
// Depth first, the object itself before its children. An inactive object rules out its whole
// branch.
SceneObject* firstActiveTagged(SceneObject& o, const std::string& tag) {
  if (!o.activeInHierarchy()) return nullptr;
  if (o.compareTag(tag)) return &o;
  for (const auto& c : o.children())
    if (SceneObject* found = firstActiveTagged(*c, tag)) return found;
  return nullptr;
}
}  // namespace

SceneObject* VehicleMarker::pointedAt() {
  if (arrow && arrow->Target && arrow->Target->activeInHierarchy()) return arrow->Target.get();
  if (!levels || goalTag.empty()) return nullptr;
  // The goal is looked up again when the level changes what is shown, at
  // most every half second of frames: a level is a few hundred objects.
  if (goal_ && goal_->activeInHierarchy()) return goal_.get();
  // After a search sets 30, the next 30 calls that get this far return nothing and the 31st
  // searches again.
  if (lookAgainIn_-- > 0) return nullptr;
  lookAgainIn_ = 30;
  goal_ = firstActiveTagged(*levels, goalTag);
  return goal_.get();
}

namespace {
// Half the extent of a renderer's shape along each of its own axes.
Vec3 halfExtent(const MeshRenderer& r) {
  if (const auto& m = r.customMesh()) {
    // Bounds may be off-centre, so the larger distance from the origin is taken on each axis: y
    // from -0.2 to 1.4 gives 1.4.
    Vec3 lo = m->boundsMin, hi = m->boundsMax;
    return {std::max(std::abs(lo.x), std::abs(hi.x)), std::max(std::abs(lo.y), std::abs(hi.y)),
            std::max(std::abs(lo.z), std::abs(hi.z))};
  }
  Vec3 s = r.size * 0.5f;
  switch (r.shape) {
    case MeshShape::Cylinder:
    case MeshShape::Capsule: return {s.x, s.y, s.x};
    case MeshShape::Sphere: return {s.x, s.x, s.x};
    case MeshShape::Plane: return {s.x, 0, s.z};
    default: return s;
  }
}
}  // namespace

float VehicleMarker::heightAbove(VehicleController& v) {
  // Measured in the vehicle's own frame, so a tilted or bouncing vehicle
  // keeps the same figure; again every half second of frames, for parts a
  // level adds to or takes from the vehicle.
  if (measured_.get() != &v || measureAgainIn_-- <= 0) {
    measured_ = &v;
    measureAgainIn_ = 30;
    // Starting from 0 keeps the figure from falling below the vehicle's own origin.
    top_ = 0;
    std::vector<MeshRenderer*> parts;
    v.object().getAllInChildren<MeshRenderer>(parts);
    Transform& frame = v.transform();
    for (MeshRenderer* r : parts) {
      Transform& t = r->transform();
      Vec3 h = halfExtent(*r);
      // The three low bits of corner choose the signs: 5 is binary 101, giving +x, -y, +z. All
      // eight are tried because on a rotated part any of them can be the highest.
      for (int corner = 0; corner < 8; ++corner) {
        Vec3 local{corner & 1 ? h.x : -h.x, corner & 2 ? h.y : -h.y, corner & 4 ? h.z : -h.z};
        top_ = std::max(top_, frame.inverseTransformPoint(t.transformPoint(local)).y);
      }
    }
  }
  // height is the minimum: with height 3 and clearance 0.5, a top of 2 gives 3 and a top of 2.8
  // gives 3.3.
  return std::max(height, top_ + clearance);
}

void VehicleMarker::onFrame() {
  VehicleController* v = VehicleController::activePlayerVehicle();
  if (v) transform().setPosition(v->transform().position() + Vec3::up() * heightAbove(*v));
  SceneObject* target = v ? pointedAt() : nullptr;
  bool pointing = target != nullptr;
  if (pointing) {
    // Over the spot the arrow would point straight down into the vehicle;
    // there the bay's lines and the countdown say all it could.
    Vec3 d = target->transform().position() - v->transform().position();
    // Compares squared ground distances, ignoring height. With arrivedWithin 6, an offset of 3 and
    // 4 gives 25 against 36, so the shape is hidden.
    pointing = d.x * d.x + d.z * d.z > arrivedWithin * arrivedWithin;
    if (!arrow || target != arrow->Target.get()) transform().lookAt(target->transform().position(), Vec3::up());
  }
  if (shape && shape->activeSelf() != pointing) shape->setActive(pointing);
}

}  // namespace ih
