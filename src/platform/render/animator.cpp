/*
 * Plays keyframed clips on the Transforms of an object and its children, choosing the clip from
 * named booleans. When shown and on each frame, `select` picks a clip; a change goes through
 * `begin`, which rewinds time and records each track's target and starting pose, and `apply` then
 * writes the sampled pose. `start_` matches the current clip's tracks index by index, so `begin`
 * must run before `apply` whenever the clip changes. The JSON readers at the top turn clip
 * descriptions into the same structures and report where an error lies.
 */
#include "platform/render/animator.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/runtime.hpp"

namespace ih {

namespace {

// Relies on keys being in time order, which `readKeys` enforces.
float lastKeyTime(const std::vector<VectorKey>& keys) { return keys.empty() ? 0 : keys.back().time; }

// Where `keys` stand at `t`. `start` stands in for a missing key at time 0.
template <class Mix>
auto sample(const std::vector<VectorKey>& keys, float t, auto start, auto toValue, Mix mix) {
  using V = decltype(toValue(Vec3{}));
  // The start value acts as a key at time 0. With a start of 0 and a first key of 10 at time 2,
  // sampling at 0.5 gives a factor of 0.25 and a value of 2.5.
  V prevValue = start;
  float prevTime = 0;
  for (const VectorKey& k : keys) {
    if (t < k.time) {
      float span = k.time - prevTime;
      // Keys at practically the same time would divide by almost zero, so the later one is taken
      // whole.
      float f = span > 1e-6f ? (t - prevTime) / span : 1;
      return mix(prevValue, toValue(k.value), f);
    }
    prevValue = toValue(k.value);
    prevTime = k.time;
  }
  // Past the last key its value holds.
  return prevValue;
}

bool readKeys(const nlohmann::json& j, std::vector<VectorKey>& out, std::string& err) {
  if (!j.is_array()) {
    err = "keys must be an array of [time, x, y, z]";
    return false;
  }
  for (const auto& k : j) {
    if (!k.is_array() || k.size() != 4) {
      err = "a key must be [time, x, y, z]";
      return false;
    }
    for (const auto& n : k)
      if (!n.is_number()) {
        err = "a key holds a non-number";
        return false;
      }
    VectorKey key{k[0].get<float>(), {k[1].get<float>(), k[2].get<float>(), k[3].get<float>()}};
    // Equal times are allowed and make a jump: sampling at that time passes both keys and
    // continues from the second.
    if (!out.empty() && key.time < out.back().time) {
      err = "key times must not go backwards";
      return false;
    }
    out.push_back(key);
  }
  return true;
}

bool readTrack(const nlohmann::json& j, AnimationTrack& t, std::string& err) {
  if (!j.is_object()) {
    err = "a track must be an object";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    bool ok = true;
    if (key == "target") {
      if (!it->is_string()) {
        err = "target must be a string";
        return false;
      }
      t.target = it->get<std::string>();
    } else if (key == "position") {
      ok = readKeys(*it, t.position, err);
    } else if (key == "rotation") {
      ok = readKeys(*it, t.rotation, err);
    } else if (key == "scale") {
      ok = readKeys(*it, t.scale, err);
    } else {
      err = "unknown track key \"" + key + "\"";
      return false;
    }
    if (!ok) {
      // Each level puts its place in front, giving for example "clip 0: track 2: rotation: key
      // times must not go backwards".
      err = key + ": " + err;
      return false;
    }
  }
  return true;
}

bool readClip(const nlohmann::json& j, AnimationClip& c, std::string& err) {
  if (!j.is_object()) {
    err = "a clip must be an object";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    // The type is tested along with the name, so a known key of the wrong type falls through to
    // the error at the end.
    if ((key == "name" || key == "when") && it->is_string()) {
      (key == "name" ? c.name : c.when) = it->get<std::string>();
    } else if (key == "loop" && it->is_boolean()) {
      c.loop = it->get<bool>();
    } else if (key == "speed" && it->is_number()) {
      c.speed = it->get<float>();
    } else if (key == "tracks" && it->is_array()) {
      for (size_t i = 0; i < it->size(); ++i) {
        AnimationTrack t;
        if (!readTrack((*it)[i], t, err)) {
          err = "track " + std::to_string(i) + ": " + err;
          return false;
        }
        c.tracks.push_back(std::move(t));
      }
    } else {
      err = "unknown or mistyped clip key \"" + key + "\"";
      return false;
    }
  }
  return true;
}

}  // namespace

// The latest key time of any track, before `speed` is applied; 0 when there are no keys.
float AnimationClip::length() const {
  float l = 0;
  for (const AnimationTrack& t : tracks)
    l = std::max({l, lastKeyTime(t.position), lastKeyTime(t.rotation), lastKeyTime(t.scale)});
  return l;
}

bool Animator::readClips(const nlohmann::json& j, std::vector<AnimationClip>& out, std::string& err) {
  if (!j.is_array()) {
    err = "clips must be an array";
    return false;
  }
  // Gathered apart from `out`, so a failed read leaves the caller's clips as they were.
  std::vector<AnimationClip> clips;
  for (size_t i = 0; i < j.size(); ++i) {
    AnimationClip c;
    if (!readClip(j[i], c, err)) {
      err = "clip " + std::to_string(i) + ": " + err;
      return false;
    }
    clips.push_back(std::move(c));
  }
  out = std::move(clips);
  return true;
}

void Animator::setBool(const std::string& name, bool value) { params_[name] = value; }

bool Animator::getBool(const std::string& name) const {
  // A name never set reads as false, and looking it up does not add it.
  auto it = params_.find(name);
  return it != params_.end() && it->second;
}

bool Animator::clipFinished() const {
  // Having no clip counts as finished, which also keeps `onFrame` from indexing `clips` with -1.
  return current_ < 0 || (!clips[current_].loop && time_ >= clips[current_].length());
}

// The first clip whose condition holds wins, so list order is priority. The first clip without a
// condition is used only when no condition holds, wherever it stands in the list; with neither,
// the result is -1.
int Animator::select() const {
  int fallback = -1;
  for (int i = 0; i < static_cast<int>(clips.size()); ++i) {
    if (clips[i].when.empty()) {
      if (fallback < 0) fallback = i;
    } else if (getBool(clips[i].when)) {
      return i;
    }
  }
  return fallback;
}

void Animator::begin(int clip) {
  current_ = clip;
  time_ = 0;
  start_.clear();
  if (clip < 0) return;
  for (const AnimationTrack& t : clips[clip].tracks) {
    StartPose p;
    p.target = t.target.empty() ? &transform() : transform().find(t.target);
    if (p.target) {
      p.position = p.target->localPosition();
      p.rotation = p.target->localRotation();
      p.scale = p.target->localScale();
    }
    // Pushed even when the target was not found, to keep the indices in step with the tracks.
    start_.push_back(p);
  }
}

void Animator::apply() {
  if (current_ < 0) return;
  const AnimationClip& clip = clips[current_];
  float len = clip.length();
  float t = time_;
  // `time_` itself is not wrapped: at 5 in a clip of length 2, the pose is taken at 1. The length
  // test avoids a remainder by zero, which would be NaN.
  if (clip.loop && len > 0) t = std::fmod(t, len);
  auto asIs = [](Vec3 v) { return v; };
  auto mixVec = [](Vec3 a, Vec3 b, float f) { return lerp(a, b, f); };
  // Rotation keys hold Euler angles but are blended as quaternions, not angle by angle.
  auto asQuat = [](Vec3 e) { return Quat::euler(e); };
  auto mixQuat = [](Quat a, Quat b, float f) { return Quat::slerp(a, b, f); };
  for (size_t i = 0; i < clip.tracks.size(); ++i) {
    const AnimationTrack& track = clip.tracks[i];
    const StartPose& s = start_[i];
    if (!s.target) continue;  // a missing child is not worth stopping the others for
    if (!track.position.empty()) s.target->setLocalPosition(sample(track.position, t, s.position, asIs, mixVec));
    if (!track.rotation.empty()) s.target->setLocalRotation(sample(track.rotation, t, s.rotation, asQuat, mixQuat));
    if (!track.scale.empty()) s.target->setLocalScale(sample(track.scale, t, s.scale, asIs, mixVec));
  }
}

void Animator::onShow() {
  // Showing the object restarts its clip from time 0, even if the same one was playing before.
  begin(select());
  apply();
}

void Animator::onFrame() {
  int wanted = select();
  // Only a change of clip restarts playback, so a finished clip stays finished while its condition
  // holds.
  if (wanted != current_) {
    begin(wanted);
  } else {
    // A finished clip stops writing, so scripts may move the object again.
    if (clipFinished()) return;
    // The step may pass the end, and `apply` still runs: from 0.95 to 1.05 in a clip of length 1
    // writes the final key's pose, and the next frame stops.
    time_ += frameClock().frameDuration * clips[current_].speed;
  }
  apply();
}

}  // namespace ih
