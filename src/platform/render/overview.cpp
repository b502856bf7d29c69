/*
 * Runs a free camera that circles a target point on the ground, and the markers a designer drops
 * with it. Turning the tool on makes its camera object if there is none and places the view where
 * the game's own camera looks. Each draw then steers the view from keys and pointer, moves the
 * camera to it, and casts a ray through the pointer to find the point below. That point is kept
 * between frames, since the next frame's click or key press drops its marker there. Routes, tagged
 * objects and markers are projected back through the same camera and drawn over the picture.
 */
#include "platform/render/overview.hpp"

#include "platform/sdl/sdl_calls.hpp"
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "platform/render/components.hpp"
#include "platform/render/frame_scene.hpp"

namespace ih {

namespace {

constexpr float kDeg = 3.14159265358979f / 180.0f;

// Two decimals, trailing zeros dropped, never "-0".
std::string coordinate(float v) {
  // Rounds to hundredths first: -0.004 becomes -0, which the next line turns into plain 0. With
  // the zeros dropped, 12.5 goes from 12.50 to 12.5.
  double r = std::round(static_cast<double>(v) * 100.0) / 100.0;
  if (r == 0) r = 0;  // -0 reads as 0
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", r);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  // The point ends the loop above, so zeros to its left survive: 100.00 becomes 100. and then 100.
  if (s.back() == '.') s.pop_back();
  return s;
}

// Where `world` shows on a `width` × `height` view, and whether it is in
// front of the camera at all.
std::optional<ImVec2> onScreen(const Camera& cam, Vec3 world, int width, int height) {
  const Transform& t = cam.object().transform();
  // Measured along the view direction. Without this test a point behind the camera would be
  // mirrored onto the picture by the perspective divide.
  if (dot(world - t.position(), t.rotation() * Vec3::forward()) < cam.nearClip) return std::nullopt;
  Vec3 ndc = transformHomogeneous(cam.projection(static_cast<float>(width) / height) * cam.view(), world);
  // Clip space has y up and the screen has y down. On an 800 by 600 view, (0, 0.5) lands at (400,
  // 150). Points beyond the edges are returned too, so lines can run off the picture.
  return ImVec2((ndc.x * 0.5f + 0.5f) * width, (1 - (ndc.y * 0.5f + 0.5f)) * height);
}

// Visits a parent before its children, and an inactive object hides its whole subtree.
void walk(SceneObject& o, const std::function<void(SceneObject&)>& fn) {
  if (!o.activeSelf()) return;
  fn(o);
  for (auto& c : o.children()) walk(*c, fn);
}

}  // namespace

// Takes the pixel back through the inverse of the camera's matrices at the near and far planes,
// and joins the two points. The ray therefore starts on the near plane, not at the camera.
ScreenRay screenRay(const Camera& camera, Vec2 pixel, int width, int height) {
  // A size of zero would divide by zero in the aspect ratio and the pixel mapping.
  width = std::max(width, 1);
  height = std::max(height, 1);
  Mat4 inv = inverse(camera.projection(static_cast<float>(width) / height) * camera.view());
  float x = 2 * pixel.x / width - 1, y = 1 - 2 * pixel.y / height;
  Vec3 nearPoint = transformHomogeneous(inv, {x, y, -1});
  Vec3 farPoint = transformHomogeneous(inv, {x, y, 1});
  return {nearPoint, normalize(farPoint - nearPoint)};
}

// Solves for the distance at which the ray reaches groundY: from height 10 with direction y of
// -0.5, height 0 is 20 along. A nearly level ray or one leading away from the ground gives
// nothing.
std::optional<Vec3> groundPoint(const ScreenRay& ray, float groundY) {
  if (std::abs(ray.direction.y) < 1e-6f) return std::nullopt;
  float t = (groundY - ray.origin.y) / ray.direction.y;
  if (t < 0) return std::nullopt;
  return ray.origin + ray.direction * t;
}

std::string positionSnippet(Vec3 p) {
  return "\"position\": [" + coordinate(p.x) + ", " + coordinate(p.y) + ", " + coordinate(p.z) + "]";
}

// fmod keeps the sign, so yaw stays between -360 and 360: 350 plus 20 gives 10, and -350 minus 20
// gives -10. Pitch stops at its limits instead of wrapping.
void OverviewView::orbit(float yawDegrees, float pitchDegrees) {
  yaw = std::fmod(yaw + yawDegrees, 360.0f);
  pitch = std::clamp(pitch + pitchDegrees, kMinPitch, kMaxPitch);
}

// Moves the target in the ground plane relative to the heading. At yaw 0 ahead is +z and right is
// +x; at yaw 90 ahead is +x and right is -z.
void OverviewView::pan(float right, float ahead) {
  float s = std::sin(yaw * kDeg), c = std::cos(yaw * kDeg);
  target.x += right * c + ahead * s;
  target.z += -right * s + ahead * c;
}

// Each step multiplies the distance by 0.85, so 100 becomes 85 after one step and 72.25 after two.
// Negative steps undo it, and fractions work, which lets held keys zoom by elapsed time.
void OverviewView::zoom(float steps) {
  distance = std::clamp(distance * std::pow(0.85f, steps), kMinDistance, kMaxDistance);
}

Quat OverviewView::rotation() const { return Quat::euler({pitch, yaw, 0}); }

// Backs away from the target along the view direction, so the target stays in the middle of the
// picture.
Vec3 OverviewView::position() const { return target - (rotation() * Vec3::forward()) * distance; }

// ---- the tool ----------------------------------------------------------------------

OverviewTool::~OverviewTool() {
  // The camera object was marked to be kept alive, so scene loads do not remove it and the tool
  // has to. Without a current runtime there is nothing to ask.
  if (SceneObject* cam = camera_.get()) {
    if (Runtime::hasCurrent()) Runtime::current().destroy(*cam);
  }
}

void OverviewTool::setActive(Runtime& rt, bool on) {
  // Only a real change goes on, so asking again for the current state does not move the view back
  // to the game's.
  if (on == active_) return;
  active_ = on;
  if (on && !camera_) {
    SceneObject& o = rt.create("Overview Camera");
    Camera& cam = o.add<Camera>();
    cam.depth = 1000;  // over every view of the game
    cam.farClip = 5000;
    cam.fieldOfView = 50;
    rt.keepAlive(o);  // through scene loads and live reloads
    // Set before follow(), which uses it to leave this camera out when looking for the game's.
    camera_ = &o;
    follow(rt);
  } else if (on) {
    follow(rt);
  }
  if (SceneObject* o = camera_.get()) o->setActive(on);
}

// Starts over the spot the game's own view looks at, facing the same way.
void OverviewTool::follow(Runtime& rt) {
  // Picks the enabled camera with the lowest depth other than the tool's own; on a tie the first
  // one found stays.
  const Camera* game = nullptr;
  for (Camera* c : rt.findAll<Camera>())
    if (&c->object() != camera_.get() && c->enabled() && (!game || c->depth < game->depth)) game = c;
  if (!game) return;
  const Transform& t = game->object().transform();
  Vec3 ahead = t.rotation() * Vec3::forward();
  ScreenRay centre{t.position(), ahead};
  // A level or upward view may never meet the ground, and then the target is the point at height 0
  // straight below the camera.
  view_.target = groundPoint(centre).value_or(Vec3{t.position().x, 0, t.position().z});
  // A camera looking straight down has no heading, so the earlier yaw is kept. Otherwise looking
  // along +x gives 90, the same convention as pan().
  if (std::abs(ahead.x) + std::abs(ahead.z) > 1e-3f) view_.yaw = std::atan2(ahead.x, ahead.z) / kDeg;
}

std::optional<Vec3> OverviewTool::pointAt(const ScreenRay& ray) const {
  // The pick function, when set, is asked first, and the flat ground is used only if it finds
  // nothing.
  if (pick_)
    if (auto hit = pick_(ray.origin, ray.direction)) return hit;
  return groundPoint(ray);
}

std::string OverviewTool::dropMarker(Vec3 p) {
  markers_.push_back(p);
  lastSnippet_ = positionSnippet(p);
  // The clipboard is SDL's, so without it the snippet is only logged and returned.
  if (sdl::loaded()) sdl::SDL_SetClipboardText(lastSnippet_.c_str());
  debugLog("marker " + std::to_string(markers_.size()) + ": " + lastSnippet_);
  return lastSnippet_;
}

// Keys and pointer move the view while the pointer is not over an inspector window.
void OverviewTool::steer(float dt) {
  ImGuiIO& io = ImGui::GetIO();
  if (!io.WantCaptureKeyboard) {
    // Panning speed grows with distance so that it looks alike at any zoom: at 50 m it is 40 m a
    // second. Turning is 90 degrees a second.
    float step = view_.distance * 0.8f * dt, turn = 90 * dt;
    auto down = [](int sc) { return ImGui::IsKeyDown(sc); };
    // Each side is 0 or 1, so opposite keys held together cancel out, and a letter with its arrow
    // counts once.
    float right = (down(SDL_SCANCODE_D) || down(SDL_SCANCODE_RIGHT)) - (down(SDL_SCANCODE_A) || down(SDL_SCANCODE_LEFT));
    float ahead = (down(SDL_SCANCODE_W) || down(SDL_SCANCODE_UP)) - (down(SDL_SCANCODE_S) || down(SDL_SCANCODE_DOWN));
    view_.pan(right * step, ahead * step);
    view_.orbit((down(SDL_SCANCODE_E) - down(SDL_SCANCODE_Q)) * turn, (down(SDL_SCANCODE_R) - down(SDL_SCANCODE_F)) * turn);
    if (down(SDL_SCANCODE_PAGEUP)) view_.zoom(4 * dt);
    if (down(SDL_SCANCODE_PAGEDOWN)) view_.zoom(-4 * dt);
    if (ImGui::IsKeyPressed(SDL_SCANCODE_T, false)) view_.topDown();
    // This point was found by the previous draw, because draw() steers before it looks under the
    // pointer again.
    if (ImGui::IsKeyPressed(SDL_SCANCODE_M, false) && underPointer_) dropMarker(*underPointer_);
  }
  if (io.WantCaptureMouse) return;
  if (io.MouseWheel != 0) view_.zoom(io.MouseWheel);
  ImVec2 d = io.MouseDelta;
  if (io.MouseDown[1]) view_.orbit(d.x * 0.3f, d.y * 0.3f);
  if (io.MouseDown[0] && (d.x != 0 || d.y != 0)) {
    // The ground follows the pointer, roughly: a pixel is distance/height metres.
    float perPixel = view_.distance / std::max(io.DisplaySize.y, 1.0f);
    // With the view 50 m away and 500 pixels high, a pixel is 0.1 m, so dragging 20 pixels right
    // moves the target 2 m left.
    view_.pan(-d.x * perPixel, d.y * perPixel);
    dragged_ = true;
  }
  if (ImGui::IsMouseReleased(0)) {
    // A click that did not drag drops a marker there.
    if (!dragged_ && underPointer_) dropMarker(*underPointer_);
    // Cleared only after the test above, so the release that ends a drag drops no marker and the
    // next click can.
    dragged_ = false;
  }
}

void OverviewTool::draw(Runtime& rt, int width, int height) {
  // Through the game's input, which O always reaches (scripts press it too).
  if (rt.input().pressed(Key::O) && !ImGui::GetIO().WantCaptureKeyboard) setActive(rt, !active_);
  bool on = active_;
  if (ImGui::Checkbox("overview camera (O)", &on)) setActive(rt, on);
  // Looked up after the key and the checkbox, so a camera made by either is used in this same
  // frame.
  Camera* cam = camera_ ? camera_->get<Camera>() : nullptr;
  if (active_ && cam) {
    steer(ImGui::GetIO().DeltaTime);
    // Moved before the ray below is cast, so the point under the pointer matches the steered view.
    camera_->transform().setPositionAndRotation(view_.position(), view_.rotation());
    ImGui::TextDisabled("WASD/arrows pan, Q/E turn, R/F tilt, wheel or PgUp/PgDn zoom,");
    ImGui::TextDisabled("right-drag orbit, left-drag pan, T top-down, click or M: marker");
    ImVec2 mouse = ImGui::GetIO().MousePos;
    // Cleared first, so a pointer outside the picture leaves no old point to mark.
    underPointer_.reset();
    if (mouse.x >= 0 && mouse.y >= 0 && mouse.x < width && mouse.y < height)
      underPointer_ = pointAt(screenRay(*cam, {mouse.x, mouse.y}, width, height));
    if (underPointer_)
      ImGui::Text("under the pointer: %.2f, %.2f, %.2f", underPointer_->x, underPointer_->y, underPointer_->z);
    else
      ImGui::TextDisabled("under the pointer: nothing");
    ImGui::Text("view: target %.1f, %.1f  yaw %.0f  pitch %.0f  %.0f m", view_.target.x, view_.target.z, view_.yaw,
                view_.pitch, view_.distance);
  }
  if (ImGui::Button("drop marker at the view's centre")) {
    if (cam && active_)
      if (auto p = pointAt(screenRay(*cam, {width * 0.5f, height * 0.5f}, width, height))) dropMarker(*p);
  }
  if (!markers_.empty()) {
    ImGui::SameLine();
    if (ImGui::Button("clear markers")) markers_.clear();
  }
  if (!lastSnippet_.empty()) ImGui::Text("copied: %s", lastSnippet_.c_str());
  for (size_t i = 0; i < markers_.size(); ++i) {
    std::string line = std::to_string(i + 1) + ": " + positionSnippet(markers_[i]);
    if (ImGui::Selectable(line.c_str())) {
      // Copies an existing marker again without adding a new one.
      lastSnippet_ = positionSnippet(markers_[i]);
      if (sdl::loaded()) sdl::SDL_SetClipboardText(lastSnippet_.c_str());
    }
  }
  if (!active_ || !cam) return;

  // Over the picture, under the inspector's windows: the routes, tagged
  // objects (the zones), the markers, and the point under the pointer.
  ImDrawList& list = *ImGui::GetBackgroundDrawList();
  if (routes_)
    for (const std::vector<Vec3>& route : routes_()) {
      // The previous point, or nothing if it was behind the camera, so a line is drawn only
      // between neighbours that both project.
      std::optional<ImVec2> last;
      for (size_t i = 0; i < route.size(); ++i) {
        std::optional<ImVec2> at = onScreen(*cam, route[i], width, height);
        if (at && last) list.AddLine(*last, *at, IM_COL32(60, 220, 255, 220), 2.5f);
        if (at) list.AddCircleFilled(*at, 3.5f, IM_COL32(60, 220, 255, 255));
        if (at && i == 0) list.AddText(ImVec2(at->x + 6, at->y - 7), IM_COL32(160, 240, 255, 255), "route");
        last = at;
      }
    }
  rt.forEachRoot([&](SceneObject& root) {
    walk(root, [&](SceneObject& o) {
      // Objects with the default tag are left out, and so is the tool's own camera.
      if (o.tag() == "Untagged" || &o == camera_.get()) return;
      if (auto at = onScreen(*cam, o.transform().position(), width, height)) {
        list.AddRectFilled(ImVec2(at->x - 4, at->y - 4), ImVec2(at->x + 4, at->y + 4), IM_COL32(255, 200, 40, 230));
        list.AddText(ImVec2(at->x + 6, at->y - 7), IM_COL32(255, 230, 150, 255), o.tag().c_str());
      }
    });
  });
  for (size_t i = 0; i < markers_.size(); ++i)
    if (auto at = onScreen(*cam, markers_[i], width, height)) {
      list.AddCircleFilled(*at, 6, IM_COL32(230, 40, 200, 255));
      list.AddCircle(*at, 7, IM_COL32(255, 255, 255, 255));
      list.AddText(ImVec2(at->x + 9, at->y - 7), IM_COL32(255, 255, 255, 255), std::to_string(i + 1).c_str());
    }
  if (underPointer_)
    if (auto at = onScreen(*cam, *underPointer_, width, height)) list.AddCircle(*at, 10, IM_COL32(255, 255, 255, 200));
}

}  // namespace ih
