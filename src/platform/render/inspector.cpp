/*
 * Draws the inspector's ImGui windows and writes edits straight into the live scene objects. The
 * scene window walks the trees of the loaded scenes and the persistent one, and a click there sets
 * the selection that the components window then shows. Known component classes get editing
 * widgets, while others are listed as text through the class registry. The overview tool has its
 * own window, and the button under the transform also hands it positions to mark. It has to run
 * inside an ImGui frame, since state is read and changed as each widget is drawn.
 */
#include "platform/render/inspector.hpp"

#include <imgui.h>

#include "platform/core/runtime.hpp"
#include "platform/data/class_description.hpp"
#include "platform/render/animator.hpp"
#include "platform/render/components.hpp"

namespace ih {

namespace {

// Edits a copy, because ImGui wants four floats in a row, and writes back only when the widget
// reports a change.
bool editColor(const char* label, Color& c) {
  float v[4] = {c.r, c.g, c.b, c.a};
  if (!ImGui::ColorEdit4(label, v)) return false;
  c = {v[0], v[1], v[2], v[3]};
  return true;
}

bool editVec3(const char* label, Vec3& p, float speed) {
  float v[3] = {p.x, p.y, p.z};
  if (!ImGui::DragFloat3(label, v, speed)) return false;
  p = {v[0], v[1], v[2]};
  return true;
}

void editVec2(const char* label, Vec2& p, float speed) {
  float v[2] = {p.x, p.y};
  if (ImGui::DragFloat2(label, v, speed)) p = {v[0], v[1]};
}

void transformFields(Transform& t) {
  Vec3 p = t.localPosition(), e = t.localEulerAngles(), s = t.localScale();
  if (editVec3("position", p, 0.05f)) t.setLocalPosition(p);
  if (editVec3("rotation", e, 0.5f)) t.setLocalEulerAngles(e);
  if (editVec3("scale", s, 0.01f)) t.setLocalScale(s);
}

// Editors for the renderer's own classes; other classes list their field names.
void knownFields(Component& c) {
  // The first cast that fits wins, so the registry listing at the end is reached only by classes
  // none of the casts recognise.
  if (auto* m = dynamic_cast<MeshRenderer*>(&c)) {
    const char* shapes[] = {"Box", "Cylinder", "Sphere", "Capsule", "Plane", "Wedge"};
    // The combo's index is cast straight to and from MeshShape, so the names must stand in the
    // enum's order and the 6 must match their number.
    int shape = static_cast<int>(m->shape);
    if (ImGui::Combo("shape", &shape, shapes, 6)) m->shape = static_cast<MeshShape>(shape);
    editVec3("size", m->size, 0.02f);
    editColor("color", m->material.color);
    int tex = static_cast<int>(m->material.texture);
    const char* names[static_cast<int>(TexturePattern::Count)];
    for (int i = 0; i < static_cast<int>(TexturePattern::Count); ++i)
      names[i] = texturePatternName(static_cast<TexturePattern>(i));
    if (ImGui::Combo("texture", &tex, names, static_cast<int>(TexturePattern::Count)))
      m->material.texture = static_cast<TexturePattern>(tex);
    editVec2("mainTextureOffset", m->material.mainTextureOffset, 0.01f);
    editVec2("tiling", m->material.tiling, 0.05f);
  } else if (auto* cam = dynamic_cast<Camera*>(&c)) {
    ImGui::DragFloat("fieldOfView", &cam->fieldOfView, 0.2f, 1, 179);
    ImGui::DragFloat("depth", &cam->depth, 0.1f);
    ImGui::DragFloat("farClip", &cam->farClip, 1, 1, 10000);
  } else if (auto* l = dynamic_cast<PointLight*>(&c)) {
    editColor("color", l->color);
    ImGui::DragFloat("range", &l->range, 0.05f, 0, 100);
    ImGui::DragFloat("intensity", &l->intensity, 0.02f, 0, 20);
  } else if (auto* s = dynamic_cast<SunLight*>(&c)) {
    editColor("color", s->color);
    ImGui::DragFloat("intensity", &s->intensity, 0.01f, 0, 4);
    ImGui::Checkbox("shadows", &s->shadows);
  } else if (auto* a = dynamic_cast<Animator*>(&c)) {
    ImGui::Text("clip: %s  t=%.2f", a->currentClip().c_str(), a->clipTime());
    for (const AnimationClip& clip : a->clips) {
      // A clip without a condition name has no flag to switch, so it gets no checkbox.
      if (clip.when.empty()) continue;
      bool on = a->getBool(clip.when);
      if (ImGui::Checkbox(clip.when.c_str(), &on)) a->setBool(clip.when, on);
    }
  } else if (const ClassInfo* info = ClassRegistry::global().find(c.className())) {
    // Read only: each field as a scene file would write it.
    for (const auto& [name, setter] : info->fields) {
      // A field whose setter has no valueText is still listed, with nothing after its name.
      std::string value = setter.valueText ? setter.valueText(c) : std::string();
      // Keeps a long value to 120 characters: one of 121 is cut to its first 117 and gets three
      // dots.
      if (value.size() > 120) value = value.substr(0, 117) + "...";
      ImGui::BulletText("%s: %s", name.c_str(), value.c_str());
    }
    for (const auto& [name, m] : info->methods) ImGui::BulletText("%s()", name.c_str());
  }
}

}  // namespace

void Inspector::tree(SceneObject& o) {
  // Only the arrow opens a node on a single click, which leaves a click on the label free to
  // select the object.
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  if (o.childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
  if (selected_.get() == &o) flags |= ImGuiTreeNodeFlags_Selected;
  if (!o.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.55f, 0.55f, 0.55f, 1));
  // The object's address is the widget's ID, so siblings with the same name keep separate open
  // states.
  bool opened = ImGui::TreeNodeEx(&o, flags, "%s", o.name().c_str());
  if (!o.activeInHierarchy()) ImGui::PopStyleColor();
  // Both queries ask about the last item drawn, so this must come before the children are drawn. A
  // click that opened or closed the node does not select it.
  if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected_ = &o;
  if (opened) {
    for (const auto& c : o.children()) tree(*c);
    // A leaf counts as open too, so the pop is tied to the returned flag and not to there being
    // children.
    ImGui::TreePop();
  }
}

void Inspector::components(SceneObject& o) {
  ImGui::Text("%s", o.path().c_str());
  ImGui::Text("tag: %s", o.tag().c_str());
  bool active = o.activeSelf();
  if (ImGui::Checkbox("active", &active)) o.setActive(active);
  if (ImGui::CollapsingHeader("Transform", ImGuiTreeNodeFlags_DefaultOpen)) {
    transformFields(o.transform());
    // Read after the fields above, so the world values already include an edit made this frame.
    Vec3 p = o.transform().position(), e = o.transform().eulerAngles();
    ImGui::Text("world: %.2f, %.2f, %.2f  rotation %.1f, %.1f, %.1f", p.x, p.y, p.z, e.x, e.y, e.z);
    // Adds a marker to the overview tool, which also puts the position on the clipboard as a scene
    // snippet.
    if (ImGui::Button("copy position")) overview_.dropMarker(p);
  }
  int i = 0;
  for (const auto& c : o.components()) {
    // The index keeps the widgets of two components of one class apart, as their headers and field
    // labels are the same.
    ImGui::PushID(i++);
    if (ImGui::CollapsingHeader(c->className(), ImGuiTreeNodeFlags_DefaultOpen)) {
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
        bool on = b->enabled();
        if (ImGui::Checkbox("enabled", &on)) b->setEnabled(on);
      }
      knownFields(*c);
    }
    ImGui::PopID();
  }
}

