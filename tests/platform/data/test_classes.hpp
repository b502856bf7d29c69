// Small component classes the scene-file tests build from files.
#pragma once

#include <string>
#include <vector>

#include "platform/core/behaviour.hpp"
#include "platform/data/class_description.hpp"

namespace ih::testing {

// Derives from Component and not from Behaviour, so it has no enabled state; the
// DisabledNonBehaviour case depends on that.
class Lamp : public Component {
 public:
  IH_COMPONENT(Lamp)
  float power = 0;
  template <class D>
  static void describe(D& d) {
    d.field("power", &Lamp::power);
  }
};

// Carries one field for each kind the loader reads, so a new kind of field needs a member here and
// a line in describe().
class Door : public Behaviour {
 public:
  IH_COMPONENT(Door)
  enum class Mode { Open, Shut };
  int count = 0;
  float speed = 1;
  bool locked = false;
  std::string label;
  Vec2 size;
  Vec3 offset;
  Quat turn;
  Color tint;
  Mode mode = Mode::Open;
  std::vector<int> ids;
  std::vector<Vec3> points;
  Ref<SceneObject> panel;
  Ref<Lamp> lamp;
  std::vector<Ref<SceneObject>> stops;
  Bindings onClick;

  // What the lifecycle steps saw.
  int creates = 0, starts = 0;
  bool lampAtCreate = false;
  // Starts at -1 so that "no lamp seen" differs from a lamp whose power is still 0.
  float lampPowerAtCreate = -1;
  std::vector<std::string> calls;

  // Reads the lamp at this very moment; a reference filled in later leaves lampAtCreate false.
  void onCreate() override {
    ++creates;
    lampAtCreate = lamp.get() != nullptr;
    if (Lamp* l = lamp.get()) lampPowerAtCreate = l->power;
  }
  void onStart() override { ++starts; }

  void Open() { calls.push_back("Open"); }
  void Pick(int n) { calls.push_back("Pick " + std::to_string(n)); }
  void Say(const std::string& s) { calls.push_back("Say " + s); }

  // The strings are the names scene files use, and they also appear in error messages. The
  // recorded members, creates to calls, are left out, so a file cannot set them.
  template <class D>
  static void describe(D& d) {
    d.field("count", &Door::count);
    d.field("speed", &Door::speed);
    d.field("locked", &Door::locked);
    d.field("label", &Door::label);
    d.field("size", &Door::size);
    d.field("offset", &Door::offset);
    d.field("turn", &Door::turn);
    d.field("tint", &Door::tint);
    // Files give the enum by name; the numbers must match the order of Mode.
    d.field("mode", &Door::mode, {{"Open", 0}, {"Shut", 1}});
    d.field("ids", &Door::ids);
    d.field("points", &Door::points);
    d.field("panel", &Door::panel);
    d.field("lamp", &Door::lamp);
    d.field("stops", &Door::stops);
    d.field("onClick", &Door::onClick);
    d.method("Open", &Door::Open);
    d.method("Pick", &Door::Pick);
    d.method("Say", &Door::Say);
  }
};

// Once per process: bindings made earlier point into the registry's entries.
inline void registerTestClasses() {
  // The initializer of a function-local static runs once, however many tests call this.
  static bool done = [] {
    ClassRegistry::global().add<Lamp>();
    ClassRegistry::global().add<Door>();
    return true;
  }();
  (void)done;
}

}  // namespace ih::testing
