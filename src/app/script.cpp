/*
 * Turns script text into commands and plays them against a running game, frame by frame.
 * parseScript() splits lines into words, and ScriptRunner looks up the first word in a table that
 * pairs a parser with an action; expectations go through a second table of the same shape by way
 * of check(). beforeFrame() drives it: it releases what earlier commands left pressed, serves a
 * pending wait, then executes commands until one waits, stops or fails. A failure is recorded by
 * fail() and ends the run. The game is reached through rt_ and the hooks, and a hook left empty
 * mostly turns into a failure saying what the build lacks.
 */
#include "app/script.hpp"

#include "app/script_devices.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <utility>

namespace ih::app {

// Returns a message on a mistake and nullopt on success; commands read before the mistake stay in
// `out`. Lines count from 1, blank ones included, so messages agree with an editor. For example,
// text HUD "a b" # note becomes the three words text, HUD and a b.
std::optional<std::string> parseScript(const std::string& text, std::vector<ScriptCommand>& out) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    ScriptCommand cmd;
    cmd.line = number;
    std::string word;
    // inWord is kept apart from `word` being non-empty so that "" yields an empty word instead of
    // vanishing.
    bool quoted = false, inWord = false;
    for (size_t i = 0; i < line.size(); ++i) {
      char ch = line[i];
      if (quoted) {
        // Inside quotes a backslash escapes a quote or another backslash and is otherwise an
        // ordinary character, so "a\n" stays a, backslash, n. Outside quotes it has no special
        // meaning.
        if (ch == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          word += line[++i];
        } else if (ch == '"') {
          quoted = false;
        } else {
          word += ch;
        }
      } else if (ch == '"') {
        // A quote may open in the middle of a word: ab"c d"e is the single word abc de.
        quoted = inWord = true;
      } else if (ch == '#' && !inWord) {
        // A # starts a comment where a word could begin; within a word, as in a#b, it is part of
        // the word.
        break;
      } else if (ch == ' ' || ch == '\t' || ch == '\r') {
        // Carriage return counts as a blank, so files with Windows line endings leave no stray
        // character on the last word.
        if (inWord) cmd.words.push_back(word);
        word.clear();
        inWord = false;
      } else {
        word += ch;
        inWord = true;
      }
    }
    // A quoted word cannot run over the end of its line.
    if (quoted) return "line " + std::to_string(number) + ": unclosed quote";
    if (inWord) cmd.words.push_back(word);
    // Blank and comment-only lines add no command, so words[0] exists in what is stored; the quit
    // check below, execute() and applyLeadingSettings() read it untested.
    if (!cmd.words.empty()) out.push_back(std::move(cmd));
  }
  // Nothing branches, so whatever follows a quit can never run: a mistake
  // better said than silently skipped.
  for (size_t i = 0; i + 1 < out.size(); ++i)
    if (out[i].words[0] == "quit")
      return "line " + std::to_string(out[i + 1].line) + ": never run: the script quits at line " +
             std::to_string(out[i].line);
  return std::nullopt;
}

// Compares the whole text and goes back to the latest star alone when characters differ, without
// recursion. For a*bc against abxbc the star first takes nothing, b matches, c meets x, and the
// star is widened twice until bc lines up with the end.
bool wildcardMatch(std::string_view p, std::string_view t) {
  size_t pi = 0, ti = 0, star = std::string_view::npos, mark = 0;
  while (ti < t.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == t[ti])) {
      ++pi;
      ++ti;
    } else if (pi < p.size() && p[pi] == '*') {
      // `star` remembers the pattern position and `mark` the text position where the star's run
      // begins, empty to start with.
      star = pi++;
      mark = ti;
    } else if (star != std::string_view::npos) {
      // Resumes right after the star with its run one character longer. `mark` moves forward each
      // time, so the loop ends.
      pi = star + 1;
      ti = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // With the text used up, leftover stars may stand for nothing: ab* matches ab, while abc does
  // not.
  return pi == p.size();
}

namespace {
// Rebuilds a command for messages. Words that are empty or hold a space get quotes back, so the
// reader sees where they begin and end; comments and the original spacing are gone.
std::string joinWords(const ScriptCommand& c) {
  std::string s;
  for (auto& w : c.words) {
    if (!s.empty()) s += ' ';
    s += w.find(' ') != std::string::npos || w.empty() ? "\"" + w + "\"" : w;
  }
  return s;
}

bool isPattern(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

std::optional<double> number(const std::string& s) {
  try {
    size_t used = 0;
    double v = std::stod(s, &used);
    // stod() stops at the first character it cannot use, so 12x would read as 12 without the
    // length test. It also accepts inf and nan, which isfinite() turns away; what it cannot read
    // at all throws and lands in the catch.
    if (used != s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
  } catch (...) {
    return std::nullopt;
  }
}

// Bounds of what a script may ask for: past these a number is a typo, and
// converting it to frames or a line number would overflow.
constexpr double kMaxSeconds = 1e6;
constexpr double kMaxFrames = 1e8;
constexpr double kMaxLine = 1e9;

// A number within [lo, hi]; whole numbers only when `whole`.
std::optional<double> numberIn(const std::string& s, double lo, double hi, bool whole) {
  auto v = number(s);
  // Both ends are included. With `whole`, 1e3 and 2.0 pass and 2.5 does not.
  if (!v || *v < lo || *v > hi || (whole && *v != std::floor(*v))) return std::nullopt;
  return v;
}

// Ten digits keep the limits readable: at the stream's default of six, 1000000 would print as
// 1e+06.
std::string text(double v) {
  std::ostringstream o;
  o.precision(10);
  o << v;
  return o.str();
}

std::string range(double lo, double hi) { return " from " + text(lo) + " to " + text(hi); }

// The value of a saved int or float setting, as the store can hold it.
std::optional<double> settingValue(bool isInt, const std::string& s) {
  if (isInt)
    return numberIn(s, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), true);
  // The lower end is -max() because min() of a float type is its smallest positive normal value,
  // not its most negative one.
  return numberIn(s, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), false);
}

std::string settingRange(bool isInt) {
  return isInt ? "expected an integer" + range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max())
               : "expected a number a float can hold";
}

// Nothing for other spellings, upper case included, so callers can word their own error.
std::optional<bool> flag(const std::string& s) {
  if (s == "on" || s == "true" || s == "1") return true;
  if (s == "off" || s == "false" || s == "0") return false;
  return std::nullopt;
}
}  // namespace

// frameTime is the length of a frame in seconds and must be above 0, since framesFor() divides by
// it. commands_ must not change after this: waitUntil_ points into it.
ScriptRunner::ScriptRunner(Runtime& rt, ScriptHooks hooks, std::vector<ScriptCommand> commands, double frameTime)
    : rt_(rt), hooks_(std::move(hooks)), commands_(std::move(commands)), frameTime_(frameTime) {}

