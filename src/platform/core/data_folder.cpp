/*
 * Finds and prepares the per-user folder that holds the settings, the log and the lock.
 * resolveDataFolder turns the override or the environment into a path, and the other functions
 * build their file names from that string, "" standing for no folder. openRunLog and
 * openSavedSettings do not look at the lock, so the caller takes DataFolderLock first; otherwise a
 * second game would rename the log of the one still running.
 */
#include "platform/core/data_folder.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

// An override is used as given, without kFolderName added. Otherwise XDG_DATA_HOME=/data gives
// /data/ironhaul, and with that unset HOME=/home/u gives /home/u/.local/share/ironhaul.
std::string resolveDataFolder(const std::string& override, bool create, std::string* problem) {
  auto failed = [&](const std::string& why) {
    errorLog(why);
    if (problem) *problem = why;
    return std::string();
  };
  std::string folder = override;
  if (folder.empty()) {
    std::string base = envPath("XDG_DATA_HOME");
    if (base.empty()) {
      std::string home = envPath("HOME");
      if (!home.empty()) base = home + "/.local/share";
    }
    if (base.empty()) return failed("no data folder: neither XDG_DATA_HOME nor HOME is set; use --data-dir");
    folder = base + "/" + kFolderName;
  }
  std::error_code ec;
  if (create) std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) {
    if (!create) return failed("data folder " + folder + " does not exist");
    return failed("data folder " + folder + " cannot be created" + (ec ? ": " + ec.message() : std::string()));
  }
  return folder;
}

// Makes a real file and removes it again. The process id in the name keeps two games apart, and
// O_EXCL makes sure that an existing file is never opened and then deleted.
std::string folderWriteProblem(const std::string& dataFolder) {
  std::string probe = dataFolder + "/.ironhaul-write-test-" + std::to_string(getpid());
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    int err = errno;
    if (err == ENOSPC || err == EDQUOT) return "";
    return "data folder " + dataFolder + " cannot be written: " + std::strerror(err);
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return "";
}

std::string storeWriteProblem(const std::string& dataFolder) {
  std::string path = savedSettingsPath(dataFolder);
  if (::access(path.c_str(), F_OK) != 0 || ::access(path.c_str(), W_OK) == 0) return "";
  return "saved settings file " + path + " is read-only: progress will not be saved";
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

// Only the flock counts, not the file, so a lock file left on disk by an earlier run blocks
// nobody. The flock belongs to the open file, which a started program would inherit; O_CLOEXEC
// keeps such a program from holding the folder after the game ends.
bool DataFolderLock::acquire(const std::string& dataFolder, std::string& problem) {
  std::string path = dataFolder + "/ironhaul.lock";
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    problem = "the data folder lock " + path + " cannot be made: " + std::strerror(errno);
    return false;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
  int err = errno;
  ::close(fd_);
  // Back to -1, or the destructor would close a number that may by then belong to another file.
  fd_ = -1;
  problem = err == EWOULDBLOCK ? "another ironhaul is already using the data folder " + dataFolder
                               : "the data folder lock " + path + " cannot be taken: " + std::strerror(err);
  return false;
}

std::string savedSettingsPath(const std::string& dataFolder) { return dataFolder + "/settings.db"; }

bool openRunLog(const std::string& dataFolder) {
  if (dataFolder.empty()) return false;
  std::string path = dataFolder + "/log.txt";
  // The previous run's log is kept beside this one's.
  std::error_code ec;
  // The rename replaces an older log.1.txt, so one earlier log is kept.
  if (std::filesystem::exists(path, ec)) std::filesystem::rename(path, dataFolder + "/log.1.txt", ec);
  if (logsink::openFile(path)) return true;
  errorLog("log file " + path + " cannot be written");
  return false;
}

std::unique_ptr<SavedSettings> openSavedSettings(const std::string& dataFolder) {
  if (dataFolder.empty()) return SavedSettings::inMemory();
  return SavedSettings::open(savedSettingsPath(dataFolder));
}

}  // namespace ih
