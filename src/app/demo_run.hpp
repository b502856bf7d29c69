// The headless demonstration `./run` gives on a machine without a display:
// Career level 0 played by the autopilot in a data folder of its own.
#pragma once

#include <string>

namespace ih::app {

// The automation script of the demonstration.
const char* demoScript();
// A fresh folder for the demonstration's saves, so a player's are left alone.
std::string makeDemoDataFolder();

}  // namespace ih::app