// Looked up by path at each use instead of being kept, so an expectation repeated over frames
// notices objects that appear or go away.
SceneObject* ScriptRunner::object(const std::string& path) const { return rt_.findIncludingInactive(path); }

bool ScriptRunner::fail(const ScriptCommand& c, const std::string& why) {
  failed_ = true;
  failure_ = "line " + std::to_string(c.line) + ": " + joinWords(c) + ": " + why;
  return false;
}

// Runs the unbroken series of set commands at the head of the script. pc_ moves past them, so
// beforeFrame() does not repeat them; a failure here is reported by its first call returning
// false.
void ScriptRunner::applyLeadingSettings() {
  while (pc_ < commands_.size() && commands_[pc_].words[0] == "set" && !failed_) execute(commands_[pc_++]);
}

// Meant to be called once ahead of each frame, since one call counts as one frame of waiting. True
// means the frame should run; false means the script is over, by failure or by reaching its end.
bool ScriptRunner::beforeFrame() {
  if (failed_ || done_) return false;
  // Keys pressed by the key command during the previous call have been down for one frame and go
  // up before new commands act.
  for (Key k : tapped_) rt_.input().injectKey(k, false);
  tapped_.clear();
  // The list is emptied before its entries run, so a callback that queued another release would
  // not disturb this loop.
  for (auto& up : std::exchange(afterFrame_, {})) up();

  if (waitUntil_) {
    std::string seen;
    // The expectation is parsed and tested afresh on each frame of the wait.
    auto ok = check(*waitUntil_, waitUntilAt_, seen, true);
    if (!ok) return false;  // check() already failed the run
    if (*ok) {
      waitUntil_ = nullptr;
      // Falls through to the command loop, so the next command runs in the same frame in which the
      // condition came true.
      waitFrames_ = 0;
    } else if (--waitFrames_ <= 0) {
      // The wait command tested once already before counting began. With a limit of 3 frames, the
      // calls after it leave 2, then 1, and the third miss fails with what was last seen.
      return fail(*waitUntil_, "not seen in time; saw " + seen);
    } else {
      return true;
    }
  } else if (waitFrames_ > 0) {
    // With waitFrames_ at 2, this call leaves 1 and lets another frame run; the next leaves 0 and
    // carries on with the commands, so two frames have passed.
    if (--waitFrames_ > 0) return true;
    // The time of hold is up: its key is released here, as are pad buttons queued by padhold,
    // before the following command starts.
    for (Held& h : held_) rt_.input().injectKey(h.key, false);
    held_.clear();
    for (auto& up : std::exchange(afterWait_, {})) up();
  }

  while (pc_ < commands_.size()) {
    // pc_ moves on before the command executes, which is why currentLine() looks one back.
    const ScriptCommand& c = commands_[pc_++];
    Step s = execute(c);
    // Tested ahead of Stop because a failing command returns Stop too, and done_ is meant for a
    // script that ended normally.
    if (failed_) return false;
    if (s == Step::Stop) {
      done_ = true;
      return false;
    }
    if (s == Step::Wait) return true;
  }
  // Running out of commands ends the script as quit does.
  done_ = true;
  return false;
}

// What a command's or an expectation's parser hands on to its action.
struct ScriptRunner::Args {
  SceneObject* object = nullptr;
  Key key = Key::None;
  // Its meaning belongs to the command: a setting, a stick's push, degrees, metres, or the lower
  // bound of a range.
  double value = 0;
  double high = 0;              // alpha: the upper bound, `value` the lower
  // Also used for the screen fractions of touch at, the distances of drag and the point that
  // distance measures from.
  double point[3] = {0, 0, 0};  // place: where the vehicle goes
  long long frames = 0;
  // Besides on and off, this holds the side in above or below, true for above.
  bool on = false;
  bool until = false;      // wait until: the expectation starts at word 2
  bool isInt = false;      // set / expect: an int setting, else a float
  bool ever = false;       // log ever
  size_t line = 0;         // file: the line number, 0 for any line
  int code = 0;            // pad: SDL's number of the button or axis
  // `name` is a path, setting, flag, scene or file; `pattern` is the text to match, or a class
  // name, picture name or the target's path.
  std::string name, pattern;
};

// A command: its first word, the parser that checks and converts the other
// words (false after failing the run), and the action that carries it out.
struct ScriptRunner::Command {
  std::string_view name;
  // Plain function pointers, so table entries must be lambdas without captures; the helpers they
  // share are static constexpr for that reason.
  bool (*parse)(ScriptRunner&, const ScriptCommand&, Args&);
  Step (*act)(ScriptRunner&, const ScriptCommand&, const Args&);
};

// An expectation: its first word, a parser given the words from `at` (`count`
// of them, the name included) and the test, which fills `seen` when false.
struct ScriptRunner::Expectation {
  std::string_view name;
  // `at` is 1 under expect and 2 under wait until, so a parser must index from it and not from the
  // start of the line.
  bool (*parse)(ScriptRunner&, const ScriptCommand&, size_t at, size_t count, Args&);
  std::optional<bool> (*holds)(ScriptRunner&, const ScriptCommand&, const Args&, std::string& seen, bool consume);
};

// `words` includes the command's own name, hence the minus one: need(c, 2) on a bare click reports
// "expected 1 argument(s)".
bool ScriptRunner::need(const ScriptCommand& c, size_t words) {
  if (c.words.size() == words) return true;
  return fail(c, "expected " + std::to_string(words - 1) + " argument(s)");
}

int ScriptRunner::currentLine() const {
  // 0 means that no command has been started yet.
  if (pc_ == 0 || commands_.empty()) return 0;
  return commands_[std::min(pc_, commands_.size()) - 1].line;
}

long long ScriptRunner::framesFor(double seconds) const {
  // Rounds to the nearest frame but gives at least one, so wait 0 still lets a frame pass. At 1/60
  // s, 0.5 s is 30 frames, and 0.001 s rounds to 0 and is raised to 1.
  return std::max<long long>(1, std::llround(seconds / frameTime_));
}

