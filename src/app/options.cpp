/*
 * Turns the command line into Options in one or two passes. The arguments are first parsed alone,
 * which shows whether a script is named; if that script's first line adds arguments, both sets are
 * parsed again together into the caller's Options. Through all the steps an empty optional means
 * carry on, while a number is the exit code to stop with: 0 after help or version text, 2 after an
 * error line.
 */
#include "app/options.hpp"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <fstream>
#include <vector>

#include "app/script.hpp"

namespace ih::app {

namespace {

// Both ends are allowed for each side of --size: 64x64 passes, 63x720 does not.
constexpr int kMinSide = 64, kMaxSide = 16384;

// "WxH", two whole numbers and nothing else; false when either does not fit an int.
bool parseSize(const std::string& s, int& w, int& h) {
  size_t x = s.find('x');
  if (x == std::string::npos) return false;
  // from_chars would take a leading minus, so the first character must be a digit. It also has to
  // stop at the very end: "1280x720x2" splits at the first x, and "720x2" then fails at its own x.
  auto number = [](std::string_view t, int& v) {
    if (t.empty() || t[0] < '0' || t[0] > '9') return false;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
  };
  // Parsed into locals so that w and h keep their old values when either half is bad.
  int pw = 0, ph = 0;
  if (!number(std::string_view(s).substr(0, x), pw) || !number(std::string_view(s).substr(x + 1), ph)) return false;
  w = pw;
  h = ph;
  return true;
}

// `origin` names where the arguments came from in error lines ("" for the command line).
std::optional<int> parseArguments(const std::vector<std::string>& args, Options& o, const std::string& origin) {
  // Options copy the defaults at the moment they are added, so the policy below has to be set
  // before the first of them.
  CLI::App cli{"Ironhaul: army trucks, a ship and a helicopter against the clock."};
  // An option given twice takes its last value: the command line comes after
  // a script's "# args:" line, so it wins.
  cli.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  cli.set_version_flag("--version", std::string("ironhaul ") + IH_VERSION);
  cli.add_flag("--headless", o.headless, "No window, GPU or audio device; fixed frame time");
  cli.add_flag("--play", o.play, "Start in a window, or headless with the autopilot when no display exists");
  cli.add_option("--scene", o.scene, "Start in this scene instead of the first scene of the build");
  cli.add_option("--data-dir", o.dataDir, "Folder for saved settings, log and analytics");
  // A check returns an empty string to accept and a message to refuse. stod throws on words and on
  // numbers out of range, and the catch turns both into a message. The upper limit is exactly one
  // third, so 0.3333 is still accepted.
  cli.add_option("--fixed-dt", o.fixedDt, "Frame time in seconds for headless runs")->check([](const std::string& s) {
    try {
      double v = std::stod(s);
      return v >= 1e-4 && v <= 1.0 / 3.0 ? std::string() : std::string("must be between 0.0001 and 0.333");
    } catch (...) {
      return std::string("must be a number");
    }
  });
  auto notNegative = [](const std::string& s) {
    try {
      return std::stod(s) >= 0 ? std::string() : std::string("must be 0 or more");
    } catch (...) {
      return std::string("must be a number");
    }
  };
  cli.add_option("--frames", o.frames, "End the run after N frames")->check(notNegative);
  cli.add_option("--seconds", o.seconds, "End the run after S seconds of frame time")->check(notNegative);
  cli.add_flag("--verbose", o.verbose, "Also write the debug log to stderr");
  cli.add_option("--script", o.script, "Run an automation script (in the window when there is a display and no --headless); "
                 "a first line \"# args: ...\" adds arguments, the command line wins")->check(CLI::ExistingFile);
  cli.add_flag("--prefs", o.prefs, "Print every saved setting and exit");
  cli.add_option("--screenshot", o.screenshot, "Write a PNG of the screen after --frames frames (off-screen with --headless)");
  // The option writes into this local during parse, so it stays as text until parsing has
  // succeeded.
  std::string size;
  cli.add_option("--size", size, "Window size WxH")->check([](const std::string& s) {
    int w = 0, h = 0;
    if (!parseSize(s, w, h)) return std::string("expected WxH, e.g. 1280x720");
    if (w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide)
      return "each side must be between " + std::to_string(kMinSide) + " and " + std::to_string(kMaxSide);
    return std::string();
  });
  cli.add_flag("--fullscreen", o.fullscreen, "Start full screen");
  cli.add_option("--max-fps", o.maxFps, "Frames a second at most where the display gives no vsync (0: no cap; default: the display's rate, else 60)")
      ->check(notNegative);
  cli.add_option("--msaa", o.samples, "Anti-aliasing samples per pixel of the 3D view, at most what the GPU offers (0: off; default: 4 on a graphics card, none on a CPU renderer)")
      ->check(CLI::Range(0, 16));
  cli.add_option("--render-scale", o.renderScale,
                 "Share of the window's width and height the 3D view is drawn at, then stretched to fill it "
                 "(0.25 to 1; default: 1 on a graphics card, 0.5 on a CPU renderer); the UI stays full size")
      ->check(CLI::Range(0.25f, 1.0f));
  cli.add_flag("--classes", o.classes, "Print every class a scene file may use, with its fields and methods, as Markdown");
  // Takes any number of names, including none, and keeps them all instead of just the last.
  cli.add_option("--check", o.checkScenes,
                 "Check the named scenes (all when none is named) and their level prefabs without running them; "
                 "exit 1 on a problem")
      ->expected(0, 1 << 20)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  try {
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // the order CLI11 takes
    // Help and version arrive as exceptions that also derive from ParseError, so their handlers
    // must come before the general one; otherwise --help would end with code 2.
    cli.parse(reversed);
  } catch (const CLI::CallForHelp& e) {
    std::printf("%s", cli.help().c_str());
    return 0;
  } catch (const CLI::CallForVersion& e) {
    std::printf("%s\n", e.what());
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "ironhaul: %s%s (see --help)\n", origin.c_str(), e.what());
    return 2;
  }
  // The check on --size has already accepted this text, so the result needs no test. Without
  // --size the width and height stay as they were.
  if (!size.empty()) parseSize(size, o.width, o.height);
  // The list of names is empty both for a bare --check and for none at all, so the count tells
  // them apart.
  if (cli.count("--check")) o.check = true;
  // A bare --check leaves one empty word behind.
  std::erase(o.checkScenes, std::string());
  return std::nullopt;
}

// What no single option can see: combinations, and a script that is there
// but cannot be read.
std::optional<int> checkTogether(const Options& o) {
  auto bad = [](const std::string& line) {
    std::fprintf(stderr, "ironhaul: %s (see --help)\n", line.c_str());
    return 2;
  };
  // ExistingFile only sees that the file is there; opening it also finds one that may not be read.
  if (!o.script.empty()) {
    std::ifstream in(o.script);
    if (!in) return bad("--script " + o.script + " cannot be read: " + std::strerror(errno));
  }
  return std::nullopt;
}

}  // namespace

