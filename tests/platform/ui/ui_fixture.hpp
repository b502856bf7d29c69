// A headless runtime with the UI system, a screen and helpers to build
// canvases and press the pointer through real frames.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/ui_rect.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/widgets.hpp"
#include "support/runtime_fixture.hpp"

namespace ih::testing {

// Records what widgets called, through bindable methods and listeners.
class Recorder : public Behaviour {
 public:
  IH_COMPONENT(Recorder)
  std::vector<std::string> calls;
  void Hit() { calls.push_back("Hit"); }
  void Pick(int n) { calls.push_back("Pick " + std::to_string(n)); }
  void Say(const std::string& s) { calls.push_back("Say " + s); }
  void Fail() {
    calls.push_back("Fail");
    throw std::runtime_error("no");
  }
  template <class D>
  static void describe(D& d) {
    d.method("Hit", &Recorder::Hit);
    d.method("Fail", &Recorder::Fail);
    d.method("Pick", &Recorder::Pick);
    d.method("Say", &Recorder::Say);
  }
};

class UiTest : public RuntimeTest {
 protected:
  UiSystem ui{rt};

  void SetUp() override {
    rt.screen().width = 1920;
    rt.screen().height = 1080;
    rt.addSystem(&ui);
  }

  SceneObject& canvas(const std::string& name = "Canvas", int sortOrder = 0) {
    SceneObject& o = rt.create(name);
    o.add<Canvas>().sortOrder = sortOrder;
    return o;
  }
  // A fixed-size widget centred on (x, y) canvas units from the parent's
  // bottom-left corner, with a picture that takes the pointer.
  SceneObject& box(SceneObject& parent, const std::string& name, float x, float y, float w, float h) {
    SceneObject& o = rt.create(name, &parent);
    o.add<UiRect>().place({0, 0}, {x, y}, {w, h});
    o.add<Image>();
    return o;
  }
  Button& button(SceneObject& parent, const std::string& name, float x, float y, float w, float h,
                 std::vector<std::string>* log) {
    Button& b = box(parent, name, x, y, w, h).add<Button>();
    if (log) b.addListener([log, name] { log->push_back(name); });
    return b;
  }

  // Pointer events take effect at the next frame, like a device's.
  void pointerTo(float x, float y) { rt.input().injectPointerMove(x, y); }
  void pointerButton(bool down) { rt.input().injectPointerButton(PointerButton::Left, down); }
  void tap(float x, float y) {
    pointerTo(x, y);
    pointerButton(true);
    frames(1);
    pointerButton(false);
    frames(1);
  }

  // A bound call to a method of `target`, as a scene file would make it.
  BoundCall bind(Recorder& target, const std::string& method, int intArg = 0, const std::string& stringArg = "") {
    static ClassRegistry registry = [] {
      ClassRegistry r;
      r.add<Recorder>();
      return r;
    }();
    BoundCall call;
    call.target = &target;
    call.method = &registry.find("Recorder")->methods.at(method);
    call.intArg = intArg;
    call.stringArg = stringArg;
    return call;
  }
};

}  // namespace ih::testing