// Built on the first call and shared by later ones. Parsers check the words and fill Args; actions
// run right after them in the same execute() call, so an object pointer found by the parser has
// not had a frame in which to go stale.
const std::vector<ScriptRunner::Command>& ScriptRunner::commandTable() {
  using R = ScriptRunner;
  using C = const ScriptCommand&;
  // Parsers several commands share.
  static constexpr auto anything = [](R&, C, Args&) { return true; };
  static constexpr auto path = [](R& r, C c, Args& a) {
    if (!r.need(c, 2)) return false;
    a.object = r.object(c.words[1]);
    return a.object ? true : r.fail(c, "no object at this path");
  };
  static constexpr auto key = [](R& r, C c, Args& a) {
    if (!r.need(c, 2)) return false;
    a.key = keyFromName(c.words[1]);
    return a.key != Key::None ? true : r.fail(c, "unknown key name");
  };
  static constexpr auto onOff = [](R& r, C c, Args& a) {
    if (!r.need(c, 2)) return false;
    auto on = flag(c.words[1]);
    if (!on) return r.fail(c, "expected on or off");
    a.on = *on;
    return true;
  };
  // Pointer commands differ only in the hook they call; a pointer that would
  // not reach the widget (covered, inactive, ...) fails the run saying why.
  static constexpr auto pointer = [](R& r, C c, SceneObject& o, const std::function<bool(SceneObject&)>& hook) {
    // The comma expression records the failure and then yields Stop as the value; the pattern
    // recurs throughout the table.
    if (!hook) return r.fail(c, "this build has no UI"), Step::Stop;
    if (!hook(o)) {
      // The reason is asked for after the hook refused. With none given, the message depends on
      // whether the object is active in the hierarchy.
      std::string why = r.hooks_.pointerObstacle ? r.hooks_.pointerObstacle(o) : "";
      if (why.empty()) why = o.activeInHierarchy() ? "not a widget that takes presses" : "the object is inactive";
      return r.fail(c, why), Step::Stop;
    }
    return Step::Next;
  };

  // A finger aimed at a widget: fails as a pointer would if it would not reach it.
  static constexpr auto aim = [](R& r, C c, SceneObject& o) -> std::optional<Vec2f> {
    if (!r.hooks_.touchPoint || !r.hooks_.finger) return r.fail(c, "this build has no touch screen"), std::nullopt;
    // Asked before the touch, unlike in `pointer`: a finger goes down at a screen position, not on
    // a given object, so something in front of the widget has to be noticed beforehand.
    std::string why = r.hooks_.pointerObstacle ? r.hooks_.pointerObstacle(o) : "";
    auto at = why.empty() ? r.hooks_.touchPoint(o) : std::nullopt;
    if (!at) {
      if (why.empty()) why = o.activeInHierarchy() ? "not a widget that takes presses" : "the object is inactive";
      return r.fail(c, why), std::nullopt;
    }
    return at;
  };
  // `words` differs by command: pad has a name alone, padhold a time as well.
  static constexpr auto padButton = [](R& r, C c, Args& a, size_t words) {
    if (!r.need(c, words)) return false;
    auto b = padButtonFromName(c.words[1]);
    if (!b)
      return r.fail(c,
                    "unknown pad button (A, B, X, Y, Back, Start, DpadUp, DpadDown, DpadLeft, DpadRight, "
                    "LeftShoulder, RightShoulder)");
    a.code = *b;
    return true;
  };
  // touch / lift: a widget's path, or "at FX FY", a point of the open screen
  // (fractions of its width and height from the bottom left).
  static constexpr auto pathOrPoint = [](R& r, C c, Args& a) {
    // Anything that is not at followed by more words is read as a path, so a lone "touch at" looks
    // for an object called at.
    if (c.words.size() < 3 || c.words[1] != "at") return path(r, c, a);
    if (c.words.size() != 4) return r.fail(c, "expected at and two fractions of the screen");
    auto fx = numberIn(c.words[2], 0, 1, false), fy = numberIn(c.words[3], 0, 1, false);
    if (!fx || !fy) return r.fail(c, "expected two fractions of the screen" + range(0, 1));
    a.object = nullptr;
    a.point[0] = *fx;
    a.point[1] = *fy;
    return true;
  };
  // Where a finger is held, as its commands name it.
  static constexpr auto fingerPlace = [](C c) {
    // This string ties touch to lift, so both must spell the place alike: a finger put down with
    // touch at 0.5 0.5 is not found by lift at .5 .5.
    std::string where = c.words[1];
    for (size_t i = 2; i < c.words.size(); ++i) where += " " + c.words[i];
    return where;
  };
  static constexpr auto screenPoint = [](R& r, C c, const Args& a) -> std::optional<Vec2f> {
    if (!r.hooks_.finger) return r.fail(c, "this build has no touch screen"), std::nullopt;
    // Fractions are scaled by the current screen size: 0.25 and 0.5 on 1280 by 720 give the point
    // 320, 360.
    const Screen& s = r.rt_.screen();
    return Vec2f{static_cast<float>(a.point[0] * s.width), static_cast<float>(a.point[1] * s.height)};
  };
  static constexpr auto degrees = [](R& r, C c, Args& a) {
    if (!r.need(c, 2)) return false;
    auto v = numberIn(c.words[1], -90, 90, false);
    if (!v) return r.fail(c, "expected degrees of roll" + range(-90, 90));
    a.value = *v;
    return true;
  };
  // The pad is plugged in before its first event, as a player's would be.
  static constexpr auto plugged = [](R& r, C c) {
    if (!r.hooks_.plugPad || !r.hooks_.padButton || !r.hooks_.padAxis)
      return r.fail(c, "this build has no gamepad");
    // An empty answer means the pad is there; other text is the reason for the failure. Callers
    // test their own words first, so a mistyped command does not plug a pad in.
    std::string why = r.hooks_.plugPad();
    return why.empty() ? true : r.fail(c, why);
  };

  static const std::vector<Command> table = {
      {"wait",
       [](R& r, C c, Args& a) {
         const auto& w = c.words;
         if (w.size() == 3 && w[1] == "frames") {
           auto n = numberIn(w[2], 1, kMaxFrames, true);
           if (!n) return r.fail(c, "expected a frame count" + range(1, kMaxFrames));
           a.frames = static_cast<long long>(*n);
           return true;
         }
         if (w.size() >= 3 && w[1] == "until") {
           // wait until <expect words...> [within S]
           double within = 30;
           // Five words is the least that can hold wait, until, something to expect, within and a
           // time. Without the ending the limit stays at 30 seconds.
           if (w.size() >= 5 && w[w.size() - 2] == "within") {
             auto s = numberIn(w.back(), 0, kMaxSeconds, false);
             if (!s || *s <= 0) return r.fail(c, "expected seconds after within, more than 0 and at most " + text(kMaxSeconds));
             within = *s;
           }
           a.until = true;
           // For wait until this is the limit, not the length of the wait.
           a.frames = r.framesFor(within);
           return true;
         }
         if (!r.need(c, 2)) return false;
         auto s = numberIn(w[1], 0, kMaxSeconds, false);
         if (!s) return r.fail(c, "expected seconds" + range(0, kMaxSeconds));
         a.frames = r.framesFor(*s);
         return true;
       },
       [](R& r, C c, const Args& a) {
         r.waitFrames_ = a.frames;
         if (!a.until) return Step::Wait;
         // The command is an element of commands_, so the pointer stays good across frames.
         r.waitUntil_ = &c;
         r.waitUntilAt_ = 2;
         std::string seen;
         // Tested at once: a condition that already holds costs no frame, and a malformed one
         // fails now instead of after waiting.
         auto ok = r.check(c, 2, seen, true);
         if (!ok) return Step::Stop;
         if (*ok) {
           // Both are cleared, or the next beforeFrame() would go on serving a wait that is over.
           r.waitUntil_ = nullptr;
           r.waitFrames_ = 0;
           return Step::Next;
         }
         return Step::Wait;
       }},
      {"click", path, [](R& r, C c, const Args& a) { return pointer(r, c, *a.object, r.hooks_.click); }},
      {"press", path, [](R& r, C c, const Args& a) { return pointer(r, c, *a.object, r.hooks_.pointerDown); }},
      {"release", path, [](R& r, C c, const Args& a) { return pointer(r, c, *a.object, r.hooks_.pointerUp); }},
      {"tap", path,
       [](R& r, C c, const Args& a) {
         auto at = aim(r, c, *a.object);
         if (!at) return Step::Stop;
         // A fresh number per touch keeps this finger distinct from others still held.
         long long id = r.nextFinger_++;
         r.hooks_.finger(id, at->x, at->y, true);
         // Lifted where it came down, a frame later, as a quick tap is; the
         // next command comes a frame after that, so two taps stay two.
         r.afterFrame_.push_back([&r, id, p = *at] { r.hooks_.finger(id, p.x, p.y, false); });
         r.waitFrames_ = 2;
         return Step::Wait;
       }},
      {"touch", pathOrPoint,
       [](R& r, C c, const Args& a) {
         const std::string where = fingerPlace(c);
         // Fingers are found again by their place, so two at one place could not be told apart by
         // lift or drag.
         for (const Finger& f : r.fingers_)
           if (f.path == where) return r.fail(c, "a finger is already held there"), Step::Stop;
         auto at = a.object ? aim(r, c, *a.object) : screenPoint(r, c, a);
         if (!at) return Step::Stop;
         long long id = r.nextFinger_++;
         r.hooks_.finger(id, at->x, at->y, true);
         r.fingers_.push_back({where, id, *at});
         r.waitFrames_ = 1;  // down for a frame before anything else happens
         return Step::Wait;
       }},
      {"lift", pathOrPoint,
       [](R& r, C c, const Args&) {
         const std::string where = fingerPlace(c);
         auto it = std::find_if(r.fingers_.begin(), r.fingers_.end(),
                                [&](const Finger& f) { return f.path == where; });
         if (it == r.fingers_.end()) return r.fail(c, "no finger is held there"), Step::Stop;
         // Lifted where it was put: a finger that has not moved.
         r.hooks_.finger(it->id, it->at.x, it->at.y, false);
         r.fingers_.erase(it);
         r.waitFrames_ = 1;
         return Step::Wait;
       }},
      {"drag",
       // drag PATH DX DY: the finger held on PATH moves by DX, DY pixels (right, up).
       [](R& r, C c, Args& a) {
         if (!r.need(c, 4)) return false;
         auto dx = numberIn(c.words[2], -1e5, 1e5, false), dy = numberIn(c.words[3], -1e5, 1e5, false);
         if (!dx || !dy) return r.fail(c, "expected two distances in pixels" + range(-1e5, 1e5));
         a.point[0] = *dx;
         a.point[1] = *dy;
         return true;
       },
       [](R& r, C c, const Args& a) {
         auto it = std::find_if(r.fingers_.begin(), r.fingers_.end(),
                                [&](const Finger& f) { return f.path == c.words[1]; });
         if (it == r.fingers_.end()) return r.fail(c, "no finger is held there"), Step::Stop;
         // The stored position moves along, so a second drag goes on from where the first ended
         // and lift raises the finger at its latest point.
         it->at.x += static_cast<float>(a.point[0]);
         it->at.y += static_cast<float>(a.point[1]);
         r.hooks_.fingerMove(it->id, it->at.x, it->at.y);
         r.waitFrames_ = 1;
         return Step::Wait;
       }},
      {"pad", [](R& r, C c, Args& a) { return padButton(r, c, a, 2) && plugged(r, c); },
       [](R& r, C, const Args& a) {
         r.hooks_.padButton(a.code, true);
         // Pressed for a frame, released for a frame: two presses stay two.
         r.afterFrame_.push_back([&r, b = a.code] { r.hooks_.padButton(b, false); });
         r.waitFrames_ = 2;
         return Step::Wait;
       }},
      {"padhold",
       [](R& r, C c, Args& a) {
         if (!padButton(r, c, a, 3)) return false;
         auto s = numberIn(c.words[2], 0, kMaxSeconds, false);
         if (!s || *s <= 0) return r.fail(c, "expected seconds, more than 0 and at most " + text(kMaxSeconds));
         a.frames = r.framesFor(*s);
         return plugged(r, c);
       },
       [](R& r, C, const Args& a) {
         r.hooks_.padButton(a.code, true);
         // Queued for the end of the wait, where pad queues its release for the next frame, so the
         // button stays down for a.frames frames.
         r.afterWait_.push_back([&r, b = a.code] { r.hooks_.padButton(b, false); });
         r.waitFrames_ = a.frames;
         return Step::Wait;
       }},
      {"padaxis",
       [](R& r, C c, Args& a) {
         if (!r.need(c, 3)) return false;
         auto axis = padAxisFromName(c.words[1]);
         if (!axis) return r.fail(c, "unknown pad axis (LeftX, LeftY, RightX, LeftTrigger, RightTrigger)");
         const bool trigger = padAxisIsTrigger(*axis);
         // Triggers run from 0 to 1 and sticks from -1 to 1, so the lower bound depends on the
         // axis named.
         auto v = numberIn(c.words[2], trigger ? 0 : -1, 1, false);
         if (!v) return r.fail(c, trigger ? "expected a trigger's pull from 0 to 1" : "expected a stick's push from -1 to 1");
         a.code = *axis;
         a.value = *v;
         return plugged(r, c);
       },
       [](R& r, C, const Args& a) {
         // No release is queued, so the script must send 0 itself to let the axis go.
         r.hooks_.padAxis(a.code, static_cast<float>(a.value));
         return Step::Next;
       }},
      {"tilt", degrees,
       [](R& r, C c, const Args& a) {
         if (!r.hooks_.tilt) return r.fail(c, "this build has no motion sensor"), Step::Stop;
         r.hooks_.tilt(static_cast<float>(a.value));
         return Step::Next;
       }},
      {"padtilt", [](R& r, C c, Args& a) { return degrees(r, c, a) && plugged(r, c); },
       [](R& r, C c, const Args& a) {
         if (!r.hooks_.padTilt) return r.fail(c, "this build has no gamepad motion"), Step::Stop;
         r.hooks_.padTilt(static_cast<float>(a.value));
         return Step::Next;
       }},
      {"toggle",
       [](R& r, C c, Args& a) {
         if (!r.need(c, 3)) return false;
         a.object = r.object(c.words[1]);
         auto on = flag(c.words[2]);
         if (!a.object) return r.fail(c, "no object at this path");
         if (!on) return r.fail(c, "expected on or off");
         a.on = *on;
         return true;
       },
       [](R& r, C c, const Args& a) {
         // A missing hook and a toggle that refuses end in the same failure; an obstacle, when one
         // is reported, gives the better reason.
         if (!r.hooks_.setToggle || !r.hooks_.setToggle(*a.object, a.on)) {
           std::string why = r.hooks_.pointerObstacle ? r.hooks_.pointerObstacle(*a.object) : "";
           return r.fail(c, why.empty() ? "not an active toggle" : why), Step::Stop;
         }
         return Step::Next;
       }},
      {"key", key,
       [](R& r, C, const Args& a) {
         // Goes on without waiting, so several key commands in a row are down in the same frame,
         // as a chord. beforeFrame() releases them on its next call.
         r.rt_.input().injectKey(a.key, true);
         r.tapped_.push_back(a.key);
         return Step::Next;
       }},
      {"keydown", key,
       [](R& r, C, const Args& a) {
         // Stays down until a keyup for the same key, across waits as well.
         r.rt_.input().injectKey(a.key, true);
         return Step::Next;
       }},
      {"keyup", key,
       [](R& r, C, const Args& a) {
         r.rt_.input().injectKey(a.key, false);
         return Step::Next;
       }},
      {"hold",
       [](R& r, C c, Args& a) {
         if (!r.need(c, 3)) return false;
         a.key = keyFromName(c.words[1]);
         if (a.key == Key::None) return r.fail(c, "unknown key name");
         auto s = numberIn(c.words[2], 0, kMaxSeconds, false);
         if (!s || *s <= 0) return r.fail(c, "expected seconds, more than 0 and at most " + text(kMaxSeconds));
         a.frames = r.framesFor(*s);
         return true;
       },
       [](R& r, C, const Args& a) {
         r.rt_.input().injectKey(a.key, true);
         r.held_.push_back({a.key, 0});
         // The release is left to beforeFrame(), which lifts the keys in held_ once this count
         // reaches 0.
         r.waitFrames_ = a.frames;
         return Step::Wait;
       }},
      {"set",
       [](R& r, C c, Args& a) {
         if (!r.need(c, 4)) return false;
         a.isInt = c.words[1] == "int";
         if (!a.isInt && c.words[1] != "float") return r.fail(c, "expected int or float");
         // Tested apart from the range so the messages differ: abc is not a number, while 2.5 for
         // an int setting is one the setting cannot hold.
         if (!number(c.words[3])) return r.fail(c, "expected a number");
         auto v = settingValue(a.isInt, c.words[3]);
         if (!v) return r.fail(c, settingRange(a.isInt));
         a.name = c.words[2];
         a.value = *v;
         return true;
       },
       [](R& r, C c, const Args& a) {
         // Checks the one hook that will be called, chosen by type.
         if (a.isInt ? !r.hooks_.setInt : !r.hooks_.setFloat)
           return r.fail(c, "this build has no settings store"), Step::Stop;
         if (a.isInt)
           r.hooks_.setInt(a.name, static_cast<int>(a.value));
         else
           r.hooks_.setFloat(a.name, static_cast<float>(a.value));
         return Step::Next;
       }},
      {"place",
       // place PATH X Y Z: the vehicle on PATH stands at that point, still moving as it was.
       [](R& r, C c, Args& a) {
         if (!r.need(c, 5)) return false;
         for (int i = 0; i < 3; ++i) {
           auto v = number(c.words[2 + i]);
           if (!v || !std::isfinite(*v)) return r.fail(c, "expected three numbers");
           a.point[i] = *v;
         }
         a.object = r.object(c.words[1]);
         return a.object ? true : r.fail(c, "no object at this path");
       },
       [](R& r, C c, const Args& a) {
         if (!r.hooks_.placeVehicle || !r.hooks_.placeVehicle(*a.object, a.point[0], a.point[1], a.point[2]))
           return r.fail(c, "no vehicle on it"), Step::Stop;
         return Step::Next;
       }},
      {"autopilot", onOff,
       [](R& r, C c, const Args& a) {
         if (!r.hooks_.autopilot) return r.fail(c, "this build has no autopilot"), Step::Stop;
         r.hooks_.autopilot(a.on);
         return Step::Next;
       }},
      {"expect", anything,
       [](R& r, C c, const Args&) {
         std::string seen;
         // The expectation starts at word 1. No value means check() has already failed the run
         // with its own message, so nothing is added here.
         auto ok = r.check(c, 1, seen, true);
         if (!ok) return Step::Stop;
         if (!*ok) return r.fail(c, "saw " + seen), Step::Stop;
         return Step::Next;
       }},
      {"screenshot", [](R& r, C c, Args&) { return r.need(c, 2); },
       [](R& r, C c, const Args&) {
         if (!r.hooks_.screenshot || !r.hooks_.screenshot(c.words[1]))
           return r.fail(c, "no screenshot could be taken"), Step::Stop;
         // The picture is of the next frame, before any later command acts.
         r.waitFrames_ = 1;
         return Step::Wait;
       }},
      {"quit", anything, [](R&, C, const Args&) { return Step::Stop; }},
  };
  return table;
}

