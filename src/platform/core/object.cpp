/*
 * Keeps the tree of scene objects and their placement. A parent owns its children, a scene owns
 * its root objects, and just the root holds the scene pointer, so scene() climbs to the top.
 * Transforms store local values; world values are worked out from the ancestors at each call, so
 * moving a parent needs no update below it. Changes to the tree or to activity are reported to the
 * Runtime after they are made, together with the activity from before.
 */
#include "platform/core/object.hpp"

#include <algorithm>

#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"

namespace ih {

// ---- Transform -------------------------------------------------------------

int Transform::childCount() const { return owner_.childCount(); }

Transform* Transform::child(int index) const {
  auto& kids = owner_.ownedChildren_;
  if (index < 0 || index >= static_cast<int>(kids.size())) return nullptr;
  return &kids[index]->transform_;
}

// Takes one name per step: "arm/hand" looks for a child "arm", then for "hand" below it. Where
// siblings share a name the first one is followed, with no return to the others if the rest of the
// path fails. An empty path gives null, not this transform.
Transform* Transform::find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty() && at) {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (auto& c : at->owner_.ownedChildren_)
      if (c->name() == head) {
        next = &c->transform_;
        break;
      }
    at = next;
  }
  return const_cast<Transform*>(at == this ? nullptr : at);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

int Transform::siblingIndex() const {
  const auto& list = parent_ ? parent_->owner_.ownedChildren_ : owner_.scene()->roots();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == &owner_) return static_cast<int>(i);
  return -1;
}

// Counts a transform as a child of itself, which is how setParent also refuses to put an object
// under itself.
bool Transform::isChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

// Each step up asks that parent for its rotation and scale too, and those climb to the root again,
// so the cost grows with the square of the depth.
Vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  return parent_->transformPoint(localPosition_);
}

Quat Transform::rotation() const {
  if (!parent_) return localRotation_;
  return (parent_->rotation() * localRotation_).normalized();
}

// Multiplies axis by axis and ignores the rotations between, so the skew of a turned child under
// an unevenly scaled parent is not represented.
Vec3 Transform::lossyScale() const {
  if (!parent_) return localScale_;
  return scale(parent_->lossyScale(), localScale_);
}

// Scale, then rotation, then position. At (10, 0, 0) with scale 2 and a 90 degree turn about Y,
// the point (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0), then (12, 0, 0).
Vec3 Transform::transformPoint(Vec3 p) const { return position() + rotation() * scale(lossyScale(), p); }

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  Vec3 local = rotation().inverse() * (world - position());
  Vec3 s = lossyScale();
  // An axis scaled to nothing cannot be undone, so it gives 0 and not infinity.
  auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-8f ? a / b : 0.0f; };
  return {safeDiv(local.x, s.x), safeDiv(local.y, s.y), safeDiv(local.z, s.z)};
}

void Transform::setPosition(Vec3 world) {
  localPosition_ = parent_ ? parent_->inverseTransformPoint(world) : world;
}

void Transform::setRotation(Quat world) {
  localRotation_ = parent_ ? (parent_->rotation().inverse() * world).normalized() : world.normalized();
}

void Transform::lookAt(Vec3 target, Vec3 worldUp) {
  Vec3 dir = target - position();
  // A target at the object's own position gives no direction; the rotation stays, where
  // lookRotation would reset it to identity.
  if (dot(dir, dir) < 1e-12f) return;
  setRotation(Quat::lookRotation(dir, worldUp));
}

// The local form turns d by the rotation but does not scale it, so its length is in world units
// either way.
void Transform::translate(Vec3 d, bool inWorld) {
  if (inWorld)
    setPosition(position() + d);
  else
    setPosition(position() + rotation() * d);
}

// Multiplying on the left turns about the world's axes, on the right about the object's own.
void Transform::rotate(Vec3 e, bool inWorld) {
  Quat q = Quat::euler(e);
  if (inWorld)
    setRotation(q * rotation());
  else
    localRotation_ = (localRotation_ * q).normalized();
}

