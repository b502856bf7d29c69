// The per-user data folder: the saved-settings file and the run's log live here.
//
//   std::string folder = resolveDataFolder(options.dataDir);   // "" when none can be made
//   openRunLog(folder);                                         // <folder>/log.txt, new each run
//   auto store = openSavedSettings(folder);                     // <folder>/settings.db
#pragma once

#include <memory>
#include <string>

namespace ih {

class SavedSettings;

// `override` (from --data-dir) when given, else $XDG_DATA_HOME/ironhaul, else
// ~/.local/share/ironhaul. Creates the folder. Returns "" (after one error
// line) when it cannot be created; callers then keep everything in memory.
std::string resolveDataFolder(const std::string& override);

// Where the store file lives inside a data folder.
std::string savedSettingsPath(const std::string& dataFolder);

// Starts the run's log file, <dataFolder>/log.txt (truncated). False when
// the folder is "" or the file cannot be written.
bool openRunLog(const std::string& dataFolder);

// Opens the store file of the folder, or an in-memory store when the folder
// is "". The store becomes SavedSettings::current().
std::unique_ptr<SavedSettings> openSavedSettings(const std::string& dataFolder);

}  // namespace ih
