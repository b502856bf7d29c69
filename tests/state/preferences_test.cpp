// The control-scheme and audio operations both settings panels are built on,
// as tables of saved keys and toggle states.
#include "state/preferences.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/core/settings_store.hpp"
#include "platform/vehicle/vehicle_controls.hpp"
#include "state/saved_keys.hpp"
#include "support/runtime_fixture.hpp"

namespace ih::testing {
namespace {

using T = SchemeToggle;

// The helpers pass state as three characters in the order Buttons, Steering, Tilt. This is not the
// order of the scheme indices, where Tilt is 1 and Steering is 2, so "010" means Steering and goes
// with scheme 2.
class Preferences : public RuntimeTest {
 protected:
  std::unique_ptr<SavedSettings> store = SavedSettings::inMemory();
  SchemeToggles toggles;

  void SetUp() override {
    toggles.buttons = &rt.create("Buttons").add<Toggle>();
    toggles.steering = &rt.create("Steering").add<Toggle>();
    toggles.tilt = &rt.create("Tilt").add<Toggle>();
  }
  // Takes ints rather than bools so that a case can save values such as 2 or -1, which are neither
  // on nor off.
  void saveKeys(int buttons, int steering, int tilt) {
    writeInt(keys::Buttons, buttons);
    writeInt(keys::Steering, steering);
    writeInt(keys::Tilt, tilt);
  }
  // Joins the three numbers without a separator, so the result lines up with a three-character
  // expectation only while each key holds a single digit.
  std::string savedKeys() const {
    return std::to_string(readInt(keys::Buttons)) + std::to_string(readInt(keys::Steering)) +
           std::to_string(readInt(keys::Tilt));
  }
  std::string toggleStates() const {
    auto b = [](const Ref<Toggle>& t) { return t->isOn() ? '1' : '0'; };
    return {b(toggles.buttons), b(toggles.steering), b(toggles.tilt)};
  }
  // Sets the states without notifying, so preparing a case does not run listeners. The string must
  // have three characters, and anything but '1' means off.
  void setToggles(const std::string& bst) {
    toggles.buttons->setIsOnWithoutNotify(bst[0] == '1');
    toggles.steering->setIsOnWithoutNotify(bst[1] == '1');
    toggles.tilt->setIsOnWithoutNotify(bst[2] == '1');
  }
};

TEST_F(Preferences, EachToggleChoosesItsOwnSchemeIndex) {
  EXPECT_EQ(schemeIndex(T::Buttons), 0);
  EXPECT_EQ(schemeIndex(T::Tilt), 1);
  EXPECT_EQ(schemeIndex(T::Steering), 2);
}

struct SavedCase {
  int buttons, steering, tilt;
  std::optional<SchemeToggle> choice;
  const char* toggles;  // Buttons, Steering, Tilt shown on
};

// The first key that equals 1 wins. Saved 2, 5, 1 passes over Buttons and Steering and gives Tilt,
// while 1, 1, 1 stops at Buttons.
TEST_F(Preferences, TheSavedChoiceTakesButtonsThenSteeringThenTiltAndOnlyExactlyOne) {
  const SavedCase cases[] = {
      {0, 0, 0, std::nullopt, "000"}, {1, 0, 0, T::Buttons, "100"}, {0, 1, 0, T::Steering, "010"},
      {0, 0, 1, T::Tilt, "001"},      {1, 1, 1, T::Buttons, "100"}, {0, 1, 1, T::Steering, "010"},
      {2, 5, 1, T::Tilt, "001"},      {2, -1, 0, std::nullopt, "000"},
  };
  for (const SavedCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.buttons) + "," + std::to_string(c.steering) + "," + std::to_string(c.tilt));
    saveKeys(c.buttons, c.steering, c.tilt);
    // With all three toggles on beforehand, an expected "000" shows that an empty choice turns
    // them off and does not merely leave them alone.
    setToggles("111");
    EXPECT_EQ(savedScheme(), c.choice);
    toggles.showChoice(savedScheme());
    EXPECT_EQ(toggleStates(), c.toggles);
  }
}

