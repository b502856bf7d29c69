// Automation scripts: drive the real game from a text file, one command a line.
//
//   # comments and blank lines are ignored; quote arguments with spaces
//   set int "Level Number" 0        saved settings (lines before the first wait
//   set float "Sound Value" 1        run before the first frame)
//   wait 2.5                         seconds of frame time
//   wait frames 10
//   wait until <expectation> [within S]   (default 30 s; fails if never true)
//   click Canvas/Panel/Play          a pointer pressed and released at the
//                                    UI object's centre; fails if something covers it
//   press Canvas/Throttle            pointer down there
//   release Canvas/Throttle          pointer up
//   tap Canvas/Panel/Play            a finger down and up at its centre
//   touch Canvas/Throttle            a finger held there (a second one while
//   lift Canvas/Throttle             one is down is an extra touch); lifted
//   drag Controls/Wheel 80 -20       the finger held there moves (pixels, up positive)
//   touch at 0.25 0.5 / lift at 0.25 0.5   a finger on the open screen (fractions
//                                    of its width and height from the bottom left)
//   tilt 20 / padtilt -20            the device's / the pad's accelerometer reads
//                                    it rolled that many degrees right (left if negative)
//   pad A / padhold Start 0.5        a gamepad button pressed / held
//   padaxis LeftX -1                 a stick or trigger moved (up positive)
//   toggle Canvas/Settings/Sound on  set a toggle
//   key Escape                       press and release a key
//   hold Up 2.0                      hold a key for seconds
//   keydown Up / keyup Up
//   autopilot on|off
//   expect scene GamePlay
//   expect log "Level Number 0"      seen since the last expectation
//   expect log ever "Level*"         seen at any time; * and ? are wildcards
//   expect nolog "text"              not seen since the last expectation
//   expect int "Level Completed" 2
//   expect float "Sound Value" 1
//   expect active Canvas/Panel true
//   expect text Canvas/Label "00:00:00"
//   expect picture "Driving Controls/Wheel/Picture" ship_wheel   an image's picture
//   expect playing Sounds/Music true    an audio source's play state
//   expect file analytics.jsonl "*level_completed*"   a line of a file in the data folder
//   expect file analytics.jsonl 2 "*Career*"           its second line
//   screenshot out.png
//   quit
//
// The first failed expectation stops the run with exit code 1 and a message
// naming the line and what was seen instead.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"

