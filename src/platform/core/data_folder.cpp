#include "platform/core/data_folder.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/core/log.hpp"
#include "platform/core/settings_store.hpp"

namespace ih {

namespace {
constexpr const char* kFolderName = "ironhaul";

std::string envPath(const char* name) {
  const char* v = std::getenv(name);
  // Relative values are ignored, as the base-directory convention asks.
  return v && v[0] == '/' ? std::string(v) : std::string();
}
}  // namespace

std::string resolveDataFolder(const std::string& override) {
  std::string folder = override;
  if (folder.empty()) {
    std::string base = envPath("XDG_DATA_HOME");
    if (base.empty()) {
      std::string home = envPath("HOME");
      if (!home.empty()) base = home + "/.local/share";
    }
    if (base.empty()) {
      errorLog("no data folder: neither XDG_DATA_HOME nor HOME is set; use --data-dir");
      return "";
    }
    folder = base + "/" + kFolderName;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) {
    errorLog("data folder " + folder + " cannot be created" + (ec ? ": " + ec.message() : std::string()));
    return "";
  }
  return folder;
}

std::string savedSettingsPath(const std::string& dataFolder) { return dataFolder + "/settings.db"; }

bool openRunLog(const std::string& dataFolder) {
  if (dataFolder.empty()) return false;
  std::string path = dataFolder + "/log.txt";
  if (logsink::openFile(path)) return true;
  errorLog("log file " + path + " cannot be written");
  return false;
}

std::unique_ptr<SavedSettings> openSavedSettings(const std::string& dataFolder) {
  if (dataFolder.empty()) return SavedSettings::inMemory();
  return SavedSettings::open(savedSettingsPath(dataFolder));
}

}  // namespace ih