void Inspector::draw(Runtime& rt, int width, int height) {
  // Closing the scene window clears open_ in the middle of a draw. The rest of that draw still
  // runs, and the next one comes through here and turns the overview camera off.
  if (!open_) {
    if (overview_.active()) overview_.setActive(rt, false);  // closing the inspector gives the game its view back
    return;
  }
  ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(300, 420), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Scene", &open_)) {
    // The duration is in seconds: 0.02 shows as 20.0 ms and 50 fps. A zero duration shows 0 fps
    // instead of dividing by it.
    ImGui::Text("%.1f ms  %.0f fps", rt.time().unscaledFrameDuration * 1000.0,
                rt.time().unscaledFrameDuration > 0 ? 1.0 / rt.time().unscaledFrameDuration : 0.0);
    for (const auto& scene : rt.scenes()) {
      if (ImGui::TreeNodeEx(scene.get(), ImGuiTreeNodeFlags_DefaultOpen, "scene %s", scene->name().c_str())) {
        for (const auto& r : scene->roots()) tree(*r);
        ImGui::TreePop();
      }
    }
    if (!rt.persistentScene().roots().empty() &&
        ImGui::TreeNodeEx(&rt.persistentScene(), ImGuiTreeNodeFlags_DefaultOpen, "kept alive")) {
      for (const auto& r : rt.persistentScene().roots()) tree(*r);
      ImGui::TreePop();
    }
  }
  // ImGui wants an End for every Begin, even when Begin returned false for a collapsed window.
  ImGui::End();
  ImGui::SetNextWindowPos(ImVec2(10, 440), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(460, 220), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Overview")) overview_.draw(rt, width, height);
  ImGui::End();
  if (SceneObject* o = selected_.get()) {
    ImGui::SetNextWindowPos(ImVec2(320, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(340, 420), ImGuiCond_FirstUseEver);
    bool keep = true;
    if (ImGui::Begin("Components", &keep)) components(*o);
    ImGui::End();
    // The window's close button drops the selection, which keeps the window away until another
    // object is clicked.
    if (!keep) selected_.reset();
  }
}

}  // namespace ih
