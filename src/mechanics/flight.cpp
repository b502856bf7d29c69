#include "mechanics/flight.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "level/game_manager.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/vehicle/autopilot.hpp"
#include "platform/vehicle/vehicle_controls.hpp"

namespace ih {
namespace {

constexpr float kPi = 3.14159265f;
float degrees(float rad) { return rad * 180.0f / kPi; }
float wrap180(float a) {
  while (a > 180) a -= 360;
  while (a < -180) a += 360;
  return a;
}
float headingOf(Vec3 v) { return degrees(std::atan2(v.x, v.z)); }

}  // namespace

// FlightPad ------------------------------------------------------------------

void FlightPad::onStart() {
  shown_ = !wanted();  // the first late step sets the real state
}

bool FlightPad::wanted() const {
  // Shown while the level shows its driving controls and is being played
  // (not under the pause panel); outside a level, always.
  gameManager* gm = gameManager::instance.get();
  if (!gm) return true;
  return gm->Drv_Ui && gm->Drv_Ui->activeInHierarchy() && VehicleControls::drivingLive(runtime());
}

void FlightPad::hold(PressedKeyCode code, bool on) {
  if (auto* h = helicopter.get())
    if (auto* panel = h->ControlPanel.get()) panel->holdCode(code, on);
}

void FlightPad::letGo() {
  if (auto* h = helicopter.get()) {
    h->MyUpPointerUp();
    h->MyDownPointerUp();
    h->MyForwardPointerUp();
    h->MyBackPointerUp();
    h->MyLeftPointerUp();
    h->MyRightPointerUp();
    if (auto* panel = h->ControlPanel.get()) panel->releaseCodes();
  }
}

void FlightPad::SwitchCamera() {
  if (auto* c = cameras.get()) c->changeCam();
}

void FlightPad::onFrame() {
  if (cameraKey != Key::None && input().pressed(cameraKey) && VehicleControls::drivingLive(runtime())) SwitchCamera();
}

void FlightPad::onLateFrame() {
  const bool want = wanted();
  if (want == shown_) return;
  shown_ = want;
  // Buttons that go away while held would never see their pointer-up.
  if (!want) letGo();
  if (SceneObject* p = pad.get()) p->setActive(want);
}

void FlightPad::onHide() { letGo(); }

// HeliAutopilot ----------------------------------------------------------------

void HeliAutopilot::press(const Buttons& b) {
  MobileHelicopterController* h = helicopter.get();
  if (!h || b == held_) return;
  auto set = [](bool was, bool now, auto&& down, auto&& up) {
    if (was == now) return;
    if (now) down(); else up();
  };
  set(held_.up, b.up, [h] { h->MyUpPointerDown(); }, [h] { h->MyUpPointerUp(); });
  set(held_.down, b.down, [h] { h->MyDownPointerDown(); }, [h] { h->MyDownPointerUp(); });
  set(held_.forward, b.forward, [h] { h->MyForwardPointerDown(); }, [h] { h->MyForwardPointerUp(); });
  set(held_.back, b.back, [h] { h->MyBackPointerDown(); }, [h] { h->MyBackPointerUp(); });
  set(held_.left, b.left, [h] { h->MyLeftPointerDown(); }, [h] { h->MyLeftPointerUp(); });
  set(held_.right, b.right, [h] { h->MyRightPointerDown(); }, [h] { h->MyRightPointerUp(); });
  held_ = b;
}

void HeliAutopilot::onHide() { press({}); }

void HeliAutopilot::onFrame() {
  MobileHelicopterController* h = helicopter.get();
  RigidBody* body = h ? h->HelicopterModel.get() : nullptr;
  SceneObject* r = route.get();
  // It flies only while switched on and the level is being played.
  if (!h || !body || !r || r->childCount() == 0 || !Autopilot::enabledGlobally(runtime()) ||
      !VehicleControls::drivingLive(runtime())) {
    press({});
    return;
  }
  std::vector<Transform*> marks;
  for (auto& c : r->children()) marks.push_back(&c->transform());
  const int last = static_cast<int>(marks.size()) - 1;
  const Vec3 pos = body->transform().position();
  const Vec3 vel = body->velocity();

  // Through the next ring: on past its plane, close enough to its centre.
  if (next_ < last) {
    const Vec3 c = marks[next_]->position();
    const Vec3 n = marks[next_]->forward();
    const float along = dot(pos - c, n);
    const float off = length(pos - c - n * along);
    if (along > 0 && !missed_) {
      // Past the plane: through the ring, or beside it and round again.
      if (off < ringRadius)
        ++next_;
      else
        missed_ = true;
    }
    if (missed_ && along < -12) missed_ = false;
  }

  // Where to head: onto the ring's axis a little before it, or round again
  // to well before it after a miss; the last point itself.
  Vec3 aim = marks[std::min(next_, last)]->position();
  const float targetHeight = aim.y;
  if (next_ < last) {
    const Vec3 n = marks[next_]->forward();
    const float along = dot(pos - aim, n);
    aim = missed_ ? aim - n * 20.0f : aim - n * std::clamp(-along * 0.45f, 0.0f, 14.0f);
  }
  Vec3 flat = aim - pos;
  flat.y = 0;
  const float dist = length(flat);
  if (next_ >= last && dist < arriveRadius && std::fabs(pos.y - targetHeight) < arriveRadius) arrived_ = true;

  Buttons b;
  // Height: the engine force that gives the climb it wants, up or down
  // toward it. The down button does nothing below 8 but hold the other
  // buttons, so it is never pressed there.
  const float g = PhysicsWorld::of(runtime()) ? -PhysicsWorld::of(runtime())->gravity().y : 9.81f;
  const float climb = std::clamp((targetHeight - pos.y) * 0.6f, -climbRate, climbRate);
  const float accel = std::clamp((climb - vel.y) * 1.5f, -4.0f, 4.0f);
  const float share = std::max(0.05f, 1 - std::clamp(pos.y / std::max(1.0f, h->EffectiveHeight), 0.0f, 1.0f));
  const Vec3 up = body->transform().up();
  const Vec3 fwd = body->transform().forward();
  const float thrustUp = std::max(0.0f, h->ForwardForce * h->hMove.y) * fwd.y;
  const float want = (g + accel - thrustUp) / (share * std::max(0.5f, up.y));
  if (h->EngineForce() < want - 0.15f) b.up = true;
  if (h->EngineForce() > want + 0.15f && h->EngineForce() >= 8.12f) b.down = true;

  if (!h->IsOnGround) {
    // Heading: sideways input toward the aim, more the further it is off.
    const float err = dist > 0.5f ? wrap180(headingOf(flat) - headingOf(fwd)) : 0.0f;
    const float side = std::clamp(err / 35.0f, -1.0f, 1.0f);
    if (h->hMove.x < side - 0.15f) b.right = true;
    if (h->hMove.x > side + 0.15f) b.left = true;
    // On, less in a turn, not while still well below or above the ring,
    // slower into the last point.
    Vec3 flatVel = vel;
    flatVel.y = 0;
    float on = cruise * std::clamp(1 - std::fabs(err) / 50.0f, 0.0f, 1.0f);
    if (std::fabs(targetHeight - pos.y) > 4 && dist < 3 * std::fabs(targetHeight - pos.y)) on *= 0.3f;
    if (next_ >= last) on = std::min(on, 0.02f * dist);
    if (length(flatVel) > topSpeed) on = 0;
    if (h->hMove.y < on - 0.05f) b.forward = true;
    // Too fast into the last point: pitch back.
    if (next_ >= last && dot(flatVel, flat) > 0 && length(flatVel) > 1.5f + 0.4f * dist && h->hMove.y > -0.3f)
      b.back = true;
  }
  if (b.down) b.forward = b.back = b.left = b.right = false;
  press(b);
}

}  // namespace ih