Mat4 Transform::worldMatrix() const { return Mat4::trs(position(), rotation(), lossyScale()); }

void Transform::setParent(Transform* newParent, bool keepWorld) {
  if (newParent == parent_) return;
  if (newParent && newParent->isChildOf(*this)) {
    errorLog("cannot parent " + owner_.path() + " under its own descendant " + newParent->object().path());
    return;
  }
  Runtime& rt = owner_.runtime();
  // Activity, world placement and scene all depend on the ancestors, so they are read before the
  // link changes.
  bool wasActive = owner_.activeInHierarchy();
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  Scene* oldScene = owner_.scene();

  // Take ownership out of the old place.
  std::unique_ptr<SceneObject> self;
  auto takeFrom = [&](std::vector<std::unique_ptr<SceneObject>>& list) {
    for (auto it = list.begin(); it != list.end(); ++it)
      if (it->get() == &owner_) {
        // Ownership moves out before the erase, which would otherwise destroy this very object.
        self = std::move(*it);
        list.erase(it);
        return;
      }
  };
  if (parent_)
    takeFrom(parent_->owner_.ownedChildren_);
  else if (oldScene)
    takeFrom(oldScene->roots_);
  if (!self) return;

  parent_ = newParent;
  if (newParent) {
    // A child's scene is found through its root, so its own pointer is cleared.
    owner_.scene_ = nullptr;
    newParent->owner_.ownedChildren_.push_back(std::move(self));
  } else {
    Scene* target = oldScene ? oldScene : rt.activeScene();
    owner_.scene_ = target;
    target->roots_.push_back(std::move(self));
  }
  // Without keepWorld the local values stay and the object moves with its new parent. With it they
  // are recomputed: world scale 2 under a parent of scale 4 becomes local 0.5. Where the parent's
  // scale is near zero, the old world scale is used as the local one.
  if (keepWorld) {
    setPosition(wp);
    setRotation(wr);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
    auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-8f ? a / b : a; };
    localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
  }
  rt.markHierarchyDirty();
  rt.activityChanged(owner_, wasActive);
}

// ---- Component --------------------------------------------------------------

Component::~Component() { life_->alive = false; }
Transform& Component::transform() const { return object_->transform(); }
const std::string& Component::name() const { return object_->name(); }
const std::string& Component::tag() const { return object_->tag(); }
bool Component::compareTag(std::string_view t) const { return object_->compareTag(t); }

// ---- SceneObject ------------------------------------------------------------

SceneObject::SceneObject(Runtime& rt, std::string name) : rt_(rt), name_(std::move(name)) {}

SceneObject::~SceneObject() {
  // Cleared first, so anything that checks it while the children and components go already sees
  // this object as gone.
  life_->alive = false;
  // Children before components, so nothing below sees a half-removed parent.
  ownedChildren_.clear();
  components_.clear();
}

Scene* SceneObject::scene() const {
  const SceneObject* o = this;
  while (o->parent()) o = o->parent();
  return o->scene_;
}

SceneObject* SceneObject::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return ownedChildren_[index].get();
}

SceneObject* SceneObject::child(std::string_view path) const {
  Transform* t = transform_.find(path);
  return t ? &t->object() : nullptr;
}

std::string SceneObject::path() const {
  std::string p = name_;
  for (const SceneObject* o = parent(); o; o = o->parent()) p = o->name_ + "/" + p;
  return p;
}

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent())
    if (!o->activeSelf_) return false;
  return true;
}

void SceneObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  // Read before the flag changes. Under an inactive ancestor it is false both before and after.
  bool was = activeInHierarchy();
  activeSelf_ = active;
  rt_.activityChanged(*this, was);
}

Component& SceneObject::attach(std::unique_ptr<Component> c) {
  // Set first, because the component reaches its name, tag and transform through this pointer, and
  // onAttach may use them.
  c->object_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  rt_.markHierarchyDirty();  // before onAttach: a search from there sees it
  ref.onAttach();
  rt_.componentAttached(ref);
  return ref;
}

}  // namespace ih
