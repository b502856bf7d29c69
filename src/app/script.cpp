#include "app/script.hpp"

#include <cmath>
#include <sstream>

namespace ih::app {

std::optional<std::string> parseScript(const std::string& text, std::vector<ScriptCommand>& out) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    ScriptCommand cmd;
    cmd.line = number;
    std::string word;
    bool quoted = false, inWord = false;
    for (size_t i = 0; i < line.size(); ++i) {
      char ch = line[i];
      if (quoted) {
        if (ch == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          word += line[++i];
        } else if (ch == '"') {
          quoted = false;
        } else {
          word += ch;
        }
      } else if (ch == '"') {
        quoted = inWord = true;
      } else if (ch == '#' && !inWord) {
        break;
      } else if (ch == ' ' || ch == '\t' || ch == '\r') {
        if (inWord) cmd.words.push_back(word);
        word.clear();
        inWord = false;
      } else {
        word += ch;
        inWord = true;
      }
    }
    if (quoted) return "line " + std::to_string(number) + ": unclosed quote";
    if (inWord) cmd.words.push_back(word);
    if (!cmd.words.empty()) out.push_back(std::move(cmd));
  }
  return std::nullopt;
}

bool wildcardMatch(std::string_view p, std::string_view t) {
  size_t pi = 0, ti = 0, star = std::string_view::npos, mark = 0;
  while (ti < t.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == t[ti])) {
      ++pi;
      ++ti;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ti;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ti = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

namespace {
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
    if (used != s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<bool> flag(const std::string& s) {
  if (s == "on" || s == "true" || s == "1") return true;
  if (s == "off" || s == "false" || s == "0") return false;
  return std::nullopt;
}
}  // namespace

ScriptRunner::ScriptRunner(Runtime& rt, ScriptHooks hooks, std::vector<ScriptCommand> commands, double frameTime)
    : rt_(rt), hooks_(std::move(hooks)), commands_(std::move(commands)), frameTime_(frameTime) {}

SceneObject* ScriptRunner::object(const std::string& path) const { return rt_.findIncludingInactive(path); }

bool ScriptRunner::fail(const ScriptCommand& c, const std::string& why) {
  failed_ = true;
  failure_ = "line " + std::to_string(c.line) + ": " + joinWords(c) + ": " + why;
  return false;
}

void ScriptRunner::applyLeadingSettings() {
  while (pc_ < commands_.size() && commands_[pc_].words[0] == "set" && !failed_) execute(commands_[pc_++]);
}

bool ScriptRunner::beforeFrame() {
  if (failed_ || done_) return false;
  for (Key k : tapped_) rt_.input().injectKey(k, false);
  tapped_.clear();

  if (waitUntil_) {
    std::string seen;
    auto ok = check(*waitUntil_, waitUntilAt_, seen, true);
    if (!ok) return false;  // check() already failed the run
    if (*ok) {
      waitUntil_ = nullptr;
      waitFrames_ = 0;
    } else if (--waitFrames_ <= 0) {
      return fail(*waitUntil_, "not seen in time; saw " + seen);
    } else {
      return true;
    }
  } else if (waitFrames_ > 0) {
    if (--waitFrames_ > 0) return true;
    for (Held& h : held_) rt_.input().injectKey(h.key, false);
    held_.clear();
  }

  while (pc_ < commands_.size()) {
    const ScriptCommand& c = commands_[pc_++];
    Step s = execute(c);
    if (failed_) return false;
    if (s == Step::Stop) {
      done_ = true;
      return false;
    }
    if (s == Step::Wait) return true;
  }
  done_ = true;
  return false;
}

ScriptRunner::Step ScriptRunner::execute(const ScriptCommand& c) {
  const auto& w = c.words;
  const std::string& op = w[0];
  auto need = [&](size_t n) {
    if (w.size() != n) {
      fail(c, "expected " + std::to_string(n - 1) + " argument(s)");
      return false;
    }
    return true;
  };
  auto framesFor = [&](double seconds) { return std::max<long long>(1, std::llround(seconds / frameTime_)); };

  if (op == "wait") {
    if (w.size() == 3 && w[1] == "frames") {
      auto n = number(w[2]);
      if (!n || *n < 1) return fail(c, "expected a frame count"), Step::Stop;
      waitFrames_ = static_cast<long long>(*n);
      return Step::Wait;
    }
    if (w.size() >= 3 && w[1] == "until") {
      // wait until <expect words...> [within S]
      double within = 30;
      if (w.size() >= 5 && w[w.size() - 2] == "within") {
        auto s = number(w.back());
        if (!s || *s <= 0) return fail(c, "expected seconds after within"), Step::Stop;
        within = *s;
      }
      waitUntil_ = &c;
      waitUntilAt_ = 2;
      waitFrames_ = framesFor(within);
      std::string seen;
      auto ok = check(c, 2, seen, true);
      if (!ok) return Step::Stop;
      if (*ok) {
        waitUntil_ = nullptr;
        waitFrames_ = 0;
        return Step::Next;
      }
      return Step::Wait;
    }
    if (!need(2)) return Step::Stop;
    auto s = number(w[1]);
    if (!s || *s < 0) return fail(c, "expected seconds"), Step::Stop;
    waitFrames_ = framesFor(*s);
    return Step::Wait;
  }
  if (op == "click" || op == "press" || op == "release") {
    if (!need(2)) return Step::Stop;
    SceneObject* o = object(w[1]);
    if (!o) return fail(c, "no object at this path"), Step::Stop;
    auto& hook = op == "click" ? hooks_.click : op == "press" ? hooks_.pointerDown : hooks_.pointerUp;
    if (!hook) return fail(c, "this build has no UI"), Step::Stop;
    if (!hook(*o)) return fail(c, o->activeInHierarchy() ? "not a widget that takes presses" : "the object is inactive"), Step::Stop;
    return Step::Next;
  }
  if (op == "toggle") {
    if (!need(3)) return Step::Stop;
    SceneObject* o = object(w[1]);
    auto on = flag(w[2]);
    if (!o) return fail(c, "no object at this path"), Step::Stop;
    if (!on) return fail(c, "expected on or off"), Step::Stop;
    if (!hooks_.setToggle || !hooks_.setToggle(*o, *on)) return fail(c, "not an active toggle"), Step::Stop;
    return Step::Next;
  }
  if (op == "key" || op == "keydown" || op == "keyup" || op == "hold") {
    if (!need(op == "hold" ? 3 : 2)) return Step::Stop;
    Key k = keyFromName(w[1]);
    if (k == Key::None) return fail(c, "unknown key name"), Step::Stop;
    if (op == "keyup") {
      rt_.input().injectKey(k, false);
      return Step::Next;
    }
    rt_.input().injectKey(k, true);
    if (op == "key") tapped_.push_back(k);
    if (op == "hold") {
      auto s = number(w[2]);
      if (!s || *s <= 0) return fail(c, "expected seconds"), Step::Stop;
      held_.push_back({k, 0});
      waitFrames_ = framesFor(*s);
      return Step::Wait;
    }
    return Step::Next;
  }
  if (op == "set") {
    if (!need(4)) return Step::Stop;
    auto v = number(w[3]);
    if (!v) return fail(c, "expected a number"), Step::Stop;
    if (w[1] == "int") {
      if (*v != std::floor(*v)) return fail(c, "expected an integer"), Step::Stop;
      if (!hooks_.setInt) return fail(c, "this build has no settings store"), Step::Stop;
      hooks_.setInt(w[2], static_cast<int>(*v));
    } else if (w[1] == "float") {
      if (!hooks_.setFloat) return fail(c, "this build has no settings store"), Step::Stop;
      hooks_.setFloat(w[2], static_cast<float>(*v));
    } else {
      return fail(c, "expected int or float"), Step::Stop;
    }
    return Step::Next;
  }
  if (op == "autopilot") {
    if (!need(2)) return Step::Stop;
    auto on = flag(w[1]);
    if (!on) return fail(c, "expected on or off"), Step::Stop;
    if (!hooks_.autopilot) return fail(c, "this build has no autopilot"), Step::Stop;
    hooks_.autopilot(*on);
    return Step::Next;
  }
  if (op == "expect") {
    std::string seen;
    auto ok = check(c, 1, seen, true);
    if (!ok) return Step::Stop;
    if (!*ok) return fail(c, "saw " + seen), Step::Stop;
    return Step::Next;
  }
  if (op == "screenshot") {
    if (!need(2)) return Step::Stop;
    if (!hooks_.screenshot || !hooks_.screenshot(w[1])) return fail(c, "no screenshot could be taken"), Step::Stop;
    // The picture is of the next frame, before any later command acts.
    waitFrames_ = 1;
    return Step::Wait;
  }
  if (op == "quit") return Step::Stop;
  fail(c, "unknown command");
  return Step::Stop;
}

std::optional<bool> ScriptRunner::check(const ScriptCommand& c, size_t at, std::string& seen, bool consume) {
  const auto& w = c.words;
  size_t n = w.size();
  // A trailing "within S" belongs to wait until.
  if (n >= at + 2 && w[n - 2] == "within") n -= 2;
  auto args = n - at;
  if (args < 1) return fail(c, "expected what to check"), std::nullopt;
  const std::string& what = w[at];
  auto arg = [&](size_t i) -> const std::string& { return w[at + i]; };
  auto need = [&](size_t count) {
    if (args != count + 1) {
      fail(c, "expected " + std::to_string(count) + " argument(s) after " + what);
      return false;
    }
    return true;
  };

  if (what == "scene") {
    if (!need(1)) return std::nullopt;
    seen = "scene \"" + rt_.activeSceneName() + "\"";
    return rt_.activeSceneName() == arg(1);
  }
  if (what == "log" || what == "nolog") {
    bool ever = args == 3 && arg(1) == "ever";
    if (!ever && !need(1)) return std::nullopt;
    const std::string& pattern = ever ? arg(2) : arg(1);
    auto lines = log_.lines();
    size_t from = ever ? 0 : std::min(logMark_, lines.size());
    bool found = false;
    for (size_t i = from; i < lines.size() && !found; ++i)
      found = isPattern(pattern) ? wildcardMatch(pattern, lines[i].text) : lines[i].text == pattern;
    if (consume && (what == "nolog" || found)) logMark_ = lines.size();
    if (what == "nolog") {
      seen = "that line";
      return !found;
    }
    seen = lines.size() > from ? "last line \"" + lines.back().text + "\"" : "no new lines";
    return found;
  }
  if (what == "int" || what == "float") {
    if (!need(2)) return std::nullopt;
    auto want = number(arg(2));
    if (!want) return fail(c, "expected a number"), std::nullopt;
    if (!hooks_.getInt || !hooks_.getFloat) return fail(c, "this build has no settings store"), std::nullopt;
    if (what == "int") {
      int v = hooks_.getInt(arg(1));
      seen = numberText(v);
      return static_cast<double>(v) == *want;
    }
    float v = hooks_.getFloat(arg(1));
    seen = numberText(v);
    return v == static_cast<float>(*want);
  }
  if (what == "active") {
    if (!need(2)) return std::nullopt;
    auto want = flag(arg(2));
    if (!want) return fail(c, "expected true or false"), std::nullopt;
    SceneObject* o = object(arg(1));
    bool active = o && o->activeInHierarchy();
    seen = o ? (active ? "active" : "inactive") : "no such object";
    return active == *want;
  }
  if (what == "text") {
    if (!need(2)) return std::nullopt;
    SceneObject* o = object(arg(1));
    if (!o) {
      seen = "no such object";
      return false;
    }
    auto text = hooks_.labelText ? hooks_.labelText(*o) : std::nullopt;
    if (!text) {
      seen = "no label on it";
      return false;
    }
    seen = "\"" + *text + "\"";
    return isPattern(arg(2)) ? wildcardMatch(arg(2), *text) : *text == arg(2);
  }
  if (what == "playing") {
    if (!need(2)) return std::nullopt;
    auto want = flag(arg(2));
    if (!want) return fail(c, "expected true or false"), std::nullopt;
    SceneObject* o = object(arg(1));
    auto playing = o && hooks_.audioPlaying ? hooks_.audioPlaying(*o) : std::nullopt;
    if (!playing) {
      seen = o ? "no audio source on it" : "no such object";
      return false;
    }
    seen = *playing ? "playing" : "not playing";
    return *playing == *want;
  }
  if (what == "file") {
    // file NAME PATTERN: some line matches; file NAME N PATTERN: line N (from 1) does.
    std::optional<size_t> lineNo;
    if (args == 4) {
      auto n = number(arg(2));
      if (!n || *n < 1 || *n != std::floor(*n)) return fail(c, "expected a line number"), std::nullopt;
      lineNo = static_cast<size_t>(*n);
    } else if (!need(2)) {
      return std::nullopt;
    }
    const std::string& pattern = lineNo ? arg(3) : arg(2);
    if (arg(1).find('/') != std::string::npos || arg(1).find("..") != std::string::npos)
      return fail(c, "only files of the data folder, by plain name"), std::nullopt;
    auto lines = hooks_.dataFileLines ? hooks_.dataFileLines(arg(1)) : std::nullopt;
    if (!lines) {
      seen = "no such file";
      return false;
    }
    auto matches = [&](const std::string& l) { return isPattern(pattern) ? wildcardMatch(pattern, l) : l == pattern; };
    if (lineNo) {
      if (*lineNo > lines->size()) {
        seen = std::to_string(lines->size()) + " line(s)";
        return false;
      }
      seen = "\"" + (*lines)[*lineNo - 1] + "\"";
      return matches((*lines)[*lineNo - 1]);
    }
    for (const std::string& l : *lines)
      if (matches(l)) return true;
    seen = std::to_string(lines->size()) + " line(s), none matching";
    return false;
  }
  fail(c, "unknown expectation \"" + what + "\"");
  return std::nullopt;
}

}  // namespace ih::app
