#include "app/options.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>

namespace ih::app {

std::optional<int> parseOptions(int argc, char** argv, Options& o) {
  CLI::App cli{"Ironhaul: army trucks, a ship and a helicopter against the clock."};
  cli.set_version_flag("--version", std::string("ironhaul ") + IH_VERSION);
  cli.add_flag("--headless", o.headless, "No window, GPU or audio device; fixed frame time");
  cli.add_flag("--play", o.play, "Start in a window, or headless with the autopilot when no display exists");
  cli.add_option("--scene", o.scene, "Start in this scene instead of the first scene of the build");
  cli.add_option("--data-dir", o.dataDir, "Folder for saved settings, log and analytics");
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
  cli.add_option("--script", o.script, "Run an automation script (in the window when there is a display and no --headless)")->check(CLI::ExistingFile);
  cli.add_flag("--prefs", o.prefs, "Print every saved setting and exit");
  cli.add_option("--screenshot", o.screenshot, "Write a PNG of the screen after --frames frames");
  std::string size;
  cli.add_option("--size", size, "Window size WxH")->check([](const std::string& s) {
    int w = 0, h = 0;
    char x = 0;
    if (std::sscanf(s.c_str(), "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w < 64 || h < 64) return std::string("expected WxH, e.g. 1280x720");
    return std::string();
  });
  cli.add_flag("--fullscreen", o.fullscreen, "Start full screen");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    std::printf("%s", cli.help().c_str());
    return 0;
  } catch (const CLI::CallForVersion& e) {
    std::printf("%s\n", e.what());
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "ironhaul: %s (see --help)\n", e.what());
    return 2;
  }
  if (!size.empty()) std::sscanf(size.c_str(), "%dx%d", &o.width, &o.height);
  return std::nullopt;
}

}  // namespace ih::app
