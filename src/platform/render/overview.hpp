// The designer's overview in the F1 inspector: a free camera over the level
// (orbit and top-down), the ground point under the pointer, and markers
// dropped there, each copied to the clipboard and the log as the line a
// scene file takes ("position": [x, y, z]).
//
// While the overview camera is on, the game gets no keys or pointer (F1
// aside): they move the view. Its camera is an object kept alive across
// scene loads, so a reload leaves the view where it was.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"

namespace ih {

class Camera;
class Runtime;
class SceneObject;
class Transform;

struct ScreenRay {
  Vec3 origin;
  Vec3 direction;  // unit length
};

// The ray through `pixel` (from the top left) of a `width` × `height` view
// seen by `camera`, as the renderer projects it.
ScreenRay screenRay(const Camera& camera, Vec2 pixel, int width, int height);

// Where `ray` meets the plane y = `groundY` in front of it.
std::optional<Vec3> groundPoint(const ScreenRay& ray, float groundY = 0);

// A point as a scene file writes it: "position": [12.5, 0, -3.25] (two
// decimals at most, no "-0").
std::string positionSnippet(Vec3 p);

// Where the overview camera is: orbiting `target` at `distance`, `yaw`
// degrees about the vertical (0 looks along +Z), `pitch` degrees down.
struct OverviewView {
  Vec3 target{0, 0, 0};
  float yaw = 0;
  float pitch = 60;
  float distance = 80;

  static constexpr float kMinPitch = 10, kMaxPitch = 89.9f;
  static constexpr float kMinDistance = 3, kMaxDistance = 3000;

  void orbit(float yawDegrees, float pitchDegrees);
  // Moves the target along the ground, `right` and `ahead` in metres as the
  // view faces.
  void pan(float right, float ahead);
  // Positive steps come closer.
  void zoom(float steps);
  void topDown() { pitch = kMaxPitch; }
  Vec3 position() const;
  Quat rotation() const;
};

class OverviewTool {
 public:
  // A point the ray meets in the level (a collider), or nothing; the plane
  // y = 0 is used when this gives nothing.
  using GroundPick = std::function<std::optional<Vec3>(Vec3 origin, Vec3 direction)>;

  ~OverviewTool();
  void setGroundPick(GroundPick pick) { pick_ = std::move(pick); }
  // The routes to draw (the autopilots' markers, in order).
  using Routes = std::function<std::vector<std::vector<Vec3>>()>;
  void setRoutes(Routes routes) { routes_ = std::move(routes); }

  bool active() const { return active_; }
  void setActive(Runtime& rt, bool on);
  const OverviewView& view() const { return view_; }
  const std::vector<Vec3>& markers() const { return markers_; }
  // Adds a marker at `p`; its snippet goes to the clipboard and the log.
  std::string dropMarker(Vec3 p);

  // Inside an ImGui frame while the inspector is open: its section of the
  // inspector, the view's keys and pointer, the markers over the picture.
  void draw(Runtime& rt, int width, int height);

 private:
  void follow(Runtime& rt);
  void steer(float dt);
  std::optional<Vec3> pointAt(const ScreenRay& ray) const;
  bool active_ = false;
  OverviewView view_;
  Ref<SceneObject> camera_;
  GroundPick pick_;
  Routes routes_;
  std::vector<Vec3> markers_;
  std::optional<Vec3> underPointer_;
  std::string lastSnippet_;
  bool dragged_ = false;
};

}  // namespace ih
