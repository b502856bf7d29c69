/*
 * Holds the demonstration's automation script as text and makes the temporary folder for its
 * saves.
 */
#include "app/demo_run.hpp"

#include <cstdlib>
#include <filesystem>

namespace ih::app {

// Order matters: the keys are set before the first wait, and the interstitial is closed before the
// last log line is awaited.
const char* demoScript() {
  return R"(# The first-run keys, then Career level 0.
set float "Sound Value" 1
set float "Music Value" 1
set int Steering 1
set int "First Time Play" 1
set int Controlls 1
set int "Level Completed" 1
set int LevelCompletedFree 1
set int Modes 1
set int "Level Number" 0
wait until active Canvas/Objective/Dialog/Play true within 30
click Canvas/Objective/Dialog/Play
click "Canvas/Controls Hint/Box/OK"
autopilot on
wait until active Canvas/ObjectiveComplete true within 180
wait until active HouseAds/Interstitial true within 3
click HouseAds/Interstitial/Close
wait until log "Mission Completed Manager" within 3
wait 1
)";
}

// mkdtemp fills in the X characters in place; an empty string means it failed.
std::string makeDemoDataFolder() {
  std::string base = std::filesystem::temp_directory_path().string() + "/ironhaul-demo-XXXXXX";
  if (char* made = mkdtemp(base.data())) return made;
  return "";
}

}  // namespace ih::app
