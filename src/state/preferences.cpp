/*
 * Keeps three things in step: the saved scheme keys, the vehicle package's active scheme and a
 * panel's toggles. A toggle's handler reads its state, then writes the keys and switches the
 * scheme in the caller's order, and last unticks the other toggles without notifying them. Audio
 * settings follow the same pattern with a float key, a toggle and a source's volume.
 */
#include "state/preferences.hpp"

#include "platform/vehicle/vehicle_controls.hpp"
#include "state/saved_keys.hpp"

namespace ih {

namespace {

const char* keyOf(SchemeToggle which) {
  switch (which) {
    case SchemeToggle::Buttons: return keys::Buttons;
    case SchemeToggle::Steering: return keys::Steering;
    case SchemeToggle::Tilt: return keys::Tilt;
    case SchemeToggle::Joystick: return keys::Joystick;
  }
  return keys::Buttons;
}

// Order decides ties: with "Steering" and "Tilt" both 1, savedScheme gives Steering. The joystick
// is left out because its key is read and written separately.
constexpr SchemeToggle kKeyOrder[] = {SchemeToggle::Buttons, SchemeToggle::Steering, SchemeToggle::Tilt};

void setQuietly(const Ref<Toggle>& t, bool on) {
  if (t) t->setIsOnWithoutNotify(on);
}

}  // namespace

int schemeIndex(SchemeToggle which) {
  switch (which) {
    case SchemeToggle::Buttons: return 0;
    case SchemeToggle::Tilt: return 1;
    case SchemeToggle::Steering: return 2;
    case SchemeToggle::Joystick: return 3;
  }
  return 0;
}

void useSchemeIndex(int index) {
  if (index >= 0 && index <= 3) VehicleControls::setScheme(index);
}

std::optional<SchemeToggle> savedScheme() {
  for (SchemeToggle t : kKeyOrder)
    if (readInt(keyOf(t)) == 1) return t;
  if (readInt(keys::Joystick) == 1) return SchemeToggle::Joystick;
  return std::nullopt;
}

void writeSchemeChoice(SchemeToggle which, bool on) {
  // Returning early leaves the other three keys alone, so a scheme saved there survives the
  // joystick being turned off.
  if (which == SchemeToggle::Joystick && !on) {
    writeInt(keys::Joystick, 0);
    return;
  }
  for (SchemeToggle t : kKeyOrder) writeInt(keyOf(t), on && t == which ? 1 : 0);
  writeInt(keys::Joystick, on && which == SchemeToggle::Joystick ? 1 : 0);
}

bool SchemeToggles::isOn(SchemeToggle which) const {
  const Ref<Toggle>& t = which == SchemeToggle::Buttons    ? buttons
                        : which == SchemeToggle::Steering ? steering
                        : which == SchemeToggle::Tilt     ? tilt
                                                          : joystick;
  // An absent toggle counts as off, so handling it clears keys and never switches the scheme.
  return t && t->isOn();
}

void SchemeToggles::untickOthers(SchemeToggle which) const {
  if (which != SchemeToggle::Buttons) setQuietly(buttons, false);
  if (which != SchemeToggle::Steering) setQuietly(steering, false);
  if (which != SchemeToggle::Tilt) setQuietly(tilt, false);
  if (which != SchemeToggle::Joystick) setQuietly(joystick, false);
}

void SchemeToggles::showChoice(std::optional<SchemeToggle> choice) const {
  setQuietly(tilt, choice == SchemeToggle::Tilt);
  setQuietly(buttons, choice == SchemeToggle::Buttons);
  setQuietly(steering, choice == SchemeToggle::Steering);
  setQuietly(joystick, choice == SchemeToggle::Joystick);
}

// For Tilt turned on with SwitchThenWrite, setScheme(1) comes first, then Buttons 0, Steering 0,
// Tilt 1 and Joystick 0 are written, and last the other toggles go off.
void handleSchemeToggle(const SchemeToggles& toggles, SchemeToggle which, SchemeSteps steps) {
  bool on = toggles.isOn(which);
  if (on && steps == SchemeSteps::SwitchThenWrite) useSchemeIndex(schemeIndex(which));
  writeSchemeChoice(which, on);
  if (on && steps == SchemeSteps::WriteThenSwitch) useSchemeIndex(schemeIndex(which));
  if (on) toggles.untickOthers(which);
}

void applyVolume(const Ref<AudioSource>& source, float saved) {
  if (!source) return;
  if (saved == 1.0f)
    source->setVolume(1);
  else if (saved == 0.0f)
    source->setVolume(0);
}

void showAudioToggle(const Ref<Toggle>& toggle, float saved) {
  if (saved == 1.0f)
    setQuietly(toggle, true);
  else if (saved == 0.0f)
    setQuietly(toggle, false);
}

void saveAudioToggle(const char* key, const Ref<Toggle>& toggle, const Ref<AudioSource>& source) {
  // Without a toggle the value is 0, which is saved and also mutes the source.
  float value = audioValue(toggle && toggle->isOn());
  writeFloat(key, value);
  if (source) source->setVolume(value);
}

void playIfSoundOn(const Ref<AudioSource>& source) {
  if (source && soundEffectsOn()) source->play();
}

}  // namespace ih