namespace ih::app {

// What a script can reach beyond the runtime itself; the app fills these in
// from the UI, the settings store and the vehicle package.
struct ScriptHooks {
  // A pointer at the widget's centre, routed as real input: false when it
  // would not reach it, and pointerObstacle says why (what covers it).
  std::function<bool(SceneObject&)> click, pointerDown, pointerUp;
  std::function<std::string(SceneObject&)> pointerObstacle;
  // Where a finger aimed at the widget lands (pixels, origin bottom-left).
  std::function<std::optional<Vec2f>(SceneObject&)> touchPoint;
  // Devices as their events: a finger down or up at a point; a pad plugged
  // in (empty, else why it could not be), its buttons (SDL's numbers) and
  // axes (as the game reads them).
  std::function<void(long long, float, float, bool)> finger;
  std::function<void(long long, float, float)> fingerMove;
  std::function<std::string()> plugPad;
  std::function<void(int, bool)> padButton;
  std::function<void(int, float)> padAxis;
  // The device's / the pad's accelerometer, rolled this many degrees to the right.
  std::function<void(float)> tilt, padTilt;
  std::function<bool(SceneObject&, bool)> setToggle;
  std::function<std::optional<std::string>(SceneObject&)> labelText;
  std::function<std::optional<bool>(SceneObject&)> audioPlaying;
  // The value of the slider on the object, or nothing when it has none.
  std::function<std::optional<float>(SceneObject&)> sliderValue;
  // The picture the image on the object shows, or nothing when it has no image.
  std::function<std::optional<std::string>(SceneObject&)> picture;
  // The colour alpha of the image on the object, or nothing when it has none.
  std::function<std::optional<float>(SceneObject&)> imageAlpha;
  // A flag of the running level (isGunAttach, isMissionCompleted, fading…), or
  // nothing when there is no level or no such flag.
  std::function<std::optional<bool>(const std::string&)> levelFlag;
  std::function<void(const std::string&, int)> setInt;
  std::function<void(const std::string&, float)> setFloat;
  std::function<int(const std::string&)> getInt;
  std::function<float(const std::string&)> getFloat;
  std::function<bool(const std::string&)> hasKey;
  std::function<void(bool)> autopilot;
  // Puts the vehicle on the object at a point, keeping its heading: false when it has none.
  std::function<bool(SceneObject&, double, double, double)> placeVehicle;
  std::function<bool(const std::string&)> screenshot;
  // How fast the rotor on the object turns (degrees a second), or nothing when it has none.
  std::function<std::optional<float>(SceneObject&)> rotorSpeed;
  // The lines of a file in the data folder (a plain name), or nothing.
  std::function<std::optional<std::vector<std::string>>(const std::string&)> dataFileLines;
};

struct ScriptCommand {
  int line = 0;
  std::vector<std::string> words;
};

// Splits a script into commands; quoted words keep their spaces.
// Returns an error text naming the line on a syntax error.
std::optional<std::string> parseScript(const std::string& text, std::vector<ScriptCommand>& out);

bool wildcardMatch(std::string_view pattern, std::string_view text);

class ScriptRunner {
 public:
  ScriptRunner(Runtime& rt, ScriptHooks hooks, std::vector<ScriptCommand> commands, double frameTime);

  // Carries out the "set" lines at the top of the script, so that they are in
  // place before the first scene loads (a fresh install set up by the script).
  void applyLeadingSettings();
  // Runs commands up to the next wait; call before every frame.
  // Returns false once the script has ended (finished, quit or failed).
  bool beforeFrame();
  bool failed() const { return failed_; }
  bool finished() const { return done_; }
  const std::string& failure() const { return failure_; }
  // The line of the command carried out last (0 before the first).
  int currentLine() const;

 private:
  enum class Step { Next, Wait, Stop };
  struct Args;
  struct Command;
  struct Expectation;
  // Every command and every expectation, by name: adding one is one entry.
  static const std::vector<Command>& commandTable();
  static const std::vector<Expectation>& expectationTable();

  Step execute(const ScriptCommand& c);
  // Fails the run and returns false.
  bool fail(const ScriptCommand& c, const std::string& why);
  // True when the command has exactly `words` words; fails the run otherwise.
  bool need(const ScriptCommand& c, size_t words);
  long long framesFor(double seconds) const;
  // Evaluates an "expect ..." command's words (from index `at`); fills `seen` when false.
  std::optional<bool> check(const ScriptCommand& c, size_t at, std::string& seen, bool consume);
  SceneObject* object(const std::string& path) const;

  Runtime& rt_;
  ScriptHooks hooks_;
  std::vector<ScriptCommand> commands_;
  double frameTime_;
  size_t pc_ = 0;
  LogCapture log_;
  size_t logMark_ = 0;
  // The wait in progress.
  long long waitFrames_ = 0;
  const ScriptCommand* waitUntil_ = nullptr;
  size_t waitUntilAt_ = 0;
  // Keys to release after a hold.
  struct Held {
    Key key;
    long long framesLeft;
  };
  std::vector<Held> held_;
  std::vector<Key> tapped_;
  // Device releases due before the next frame (a tap) and after the wait (a hold).
  std::vector<std::function<void()>> afterFrame_, afterWait_;
  // Fingers held by touch, by the path they were put on.
  struct Finger {
    std::string path;
    long long id;
    Vec2f at;
  };
  std::vector<Finger> fingers_;
  long long nextFinger_ = 1;
  bool failed_ = false, done_ = false;
  std::string failure_;
};

}  // namespace ih::app