// Stop comes back for quit and for a failed command alike; callers tell them apart by failed_.
// Args starts out fresh, so nothing carries over from the command before.
ScriptRunner::Step ScriptRunner::execute(const ScriptCommand& c) {
  for (const Command& cmd : commandTable()) {
    if (cmd.name != c.words[0]) continue;
    Args a;
    if (!cmd.parse(*this, c, a)) return Step::Stop;
    return cmd.act(*this, c, a);
  }
  fail(c, "unknown command");
  return Step::Stop;
}

// Parsers and tests fail in different ways: a malformed expectation ends the run, while a test
// that returns false may be tried again under wait until. For that reason a missing object is an
// answer from the test, described in `seen`, and not a parse error.
const std::vector<ScriptRunner::Expectation>& ScriptRunner::expectationTable() {
  using R = ScriptRunner;
  using C = const ScriptCommand&;
  // `count` is the expectation's words with its name; these check the rest.
  static constexpr auto need = [](R& r, C c, size_t at, size_t count, size_t args) {
    if (count == args + 1) return true;
    return r.fail(c, "expected " + std::to_string(args) + " argument(s) after " + c.words[at]);
  };
  static constexpr auto pathAndFlag = [](R& r, C c, size_t at, size_t count, Args& a) {
    if (!need(r, c, at, count, 2)) return false;
    auto want = flag(c.words[at + 2]);
    if (!want) return r.fail(c, "expected true or false");
    // Keeps the path and not the object, unlike the command parsers, so wait until can wait for an
    // object that does not exist yet.
    a.name = c.words[at + 1];
    a.on = *want;
    return true;
  };
  // PATH WORD: the word (a text pattern, a picture's name) in `pattern`.
  static constexpr auto pathAndWord = [](R& r, C c, size_t at, size_t count, Args& a) {
    if (!need(r, c, at, count, 2)) return false;
    a.name = c.words[at + 1];
    a.pattern = c.words[at + 2];
    return true;
  };
  // The object an expectation reads; null, and said so in `seen`, when it is not there.
  static constexpr auto named = [](R& r, const Args& a, std::string& seen) -> SceneObject* {
    SceneObject* o = r.object(a.name);
    if (!o) seen = "no such object";
    return o;
  };
  static constexpr auto matches = [](const std::string& pattern, const std::string& text) {
    // Without * or ? the texts must be equal; there is no search for a part of the line.
    return isPattern(pattern) ? wildcardMatch(pattern, text) : text == pattern;
  };
  static constexpr auto setting = [](R& r, C c, size_t at, size_t count, Args& a) {
    if (!need(r, c, at, count, 2)) return false;
    auto want = number(c.words[at + 2]);
    if (!want) return r.fail(c, "expected a number");
    // Settled here so that the int and float tests can call the hooks without asking again.
    if (!r.hooks_.getInt || !r.hooks_.getFloat) return r.fail(c, "this build has no settings store");
    a.isInt = c.words[at] == "int";
    want = settingValue(a.isInt, c.words[at + 2]);
    if (!want) return r.fail(c, settingRange(a.isInt));
    a.name = c.words[at + 1];
    a.value = *want;
    return true;
  };
  // PATH above|below X: `on` for above.
  static constexpr auto aboveOrBelow = [](R& r, C c, size_t at, size_t count, Args& a) {
    if (!need(r, c, at, count, 3)) return false;
    const std::string& side = c.words[at + 2];
    if (side != "above" && side != "below") return r.fail(c, "expected above or below");
    auto want = number(c.words[at + 3]);
    if (!want || !std::isfinite(*want)) return r.fail(c, "expected a number");
    a.name = c.words[at + 1];
    a.on = side == "above";
    a.value = *want;
    return true;
  };
  static constexpr auto logLine = [](R& r, C c, size_t at, size_t count, Args& a) {
    // Needs three words to count: log ever X searches the whole log, but log ever by itself looks
    // for a line reading "ever".
    a.ever = count == 3 && c.words[at + 1] == "ever";
    if (!a.ever && !need(r, c, at, count, 1)) return false;
    a.pattern = c.words[at + (a.ever ? 2 : 1)];
    return true;
  };
  // Whether a matching line was written; consuming moves the mark past it.
  // The lines are searched where they are: a long run logs many, and each
  // expectation copying them all would make it slower the longer it ran.
  static constexpr auto logged = [](R& r, const Args& a, bool consumeWhenMissing, bool consume, size_t& from,
                                    size_t& total) {
    // Taken before the search, so a line written in the meantime would lie beyond the new mark and
    // still be there for the next expectation.
    total = r.log_.size();
    from = a.ever ? 0 : std::min(r.logMark_, total);
    bool found = r.log_.find(from, [&](const LogLine& l) { return matches(a.pattern, l.text); }) !=
                 static_cast<size_t>(-1);
    // The mark goes to the end of the log, not just behind the match. With A and B both new,
    // expect log A passes both, and a following expect log B fails unless it says ever.
    if (consume && (consumeWhenMissing || found)) r.logMark_ = total;
    return found;
  };

  static const std::vector<Expectation> table = {
      {"scene",
       [](R& r, C c, size_t at, size_t count, Args& a) {
         if (!need(r, c, at, count, 1)) return false;
         a.name = c.words[at + 1];
         return true;
       },
       [](R& r, C, const Args& a, std::string& seen, bool) -> std::optional<bool> {
         seen = "scene \"" + r.rt_.activeSceneName() + "\"";
         return r.rt_.activeSceneName() == a.name;
       }},
      {"log", logLine,
       [](R& r, C, const Args& a, std::string& seen, bool consume) -> std::optional<bool> {
         size_t from = 0, total = 0;
         // A miss leaves the mark alone, so wait until keeps searching the same lines plus
         // whatever has been added.
         bool found = logged(r, a, false, consume, from, total);
         seen = total > from ? "last line \"" + r.log_.lastText() + "\"" : "no new lines";
         return found;
       }},
      {"nolog", logLine,
       [](R& r, C, const Args& a, std::string& seen, bool consume) -> std::optional<bool> {
         size_t from = 0, total = 0;
         // Moves the mark found or not, so the next expectation starts with the lines logged after
         // this one.
         bool found = logged(r, a, true, consume, from, total);
         seen = "that line";
         return !found;
       }},
      {"int", setting,
       [](R& r, C, const Args& a, std::string& seen, bool) -> std::optional<bool> {
         int v = r.hooks_.getInt(a.name);
         seen = numberText(v);
         // A double holds any 32-bit int exactly, so this comparison loses nothing.
         return static_cast<double>(v) == a.value;
       }},
      {"float", setting,
       [](R& r, C, const Args& a, std::string& seen, bool) -> std::optional<bool> {
         float v = r.hooks_.getFloat(a.name);
         seen = numberText(v);
         // The script's number is narrowed first: 0.1 as a double differs from 0.1 as a float, and
         // the two would not compare equal.
         return v == static_cast<float>(a.value);
       }},
      {"active", pathAndFlag,
       [](R& r, C, const Args& a, std::string& seen, bool) -> std::optional<bool> {
         SceneObject* o = r.object(a.name);
         // A missing object counts as inactive, so active PATH false holds for it while `seen`
         // still says that it is not there.
         bool active = o && o->activeInHierarchy();
         seen = o ? (active ? "active" : "inactive") : "no such object";
         return active == a.on;
       }},
      {"text",
       pathAndWord,
       [](R& r, C, const Args& a, std::string& seen, bool) -> std::optional<bool> {
         SceneObject* o = named(r, a, seen);
         if (!o) return false;
         // A missing hook and an object without a label give the same answer, "no label on it".
         auto text = r.hooks_.labelText ? r.hooks_.labelText(*o) : std::nullopt;
         if (!text) {
           seen = "no label on it";
           return false;
         }
         seen = "\"" + *text + "\"";
         return matches(a.pattern, *text);
       }},
      {"enabled",
       // enabled PATH CLASS true|false: the component of that class on PATH is (not) enabled.
       [](R& r, C c, size_t at, size_t count, Args& a) {
         if (!need(r, c, at, count, 3)) return false;
         auto want = flag(c.words[at + 3]);
         if (!want) return r.fail(c, "expected true or false");
         a.name = c.words[at + 1];
         a.pattern = c.words[at + 2];
         a.on = *want;
         return true;
       },
       [](R& r, C, const Args& a, std::string& seen, bool) -> std::optional<bool> {
         SceneObject* o = named(r, a, seen);
         if (!o) return false;
         for (auto& comp : o->components())
           if (a.pattern == comp->className()) {
             auto* b = dynamic_cast<Behaviour*>(comp.get());
             // A component that is not a Behaviour has no switch and counts as enabled. The first
             // component of the class decides.
             bool on = !b || b->enabled();
             seen = on ? "enabled" : "disabled";
             return on == a.on;
           }
         seen = "no " + a.pattern + " on it";
         return false;
       }},
      {"value",
       // value PATH X: the slider on PATH reads X.
       [](R& r, C c, size_t at, size_t count, Args& a) {
         if (!need(r, c, at, count, 2)) return false;
         auto want = number(c.words[at + 2]);
         if (!want) return r.fail(c, "expected a number");
         a.name = c.words[at + 1];
         a.value = *want;
         return true;
       },
       [](R& r, C, const Args& a, std::string& seen, bool) -> std::optional<bool> {
         SceneObject* o = r.object(a.name);
         auto v = o && r.hooks_.sliderValue ? r.hooks_.sliderValue(*o) : std::nullopt;
         if (!v) {
           seen = o ? "no slider on it" : "no such object";
           return false;
         }
         seen = numberText(*v);
         // An exact comparison, with the wanted number narrowed to the slider's own precision.
         return *v == static_cast<float>(a.value);
       }},
      {"alpha",
       // alpha PATH LO HI: the image on PATH is drawn with an alpha from LO to HI.
       [](R& r, C c, size_t at, size_t count, Args& a) {
         if (!need(r, c, at, count, 3)) return false;
         auto lo = number(c.words[at + 2]), hi = number(c.words[at + 3]);
         // Reversed bounds are refused as a mistake, since no alpha could lie between them. Both
         // ends count as inside.
         if (!lo || !hi || *lo > *hi) return r.fail(c, "expected two numbers, the lower first");
         a.name = c.words[at + 1];
         a.value = *lo;
         a.high = *hi;
         return true;
       },
       [](R& r, C, const Args& a, std::string& seen, bool) -> std::optional<bool> {
         SceneObject* o = r.object(a.name);
         auto v = o && r.hooks_.imageAlpha ? r.hooks_.imageAlpha(*o) : std::nullopt;
         if (!v) {
           seen = o ? "no image on it" : "no such object";
           return false;
         }
         seen = "alpha " + numberText(*v);
         return *v >= a.value && *v <= a.high;
       }},
      {"facing",
       // facing PATH TARGET DEGREES: PATH's forward axis points at TARGET's
       // position, give or take DEGREES.
       [](R& r, C c, size_t at, size_t count, Args& a) {
         if (!need(r, c, at, count, 3)) return false;
         auto deg = number(c.words[at + 3]);
         if (!deg || *deg < 0 || *deg > 180) return r.fail(c, "expected an angle from 0 to 180 degrees");
         a.name = c.words[at + 1];
         a.pattern = c.words[at + 2];
         a.value = *deg;
         return true;
       },
       [](R& r, C, const Args& a, std::string& seen, bool) -> std::optional<bool> {
         SceneObject* o = r.object(a.name);
         SceneObject* t = r.object(a.pattern);
         if (!o || !t) {
           seen = "no such object: " + (o ? a.pattern : a.name);
           return false;
         }
         Vec3 to = normalize(t->transform().position() - o->transform().position());
         // Rounding can push the dot product of two unit vectors slightly past 1, where acos()
         // gives NaN and the comparison below would be false. With forward along +z and the target
         // at one step of x and one of z, the cosine is about 0.707 and the angle about 45, which
         // passes for 50 and not for 40.
         float cosine = std::clamp(dot(normalize(o->transform().forward()), to), -1.0f, 1.0f);
         float off = std::acos(cosine) * kRad2Deg;
         seen = numberText(off) + " degrees off";
         return off <= a.value;
       }},
      {"picture",
       // picture PATH NAME: the image on PATH shows the built-in picture NAME.
       pathAndWord,
       [](R& r, C, const Args& a, std::string& seen, bool) -> std::optional<bool> {
         SceneObject* o = r.object(a.name);
         auto shown = o && r.hooks_.picture ? r.hooks_.picture(*o) : std::nullopt;
         if (!shown) {
           seen = o ? "no image on it" : "no such object";
           return false;
         }
         seen = "\"" + *shown + "\"";
         // Compared exactly: the parser is shared with text, but wildcards have no effect here.
         return *shown == a.pattern;
       }},
      {"height",
       // height PATH above|below Y: the object stands higher / lower than Y metres.
       aboveOrBelow,
       [](R& r, C, const Args& a, std::string& seen, bool) -> std::optional<bool> {
         SceneObject* o = named(r, a, seen);
         if (!o) return false;
         const float y = o->transform().position().y;
         seen = numberText(y);
         // Strict on both sides, so a height equal to the bound is neither above nor below.
         return a.on ? y > a.value : y < a.value;
       }},
      {"distance",
       // distance PATH X Y Z above|below M: the object stands farther / nearer than M metres from the point.
       [](R& r, C c, size_t at, size_t count, Args& a) {
         if (!need(r, c, at, count, 6)) return false;
         for (int i = 0; i < 3; ++i) {
           auto v = number(c.words[at + 2 + i]);
           if (!v) return r.fail(c, "expected a point, three numbers");
           a.point[i] = *v;
         }
         const std::string& side = c.words[at + 5];
         if (side != "above" && side != "below") return r.fail(c, "expected above or below");
         auto m = number(c.words[at + 6]);
         if (!m || *m < 0) return r.fail(c, "expected metres, 0 or more");
         a.name = c.words[at + 1];
         a.on = side == "above";
         a.value = *m;
         return true;
       },
       [](R& r, C, const Args& a, std::string& seen, bool) -> std::optional<bool> {
         SceneObject* o = named(r, a, seen);
         if (!o) return false;
         // The point is narrowed to float to match the positions it is measured against.
         const float m = distance(o->transform().position(), Vec3{static_cast<float>(a.point[0]),
                                                                   static_cast<float>(a.point[1]),
                                                                   static_cast<float>(a.point[2])});
         seen = numberText(m) + " metres";
         return a.on ? m > a.value : m < a.value;
       }},
      {"heading",
       // heading PATH LO HI: the object's forward axis, seen from above, points
       // LO to HI degrees clockwise from +z (-180 to 180).
       [](R& r, C c, size_t at, size_t count, Args& a) {
         if (!need(r, c, at, count, 3)) return false;
         auto lo = number(c.words[at + 2]), hi = number(c.words[at + 3]);
         // LO must not exceed HI, so a sector across the back, such as 170 to -170, cannot be
         // written as one range.
         if (!lo || !hi || *lo > *hi || *lo < -180 || *hi > 180)
           return r.fail(c, "expected two angles from -180 to 180, the lower first");
         a.name = c.words[at + 1];
         a.value = *lo;
         a.high = *hi;
         return true;
       },
       [](R& r, C, const Args& a, std::string& seen, bool) -> std::optional<bool> {
         SceneObject* o = named(r, a, seen);
         if (!o) return false;
         Vec3 f = o->transform().forward();
         // x comes first, so the angle is measured from +z: forward along +z gives 0, along +x 90
         // and along -x -90. The height part of the axis is ignored.
         const float deg = std::atan2(f.x, f.z) * kRad2Deg;
         seen = numberText(deg) + " degrees";
         return deg >= a.value && deg <= a.high;
       }},
      {"spin",
       // spin PATH above|below DEG: the rotor on PATH turns faster / slower than DEG degrees a second.
       aboveOrBelow,
       [](R& r, C, const Args& a, std::string& seen, bool) -> std::optional<bool> {
         SceneObject* o = r.object(a.name);
         auto v = o && r.hooks_.rotorSpeed ? r.hooks_.rotorSpeed(*o) : std::nullopt;
         if (!v) {
           seen = o ? "no rotor on it" : "no such object";
           return false;
         }
         seen = numberText(*v);
         // Compares the signed value from the hook, so the direction of turning counts if the hook
         // reports it by sign.
         return a.on ? *v > a.value : *v < a.value;
       }},
      {"flag", pathAndFlag,
       [](R& r, C, const Args& a, std::string& seen, bool) -> std::optional<bool> {
         // The first word is the name of a flag here, though the parser is the one used for paths.
         // An unset hook reads as a flag that does not exist.
         auto on = r.hooks_.levelFlag ? r.hooks_.levelFlag(a.name) : std::nullopt;
         if (!on) {
           seen = "no such flag of a running level";
           return false;
         }
         seen = *on ? "true" : "false";
         return *on == a.on;
       }},
      {"playing", pathAndFlag,
       [](R& r, C, const Args& a, std::string& seen, bool) -> std::optional<bool> {
         SceneObject* o = r.object(a.name);
         // Unlike active, an object without an audio source fails for false too: silence has to
         // come from a source that is there.
         auto playing = o && r.hooks_.audioPlaying ? r.hooks_.audioPlaying(*o) : std::nullopt;
         if (!playing) {
           seen = o ? "no audio source on it" : "no such object";
           return false;
         }
         seen = *playing ? "playing" : "not playing";
         return *playing == a.on;
       }},
      {"file",
       // file NAME PATTERN: some line matches; file NAME N PATTERN: line N (from 1) does.
       [](R& r, C c, size_t at, size_t count, Args& a) {
         // Four words mean a line number was given. It starts from 1, which leaves 0 free to mean
         // any line.
         if (count == 4) {
           auto n = numberIn(c.words[at + 2], 1, kMaxLine, true);
           if (!n) return r.fail(c, "expected a line number" + range(1, kMaxLine));
           a.line = static_cast<size_t>(*n);
         } else if (!need(r, c, at, count, 2)) {
           return false;
         }
         a.name = c.words[at + 1];
         a.pattern = c.words[at + (a.line ? 3 : 2)];
         // Refuses a name with two dots anywhere in it, so a..b is turned away along with real
         // parent paths.
         if (a.name.find('/') != std::string::npos || a.name.find("..") != std::string::npos)
           return r.fail(c, "only files of the data folder, by plain name");
         return true;
       },
       [](R& r, C, const Args& a, std::string& seen, bool) -> std::optional<bool> {
         // Asked for on every test, so wait until can follow a file as the game writes it.
         auto lines = r.hooks_.dataFileLines ? r.hooks_.dataFileLines(a.name) : std::nullopt;
         if (!lines) {
           seen = "no such file";
           return false;
         }
         if (a.line) {
           if (a.line > lines->size()) {
             seen = std::to_string(lines->size()) + " line(s)";
             return false;
           }
           seen = "\"" + (*lines)[a.line - 1] + "\"";
           // Script lines count from 1 and the vector from 0. The size test above keeps the index
           // in range.
           return matches(a.pattern, (*lines)[a.line - 1]);
         }
         for (const std::string& l : *lines)
           if (matches(a.pattern, l)) return true;
         seen = std::to_string(lines->size()) + " line(s), none matching";
         return false;
       }},
  };
  return table;
}

// Gives true or false for a test that could be made, and nothing after failing the run over a
// malformed one. For wait until log ready within 5, at is 2 and the six words shrink to four, so
// the parser is told of two: log and ready.
std::optional<bool> ScriptRunner::check(const ScriptCommand& c, size_t at, std::string& seen, bool consume) {
  const auto& w = c.words;
  size_t n = w.size();
  // A trailing "within S" belongs to wait until.
  if (n >= at + 2 && w[n - 2] == "within") n -= 2;
  // Catches a bare expect, and also wait until within 5, where removing the ending leaves nothing
  // to test.
  if (n < at + 1) return fail(c, "expected what to check"), std::nullopt;
  for (const Expectation& e : expectationTable()) {
    if (e.name != w[at]) continue;
    Args a;
    if (!e.parse(*this, c, at, n - at, a)) return std::nullopt;
    return e.holds(*this, c, a, seen, consume);
  }
  // Reached when no name in the table equals the word; the match is exact and minds upper and
  // lower case.
  fail(c, "unknown expectation \"" + w[at] + "\"");
  return std::nullopt;
}

}  // namespace ih::app
