#include "app/live_reload.hpp"

#include <system_error>

#include "app/scene_check.hpp"
#include "frontend/load_error_screen.hpp"
#include "platform/core/log.hpp"
#include "platform/data/scene_files.hpp"
#include "platform/render/components.hpp"

namespace ih::app {

LiveReload::LiveReload(Runtime& rt, std::string assetDir) : rt_(rt), assetDir_(std::move(assetDir)) {
  rt_.addSystem(this);
}

LiveReload::~LiveReload() { rt_.removeSystem(this); }

std::string LiveReload::target() const {
  std::string active = rt_.activeSceneName();
  if (active == LoadErrorScreen::kScene) return rt_.perRun<SceneLoadFailure>().scene;
  return active;
}

std::vector<std::string> LiveReload::check(const std::string& scene) {
  scene_ = scene;
  stamps_.clear();
  if (scene.empty() || !sceneFileExists(assetDir_, scene)) {
    scene_.clear();
    return {};
  }
  CheckResult r = checkScene(assetDir_, scene);
  for (const std::string& f : r.files) stamps_[f] = {};
  stamps_ = stampsNow();
  return r.loadErrors;
}

std::map<std::string, LiveReload::Stamp> LiveReload::stampsNow() const {
  std::map<std::string, Stamp> now;
  for (const auto& [file, old] : stamps_) {
    std::error_code ec;
    Stamp s;
    s.time = std::filesystem::last_write_time(file, ec);
    s.exists = !ec;
    if (s.exists) s.size = std::filesystem::file_size(file, ec);
    now[file] = s;
  }
  return now;
}

void LiveReload::sceneLoaded(Scene&) {
  if (reloading_) {
    // The designer's view stays where it was: each camera that is there again
    // under the same path takes its place back (a following camera moves on
    // from there).
    for (Camera* c : rt_.findAll<Camera>(true))
      for (const CameraPose& pose : cameras_)
        if (c->object().path() == pose.path) c->object().transform().setPositionAndRotation(pose.position, pose.rotation);
    reloading_ = false;
    cameras_.clear();
  } else if (rt_.activeSceneName() != LoadErrorScreen::kScene) {
    error_.clear();  // another scene is on show: an old refusal no longer applies
  }
  // The new scene's files are learnt at the end of its second frame: the
  // first goes on screen without waiting for the check.
  nextLook_ = 0;
  shownFrames_ = 0;
  scene_.clear();
  stamps_.clear();
}

void LiveReload::endFrame() {
  if (shownFrames_ < 1) {
    ++shownFrames_;
    return;
  }
  const double now = rt_.time().unscaledTime;
  if (now < nextLook_ || rt_.sceneChangePending()) return;
  nextLook_ = now + kPollSeconds;
  if (std::string want = target(); want != scene_) {
    check(want);
    changeSeen_ = false;
    if (!scene_.empty())
      debugLog("live reload: watching " + scene_ + " (" + std::to_string(stamps_.size()) + " files)");
    return;
  }
  if (scene_.empty()) return;
  std::map<std::string, Stamp> seen = stampsNow();
  if (seen == stamps_) {
    changeSeen_ = false;
    return;
  }
  // Acted on once the files have stayed as they are for one more look.
  if (!changeSeen_ || seen != changedTo_) {
    changeSeen_ = true;
    changedTo_ = std::move(seen);
    return;
  }
  changeSeen_ = false;
  const std::string scene = scene_;
  std::vector<std::string> errors = check(scene);
  if (!errors.empty()) {
    // The check has logged the loader's own error line; this says what came of it.
    error_ = errors.front();
    warningLog("live reload of " + scene + " refused, the running scene stays (" + std::to_string(errors.size()) +
               (errors.size() == 1 ? " error)" : " errors)"));
    return;
  }
  error_.clear();
  debugLog("live reload: " + scene);
  cameras_.clear();
  if (rt_.activeSceneName() == scene)
    for (Camera* c : rt_.findAll<Camera>(true))
      cameras_.push_back({c->object().path(), c->object().transform().position(), c->object().transform().rotation()});
  reloading_ = true;
  rt_.loadScene(scene);
}

}  // namespace ih::app