// An empty list means the script adds nothing; no list at all means its "# args:" line is wrong
// and `error` says why.
std::optional<std::vector<std::string>> scriptArguments(const std::string& scriptPath, std::string& error) {
  std::ifstream in(scriptPath);
  std::string first;
  if (!in || !std::getline(in, first)) return std::vector<std::string>{};
  const std::string tag = "# args:";
  if (first.rfind(tag, 0) != 0) return std::vector<std::string>{};
  std::vector<ScriptCommand> parsed;
  // The script parser splits the words, so quoting works here as it does in script lines.
  if (auto err = parseScript(first.substr(tag.size()), parsed)) {
    error = "unclosed quote";
    return std::nullopt;
  }
  std::vector<std::string> words = parsed.empty() ? std::vector<std::string>{} : parsed.front().words;
  // Both spellings are caught, "--script other" and "--script=other".
  for (const std::string& w : words)
    if (w == "--script" || w.rfind("--script=", 0) == 0) {
      error = "a script cannot start another script";
      return std::nullopt;
    }
  return words;
}

namespace {

std::optional<int> parseAll(int argc, char** argv, Options& o) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Parsing into a copy leaves `o` untouched, so a second pass starts from the caller's own
  // defaults.
  Options fromCommandLine = o;
  if (auto code = parseArguments(args, fromCommandLine, "")) return code;
  if (fromCommandLine.script.empty()) {
    o = fromCommandLine;
    return std::nullopt;
  }
  // Done before the first line is read, because scriptArguments treats a file it cannot open as
  // one without arguments.
  if (auto code = checkTogether(fromCommandLine)) return code;
  std::string error;
  auto extra = scriptArguments(fromCommandLine.script, error);
  const std::string origin = fromCommandLine.script + ":1: # args: ";
  if (!extra) {
    std::fprintf(stderr, "ironhaul: %s%s\n", origin.c_str(), error.c_str());
    return 2;
  }
  if (extra->empty()) {
    o = fromCommandLine;
    return std::nullopt;
  }
  // The command line goes last so that it wins: "--frames 100" in the script and "--frames 5"
  // typed become "--frames 100 --frames 5", which gives 5.
  extra->insert(extra->end(), args.begin(), args.end());
  return parseArguments(*extra, o, origin);
}

}  // namespace

// Checks the final Options once more, since `o` may now hold the merged arguments.
std::optional<int> parseOptions(int argc, char** argv, Options& o) {
  if (auto code = parseAll(argc, argv, o)) return code;
  return checkTogether(o);
}

}  // namespace ih::app
