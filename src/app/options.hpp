// Command-line options of the ironhaul executable.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ih::app {

struct Options {
  bool headless = false;
  bool play = false;  // ./run: start windowed when a display exists, else headless autoplay
  std::string scene;  // empty: the first scene of the build
  std::string dataDir;
  double fixedDt = 1.0 / 60.0;
  long long frames = -1;
  double seconds = -1;
  bool verbose = false;
  std::string script;
  bool prefs = false;
  std::string screenshot;
  int width = 1280, height = 720;
  bool fullscreen = false;
  double maxFps = -1;  // < 0: the display's rate; 0: no cap
  float renderScale = -1;  // the 3D view's share of the window's size (--render-scale); <= 0: as the GPU suits
  int samples = -1;    // anti-aliasing samples per pixel (--msaa); < 0: as the GPU suits
  bool classes = false;             // --classes: print the class reference and exit
  bool check = false;               // --check: check scenes and exit
  std::vector<std::string> checkScenes;  // the scenes --check names (none: all)
};

// Parses argv. Returns an exit code when the program should stop at once
// (--help, --version: 0; a bad argument: 2, after one line on stderr).
// With --script FILE, a first line "# args: WORDS" of the file is read as
// arguments placed before the command line's, so the command line wins.
std::optional<int> parseOptions(int argc, char** argv, Options& out);

// The words of a script's "# args:" first line (none when it has none or
// cannot be read); nothing, with `error` set, when the line is unusable.
std::optional<std::vector<std::string>> scriptArguments(const std::string& scriptPath, std::string& error);

}  // namespace ih::app
