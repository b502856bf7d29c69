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
// ~/.local/share/ironhaul. Creates the folder unless `create` is false.
// Returns "" (after one error line, also put in `problem`) when there is no
// such folder and it cannot be (or may not be) created.
std::string resolveDataFolder(const std::string& override, bool create = true, std::string* problem = nullptr);

// Why no file can be made in the folder ("" when one can). A full disk is not
// such a reason: the store says so itself and saves once there is room.
std::string folderWriteProblem(const std::string& dataFolder);
// Why the folder's settings.db cannot be written ("" when it can or is absent).
std::string storeWriteProblem(const std::string& dataFolder);

// One running game per data folder: two would overwrite each other's
// progress and log. The lock is <folder>/ironhaul.lock, held (flock) while
// this object lives and released by the system if the process dies.
class DataFolderLock {
 public:
  DataFolderLock() = default;
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  // False, with the reason, when another process holds the folder.
  bool acquire(const std::string& dataFolder, std::string& problem);

 private:
  int fd_ = -1;
};

// Where the store file lives inside a data folder.
std::string savedSettingsPath(const std::string& dataFolder);

// Starts the run's log file, <dataFolder>/log.txt; the previous run's log
// becomes log.1.txt. False when
// the folder is "" or the file cannot be written.
bool openRunLog(const std::string& dataFolder);

// Opens the store file of the folder, or an in-memory store when the folder
// is "". The store becomes SavedSettings::current().
std::unique_ptr<SavedSettings> openSavedSettings(const std::string& dataFolder);

}  // namespace ih
