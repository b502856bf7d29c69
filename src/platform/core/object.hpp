// Scene objects, their transforms and components.
//
// Contract:
// - A SceneObject owns its children and its components. Scenes own root objects.
// - Nothing is deleted in the middle of a frame: destroy() marks, the end of the
//   frame removes. Refs to a removed object or component read as absent.
// - Lifecycle steps (onCreate, onShow, onHide, onStart, onDestroy) are driven
//   by the Runtime; see behaviour.hpp for the order.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/class_cast.hpp"
#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"

// Names a component class (for scene files and messages); put it in the
// public part of the class.
#define IH_COMPONENT(Name)                         \
  static constexpr const char* kClassName = #Name; \
  const char* className() const override { return kClassName; }

namespace ih {

class SceneObject;
class Scene;
class Runtime;
class Behaviour;

// Position, rotation and scale of a scene object relative to its parent.
class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}

  SceneObject& object() const { return owner_; }
  Transform* parent() const { return parent_; }
  int childCount() const;
  Transform* child(int index) const;
  // Direct child by name, or a path "A/B/C" of descendants; inactive ones too.
  Transform* find(std::string_view nameOrPath) const;
  Transform* root();
  int siblingIndex() const;
  bool isChildOf(const Transform& ancestor) const;

  // Reparents, keeping the world placement. nullptr makes it a root of its scene.
  void setParent(Transform* newParent, bool keepWorld = true);

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalPosition(Vec3 p) { localPosition_ = p; }
  void setLocalRotation(Quat q) { localRotation_ = q.normalized(); }
  void setLocalEulerAngles(Vec3 e) { localRotation_ = Quat::euler(e); }
  void setLocalScale(Vec3 s) { localScale_ = s; }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  Vec3 lossyScale() const;
  void setPosition(Vec3 world);
  void setRotation(Quat world);
  void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }
  void setPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
  }

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }

  // Turns so that forward points at `target`, with up as close to `worldUp` as possible.
  void lookAt(Vec3 target, Vec3 worldUp = Vec3::up());
  void translate(Vec3 delta, bool inWorld = false);
  void rotate(Vec3 eulerDegrees, bool inWorld = false);

  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }
  Mat4 worldMatrix() const;

 private:
  friend class SceneObject;
  friend class Runtime;
  SceneObject& owner_;
  Transform* parent_ = nullptr;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
};

// A piece of data or logic attached to a scene object.
class Component {
 public:
  virtual ~Component();
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool compareTag(std::string_view t) const;
  // The class name a scene file uses for this component.
  virtual const char* className() const = 0;

  template <class T>
  T* get() const;

  const std::shared_ptr<Life>& lifeToken() const { return life_; }
  bool destroyed() const { return !life_->alive || pendingDestroy_; }

 protected:
  // Called once when the component is attached (before any lifecycle step).
  virtual void onAttach() {}
  // Called when the owning object's hierarchy activity may have changed.
  virtual void onActivityChanged() {}
  // Called just before the component is removed, while everything is still alive.
  virtual void onDetach() {}

 private:
  friend class SceneObject;
  friend class Runtime;
  SceneObject* object_ = nullptr;
  std::shared_ptr<Life> life_ = std::make_shared<Life>();
  bool pendingDestroy_ = false;
};

class SceneObject {
 public:
  SceneObject(Runtime& rt, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  Runtime& runtime() const { return rt_; }
  Scene* scene() const;
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  SceneObject* parent() const { return transform_.parent_ ? &transform_.parent_->object() : nullptr; }
  SceneObject* child(int index) const;
  SceneObject* child(std::string_view nameOrPath) const;
  int childCount() const { return static_cast<int>(ownedChildren_.size()); }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return ownedChildren_; }
  // "Root/Child/Grandchild"
  std::string path() const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  // Shows or hides this object and, through it, its descendants.
  void setActive(bool active);

  // Components.
  template <class T, class... Args>
  T& add(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  Component& attach(std::unique_ptr<Component> c);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* get() const {
    for (auto& c : components_)
      if (!c->pendingDestroy_)
        if (auto* t = componentAs<T>(c.get())) return t;
    return nullptr;
  }
  // This object first, then its ancestors.
  template <class T>
  T* getInParent(bool includeInactive = false) const {
    for (const SceneObject* o = this; o; o = o->parent())
      if (includeInactive || o->activeInHierarchy())
        if (T* t = o->get<T>()) return t;
    return nullptr;
  }
  // This object first, then its descendants depth first.
  template <class T>
  T* getInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = get<T>()) return t;
    for (auto& c : ownedChildren_)
      if (T* t = c->getInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void getAllInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
      if (auto* t = componentAs<T>(c.get())) out.push_back(t);
    for (auto& c : ownedChildren_) c->getAllInChildren<T>(out, includeInactive);
  }

  const std::shared_ptr<Life>& lifeToken() const { return life_; }
  bool pendingDestroy() const { return pendingDestroy_; }

 private:
  friend class Runtime;
  friend class Transform;
  Runtime& rt_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool pendingDestroy_ = false;
  bool leaving_ = false;  // destroyed, leaves its list at the end of the flush
  Scene* scene_ = nullptr;  // set on roots only; children ask their root
  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<SceneObject>> ownedChildren_;
  std::shared_ptr<Life> life_ = std::make_shared<Life>();
};

template <class T>
T* Component::get() const {
  return object_->get<T>();
}

}  // namespace ih
