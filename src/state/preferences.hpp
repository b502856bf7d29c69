// The control-scheme and audio preferences as small operations on the saved
// keys and on a settings panel's toggles. The main menu and the gameplay
// settings panel both build their handlers from these; each keeps its own
// order of steps.
#pragma once

#include <optional>

#include "platform/audio/audio_source.hpp"
#include "platform/ui/widgets.hpp"

namespace ih {

// The scheme toggles and the keys that stand for them. The joystick's key
// comes after the other three: it is read only when none of them is 1, and
// its handler never changes them except to clear them when it is chosen.
enum class SchemeToggle { Buttons, Steering, Tilt, Joystick };

// The vehicle package's index for the scheme a toggle chooses:
// Buttons 0, Tilt 1, Steering 2, Joystick 3.
int schemeIndex(SchemeToggle which);
// Switches the vehicle package to scheme 0..3 for the rest of the run; any
// other index is ignored.
void useSchemeIndex(int index);

// The saved choice: the first of "Buttons", "Steering", "Tilt" that reads
// exactly 1, else "Joystick" if it does, or none.
std::optional<SchemeToggle> savedScheme();

// Writes "Buttons", "Steering" and "Tilt", in that order: 1 for `which` when
// `on`, 0 for every other key. Turning a toggle off so clears all three.
// Then "Joystick": 0 after any of the three; for the joystick itself, on
// writes the three 0 and "Joystick" 1, off writes "Joystick" 0 alone.
void writeSchemeChoice(SchemeToggle which, bool on);

// A settings panel's scheme toggles; any of them may be absent.
// Every change here is made without running the toggles' handlers.
struct SchemeToggles {
  Ref<Toggle> buttons;
  Ref<Toggle> steering;
  Ref<Toggle> tilt;
  Ref<Toggle> joystick;

  bool isOn(SchemeToggle which) const;
  // Turns off the others, in Buttons, Steering, Tilt, Joystick order.
  void untickOthers(SchemeToggle which) const;
  // Shows `choice` alone on (all off for none); set in the order Tilt,
  // Buttons, Steering, Joystick.
  void showChoice(std::optional<SchemeToggle> choice) const;
};

// A scheme toggle's handler. On: switch to its scheme and write the keys
// (choosing it), then turn the other two toggles off. Off: write all three
// keys 0 and keep the scheme. The main menu switches before it writes; the
// gameplay settings panel writes first.
enum class SchemeSteps { SwitchThenWrite, WriteThenSwitch };
void handleSchemeToggle(const SchemeToggles& toggles, SchemeToggle which, SchemeSteps steps);

// Audio: "Sound Value" and "Music Value" are written only as 1.0 or 0.0.
inline float audioValue(bool on) { return on ? 1.0f : 0.0f; }
// Volume 1 for a saved 1.0, 0 for 0.0; any other value leaves it as it is.
void applyVolume(const Ref<AudioSource>& source, float saved);
// The toggle on for a saved 1.0, off for 0.0; otherwise left as it is.
void showAudioToggle(const Ref<Toggle>& toggle, float saved);
// Saves the toggle's state under `key` and sets the source's volume to it.
void saveAudioToggle(const char* key, const Ref<Toggle>& toggle, const Ref<AudioSource>& source);

// A sound effect plays only while "Sound Value" reads exactly 1.0.
void playIfSoundOn(const Ref<AudioSource>& source);

}  // namespace ih