struct WriteCase {
  SchemeToggle which;
  bool on;
  const char* keys;  // "Buttons", "Steering", "Tilt" afterwards
};

TEST_F(Preferences, WritingAChoiceSetsItsKeyAloneAndTurningOffClearsAllThree) {
  const WriteCase cases[] = {
      {T::Buttons, true, "100"}, {T::Steering, true, "010"}, {T::Tilt, true, "001"},
      {T::Buttons, false, "000"}, {T::Steering, false, "000"}, {T::Tilt, false, "000"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(std::to_string(schemeIndex(c.which)) + (c.on ? " on" : " off"));
    // Every key starts at 1, so choosing Steering must clear the other two to reach "010", and
    // turning Steering off must give "000" rather than "101".
    saveKeys(1, 1, 1);
    writeSchemeChoice(c.which, c.on);
    EXPECT_EQ(savedKeys(), c.keys);
  }
}

struct HandlerCase {
  SchemeToggle which;
  const char* before;  // toggles Buttons, Steering, Tilt as the player left them
  int scheme;          // in use afterwards (3: untouched)
  const char* keys;
  const char* after;   // toggles afterwards
};

// The handler reads the new state from the toggle itself. Steering in "111" is on, so the scheme
// becomes 2 and both keys and toggles end as "010". Buttons in "011" is off, so the keys are
// cleared but the scheme and the other two toggles stay as they were.
TEST_F(Preferences, AToggleHandlerSwitchesWritesAndUnticksTheSameWayInBothStepOrders) {
  const HandlerCase cases[] = {
      {T::Buttons, "111", 0, "100", "100"},  {T::Steering, "111", 2, "010", "010"},
      {T::Tilt, "111", 1, "001", "001"},     {T::Steering, "010", 2, "010", "010"},
      {T::Buttons, "011", 3, "000", "011"},  {T::Steering, "101", 3, "000", "101"},
      {T::Tilt, "000", 3, "000", "000"},
  };
  for (SchemeSteps steps : {SchemeSteps::SwitchThenWrite, SchemeSteps::WriteThenSwitch}) {
    for (const HandlerCase& c : cases) {
      SCOPED_TRACE(std::string(c.before) + " toggle " + std::to_string(schemeIndex(c.which)) +
                   (steps == SchemeSteps::SwitchThenWrite ? " (menu)" : " (gameplay)"));
      // None of the three toggles chooses 3, so finding it afterwards proves that no switch took
      // place. It is set again for each row because the scheme belongs to VehicleControls and not
      // to the fixture.
      VehicleControls::setScheme(3);
      saveKeys(1, 1, 1);
      setToggles(c.before);
      handleSchemeToggle(toggles, c.which, steps);
      EXPECT_EQ(VehicleControls::scheme(), c.scheme);
      EXPECT_EQ(savedKeys(), c.keys);
      EXPECT_EQ(toggleStates(), c.after);
    }
  }
}

TEST_F(Preferences, UntickingOthersNeverRunsTheirHandlers) {
  int runs = 0;
  // Only the two toggles that get unticked are counted. If the handler cleared them with a
  // notifying call, their own handlers would run in turn and could clear the key that was just
  // written.
  toggles.steering->addListener([&](bool) { ++runs; });
  toggles.tilt->addListener([&](bool) { ++runs; });
  setToggles("111");
  handleSchemeToggle(toggles, T::Buttons, SchemeSteps::WriteThenSwitch);
  EXPECT_EQ(toggleStates(), "100");
  EXPECT_EQ(runs, 0);
}

TEST_F(Preferences, MissingTogglesAreSkippedAndReadAsOff) {
  SchemeToggles none;
  saveKeys(0, 1, 0);
  VehicleControls::setScheme(3);
  none.showChoice(T::Steering);
  // With no toggle to read, Steering counts as off. The 1 saved for it is therefore cleared and
  // the scheme stays at 3.
  handleSchemeToggle(none, T::Steering, SchemeSteps::SwitchThenWrite);
  EXPECT_EQ(savedKeys(), "000");
  EXPECT_EQ(VehicleControls::scheme(), 3);
}

TEST_F(Preferences, OnlyTheFourKnownSchemeIndicesSwitch) {
  const struct {
    int index, scheme;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 1}, {7, 1}, {-1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    // Starting from 1 makes a refused index visible: 4, 7 and -1 leave the scheme at 1. The keys
    // stay "000" because using an index does not save a choice.
    VehicleControls::setScheme(1);
    saveKeys(0, 0, 0);
    useSchemeIndex(c.index);
    EXPECT_EQ(VehicleControls::scheme(), c.scheme);
    EXPECT_EQ(savedKeys(), "000");
  }
}

TEST_F(Preferences, VolumesAndAudioTogglesFollowOnlyExactlyOneOrZero) {
  AudioSource& source = rt.create("Music").add<AudioSource>();
  Toggle& toggle = rt.create("MusicToggle").add<Toggle>();
  const struct {
    float saved;
    float volume;
    bool on;
  } cases[] = {{1.0f, 1.0f, true}, {0.0f, 0.0f, false}, {0.5f, 0.3f, true}, {-1.0f, 0.3f, true}, {1.0001f, 0.3f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    // 0.3 is not a volume that applyVolume sets in this table, so reading it back means the source
    // was left alone, as for a saved 0.5 or 1.0001.
    source.setVolume(0.3f);
    // The toggle starts on, so only a saved value of exactly 0 is seen to change it.
    toggle.setIsOnWithoutNotify(true);
    applyVolume(&source, c.saved);
    showAudioToggle(&toggle, c.saved);
    EXPECT_FLOAT_EQ(source.volume(), c.volume);
    EXPECT_EQ(toggle.isOn(), c.on);
  }
  applyVolume(nullptr, 1.0f);  // an empty reference is skipped
  showAudioToggle(nullptr, 0.0f);
}

TEST_F(Preferences, SavingAnAudioToggleWritesOneOrZeroAndSetsTheVolume) {
  AudioSource& source = rt.create("Click").add<AudioSource>();
  Toggle& toggle = rt.create("Sound").add<Toggle>();
  // Off is saved first and on second, so both the key and the volume have to follow the toggle in
  // each direction.
  toggle.setIsOnWithoutNotify(false);
  saveAudioToggle(keys::SoundValue, &toggle, &source);
  EXPECT_EQ(readFloat(keys::SoundValue), 0.0f);
  EXPECT_EQ(source.volume(), 0.0f);
  toggle.setIsOnWithoutNotify(true);
  saveAudioToggle(keys::SoundValue, &toggle, &source);
  EXPECT_EQ(readFloat(keys::SoundValue), 1.0f);
  EXPECT_EQ(source.volume(), 1.0f);
  saveAudioToggle(keys::MusicValue, nullptr, nullptr);  // no toggle reads as off
  EXPECT_EQ(readFloat(keys::MusicValue), 0.0f);
}

TEST_F(Preferences, SoundEffectsPlayOnlyWhileSoundValueIsExactlyOne) {
  AudioSource& sfx = rt.create("Sfx").add<AudioSource>();
  sfx.setClip("click");
  for (float value : {0.0f, 0.5f, 1.0f}) {
    SCOPED_TRACE(value);
    // Stops the source first, so a sound started in an earlier round cannot pass for one started
    // in this round.
    sfx.stop();
    writeFloat(keys::SoundValue, value);
    playIfSoundOn(&sfx);
    EXPECT_EQ(sfx.isPlaying(), value == 1.0f);
  }
}

}  // namespace
}  // namespace ih::testing
