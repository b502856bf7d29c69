// Live reload for designers: while a window run shows a scene from assets/,
// saving its file, or a prefab it is built from (a level's own included),
// reloads it in place.
//
// What a scene is built from is learnt by checking it the way --check does,
// which reads the scene and every level prefab without running a step. The
// same check runs before each reload: a file that does not load leaves the
// running scene alone and its one error line is shown (error()) and logged,
// until the file is saved again. While the load-error screen is up for a
// scene, that scene's files are watched, so fixing the file brings it back.
//
// Files are looked at every `kPollSeconds` of unscaled frame time; a change is acted on
// once the files have stayed the same for one more look, so an editor that
// writes a file in pieces is not caught half way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"

namespace ih::app {

class LiveReload : public System {
 public:
  static constexpr double kPollSeconds = 0.25;

  // Adds itself to `rt`'s systems until destroyed.
  LiveReload(Runtime& rt, std::string assetDir);
  ~LiveReload() override;
  LiveReload(const LiveReload&) = delete;
  LiveReload& operator=(const LiveReload&) = delete;

  // Why the last reload was refused ("" when the scene on show is current).
  const std::string& error() const { return error_; }
  // The scene whose files are watched ("" when it is not from a file).
  const std::string& watchedScene() const { return scene_; }
  size_t watchedFiles() const { return stamps_.size(); }

  void endFrame() override;
  void sceneLoaded(Scene& scene) override;

 private:
  struct Stamp {
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
    bool exists = false;
    bool operator==(const Stamp&) const = default;
  };
  struct CameraPose {
    std::string path;
    Vec3 position;
    Quat rotation;
  };
  // The scene that fixing files should bring (back) on screen.
  std::string target() const;
  // Checks `scene`; watches the files it read. Returns its load errors.
  std::vector<std::string> check(const std::string& scene);
  std::map<std::string, Stamp> stampsNow() const;

  Runtime& rt_;
  std::string assetDir_;
  std::string scene_;
  std::map<std::string, Stamp> stamps_;
  bool changeSeen_ = false;
  std::map<std::string, Stamp> changedTo_;
  double nextLook_ = 0;
  int shownFrames_ = 0;  // frames of the scene ended so far, up to 1
  std::string error_;
  bool reloading_ = false;
  std::vector<CameraPose> cameras_;
};

}  // namespace ih::app
