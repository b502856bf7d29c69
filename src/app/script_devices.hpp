// Touch and gamepad for automation scripts: each command becomes the SDL
// events a real finger or pad would send, handed to the same translator the
// window uses, so a script exercises that translation rather than going
// around it. Works headless: the pad is SDL's virtual controller, which needs
// no display.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/runtime.hpp"

namespace ih::app {

// The pad's buttons and axes by the names scripts use ("A", "DpadUp",
// "LeftShoulder"; "LeftX", "RightTrigger"), as SDL's numbers.
std::optional<int> padButtonFromName(std::string_view name);
std::optional<int> padAxisFromName(std::string_view name);
// Triggers read 0..1, sticks -1..1.
bool padAxisIsTrigger(int axis);

class ScriptDevices {
 public:
  explicit ScriptDevices(Runtime& rt);
  ~ScriptDevices();
  ScriptDevices(const ScriptDevices&) = delete;
  ScriptDevices& operator=(const ScriptDevices&) = delete;

  // A finger at a screen point (pixels, origin bottom-left, as the UI lays
  // out), put down or lifted.
  void finger(long long id, float x, float y, bool down);
  void fingerMove(long long id, float x, float y);
  // Plugs the virtual pad in on first use; empty when it is in, else why not.
  std::string plugPad();
  void padButton(int button, bool down);
  // `value` as the game reads it: sticks right / up positive.
  void padAxis(int axis, float value);
  // The device held on its side as the game is (right side up), rolled
  // `degrees` clockwise: right side down for positive. Sent as its
  // accelerometer's reading, so the device now has a motion sensor.
  void tilt(float degrees);
  // The plugged-in pad, held level in front of the player, rolled `degrees`
  // to the right: its accelerometer's reading.
  void padTilt(float degrees);

 private:
  void sendFinger(unsigned type, long long id, float x, float y);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ih::app
