#include "platform/vehicle/autopilot.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/runtime.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/vehicle/boat_controller.hpp"

namespace ih {

namespace {
// The run's class-wide switch.
struct AutopilotSwitch {
  bool on = false;
};

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

// Turn in degrees between two legs, seen from above.
float bendAngle(Vec3 a, Vec3 b, Vec3 c) {
  Vec3 u = normalize(flat(b - a)), w = normalize(flat(c - b));
  return std::acos(clamp(dot(u, w), -1.0f, 1.0f)) * kRad2Deg;
}
}  // namespace

// Speed for the bend at `b`: the bend is taken as an arc over the shorter
// leg (at most the look-ahead, which is where the wheel starts to turn),
// driven with `cornerGrip` of sideways pull.
float Autopilot::bendSpeed(Vec3 a, Vec3 b, Vec3 c, float cruise, float corner) const {
  float theta = bendAngle(a, b, c) * kDeg2Rad;
  if (theta < 1e-3f) return cruise;
  float legs = std::min({length(flat(b - a)), length(flat(c - b)), reach_});
  float radius = legs / theta;
  return clamp(std::sqrt(cornerGrip * radius), corner, cruise);
}

void Autopilot::setEnabledGlobally(Runtime& rt, bool on) { rt.perRun<AutopilotSwitch>().on = on; }
bool Autopilot::enabledGlobally(const Runtime& rt) { return rt.perRun<AutopilotSwitch>().on; }
void Autopilot::setEnabledGlobally(bool on) {
  if (Runtime::hasCurrent()) setEnabledGlobally(Runtime::current(), on);
}
bool Autopilot::enabledGlobally() { return Runtime::hasCurrent() && enabledGlobally(Runtime::current()); }

std::vector<SceneObject*> Autopilot::markerObjects() const {
  std::vector<SceneObject*> out;
  if (SceneObject* r = route.get()) {
    for (auto& c : r->children()) out.push_back(c.get());
  } else {
    for (auto& m : markers)
      if (SceneObject* o = m.get()) out.push_back(o);
  }
  return out;
}

std::vector<Vec3> Autopilot::points() const {
  std::vector<Vec3> pts;
  if (SceneObject* o = road.get()) {
    auto* source = o->get<RouteSource>();
    return source ? source->routePoints() : pts;
  }
  for (SceneObject* o : markerObjects()) pts.push_back(o->transform().position());
  return pts;
}

std::vector<bool> Autopilot::reverseLegs() const {
  std::vector<bool> rev;
  if (road.get()) return rev;  // a road is driven forwards
  for (SceneObject* o : markerObjects()) {
    const RouteMarker* m = o->get<RouteMarker>();
    rev.push_back(m && m->reverse);
  }
  return rev;
}

bool Autopilot::stopAt(const std::vector<bool>& rev, int k) const {
  const int last = static_cast<int>(rev.size()) - 1;
  return k >= last || rev[k] != rev[k + 1];
}

VehicleController* Autopilot::drivenVehicle() const {
  if (VehicleController* v = vehicle.get()) return v;
  return VehicleController::activePlayerVehicle();
}

void Autopilot::onPhysicsStep() {
  VehicleController* v = drivenVehicle();
  if (claimed_ && claimed_.get() != v) {
    claimed_->setDriver(nullptr, nullptr);
    claimed_.reset();
  }
  if (v && !claimed_) {
    v->setDriver(this, this);
    claimed_ = v;
  }
}

void Autopilot::onHide() {
  if (claimed_) claimed_->setDriver(nullptr, nullptr);
  claimed_.reset();
}

Vec3 Autopilot::steerPoint(const std::vector<Vec3>& pts, Vec3 pos) const {
  // From the nearest point of the current leg, walk `lookAhead` metres on.
  Vec3 from = next_ > 0 ? pts[next_ - 1] : pos;
  Vec3 to = pts[next_];
  Vec3 leg = flat(to - from);
  float len = length(leg);
  float t = len > 1e-3f ? clamp01(dot(flat(pos - from), leg) / (len * len)) : 1.0f;
  Vec3 at = lerp(from, to, t);
  float left = reach_;
  for (int i = next_; i < static_cast<int>(pts.size()); ++i) {
    float d = length(flat(pts[i] - at));
    if (d >= left) return at + (pts[i] - at) * (left / d);
    left -= d;
    at = pts[i];
    // Beyond a change of direction the route runs back: aim at the turning point itself.
    if (stopAt(rev_, i)) return pts[i];
  }
  return pts.back();
}

float Autopilot::targetSpeed(const std::vector<Vec3>& pts, Vec3 pos) const {
  float cruise = cruiseKmh / 3.6f, corner = cornerKmh / 3.6f;
  if (rev_[next_]) cruise = std::min(cruise, reverseKmh / 3.6f);
  corner = std::min(corner, cruise);
  float best = cruise;
  float along = length(flat(pts[next_] - pos));
  for (int k = next_; k < static_cast<int>(pts.size()); ++k) {
    if (k > next_) along += length(flat(pts[k] - pts[k - 1]));
    float allowed;
    if (stopAt(rev_, k))
      allowed = 0;  // the end, or a change of direction
    else if (k > 0)
      allowed = bendSpeed(pts[k - 1], pts[k], pts[k + 1], cruise, corner);
    else
      continue;
    // Slowing at brakeDecel from here reaches `allowed` by that marker.
    best = std::min(best, std::sqrt(allowed * allowed + 2 * decel_ * std::max(0.0f, along - 1.0f)));
  }
  return best;
}

bool Autopilot::drive(VehicleController& v, DriveInput& out) {
  if (!enabledGlobally(object().runtime()) || !isActiveAndEnabled()) return false;
  std::vector<Vec3> pts = points();
  if (pts.empty()) return false;
  // A ship carries its way and keeps swinging after the rudder is put over:
  // it steers for a point a hull and a half ahead at least, plans its
  // slowing with what going astern gives, and stops without a handbrake.
  const auto* boat = dynamic_cast<const BoatController*>(&v);
  reach_ = boat ? std::max(lookAhead, boat->hullLength * 1.5f) : lookAhead;
  decel_ = brakeDecel;
  if (boat)
    if (RigidBody* b = v.body(); b && b->mass > 0) decel_ = std::min(brakeDecel, 0.4f * boat->maxEngineForce / b->mass);
  rev_ = reverseLegs();
  rev_.resize(pts.size(), false);
  Transform& t = v.transform();
  Vec3 pos = t.position();
  if (road.get() && !joined_) {
    // A road usually runs on behind the start: join it at the nearest point ahead.
    joined_ = true;
    int nearest = 0;
    for (int i = 1; i < static_cast<int>(pts.size()); ++i)
      if (length(flat(pts[i] - pos)) < length(flat(pts[nearest] - pos))) nearest = i;
    while (nearest < static_cast<int>(pts.size()) - 1 && dot(flat(pts[nearest] - pos), flat(t.forward())) < 0)
      ++nearest;
    next_ = nearest;
  }
  next_ = std::clamp(next_, 0, static_cast<int>(pts.size()) - 1);
  const float signedSpeed = v.forwardSpeed();
  // Move on past markers reached, or passed (beyond the line through them).
  // A turning point is left only once the vehicle has all but stopped on it.
  while (next_ < static_cast<int>(pts.size()) - 1) {
    Vec3 from = next_ > 0 ? pts[next_ - 1] : pos;
    Vec3 dir = flat(pts[next_] - from);
    float dist = length(flat(pts[next_] - pos));
    bool passed = next_ > 0 && dot(flat(pos - pts[next_]), dir) > 0;
    bool reached = stopAt(rev_, next_)
                       ? (dist < stopRadius || passed) && std::abs(signedSpeed) < 0.5f
                       : dist < std::max(stopRadius, reach_ * 0.5f) || passed;
    if (!reached) break;
    ++next_;
  }
  const bool backing = rev_[next_];

  // Speeds below are along the way the vehicle is meant to go.
  float speed = backing ? -signedSpeed : signedSpeed;
  bool last = next_ == static_cast<int>(pts.size()) - 1;
  float toEnd = length(flat(pts.back() - pos));
  if (last && (toEnd < stopRadius * 0.5f || (toEnd < stopRadius && std::abs(speed) < 1.0f))) {
    // There: stop and hold.
    out = {};
    if (boat) {
      // Hold station on the engine: astern while making way, ahead while
      // drifting back.
      if (speed > 0.3f) out.brake = clamp01(speed);
      else if (speed < -0.3f) out.throttle = clamp01(-speed * 0.5f);
    } else if (signedSpeed > 0.5f) {
      out.brake = 1;
    } else if (signedSpeed < -0.5f) {
      out.throttle = 1;  // brakes while backing up
    } else {
      out.handbrake = true;
    }
    arrived_ = std::abs(speed) < 0.5f;
    return true;
  }
  arrived_ = false;

  Vec3 aim = t.inverseTransformPoint(steerPoint(pts, pos));
  // Backing up, the rear leads: a point behind to the right wants the wheel
  // turned right as well.
  float heading = std::atan2(aim.x, backing ? -aim.z : aim.z) * kRad2Deg;
  if (boat)
    if (RigidBody* b = v.body()) {
      float swing = -b->angularVelocity().y;  // degrees a second to starboard
      heading -= swing * 2.0f;                // check the swing 2 s before it carries her past
    }
  out.steer = clamp(heading / std::max(5.0f, v.maxSteerAngle * 0.6f), -1.0f, 1.0f);

  float want = targetSpeed(pts, pos);
  if (last && toEnd < stopRadius * 2) want = std::min(want, 1.0f);  // creep the last metres
  float err = want - speed;
  // Forward the throttle drives and the brake slows; backing up the brake
  // pedal drives (once stopped) and the throttle slows.
  float& drivePedal = backing ? out.brake : out.throttle;
  float& slowPedal = backing ? out.throttle : out.brake;
  if (speed < -0.3f && !boat) {
    // Still rolling the other way: this pedal brakes that (either gear's
    // drive pedal brakes the other gear's motion) and then takes over.
    drivePedal = 1;
  } else if (err > 0) {
    drivePedal = clamp01(err * 0.6f + 0.1f);
  } else if (err < -0.7f && speed > 0.5f) {
    slowPedal = clamp01(-err * 0.35f);
  }
  return true;
}

}  // namespace ih
