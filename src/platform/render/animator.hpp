// Animator: plays transform keyframe clips on its object and named children.
//
// Contract:
// - Clips are data. Each clip has a name, the bool parameter that selects it
//   (`when`; empty means "the clip played while no other is selected"), a
//   loop flag and tracks. A track animates one object (`target`: "" for the
//   animator's own object, else a child path "Door/Hinge") through position,
//   rotation (Euler degrees) and scale keys, each channel on its own times.
// - Selection: the first clip, in declared order, whose parameter is true;
//   else the first clip with no parameter; else none. A change of selection
//   starts the newly selected clip from its beginning. Channels without a key
//   at time 0 start from the pose they find, so a "Close" begun halfway
//   through an "Open" swings back smoothly instead of jumping.
// - Enabling the animator (re)starts the selected clip; enabling one that is
//   already enabled changes nothing. Disabling it holds the pose where it is.
// - Time is scaled frame time: with time scale 0 nothing moves.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/behaviour.hpp"

namespace ih {

struct VectorKey {
  float time = 0;
  Vec3 value;
};

struct AnimationTrack {
  std::string target;  // child path, "" = the animator's object
  std::vector<VectorKey> position;
  std::vector<VectorKey> rotation;  // Euler degrees
  std::vector<VectorKey> scale;
};

struct AnimationClip {
  std::string name;
  std::string when;  // bool parameter selecting this clip
  bool loop = false;
  float speed = 1;
  std::vector<AnimationTrack> tracks;
  float length() const;
};

class Animator : public Behaviour {
 public:
  IH_COMPONENT(Animator)
  std::vector<AnimationClip> clips;

  void setBool(const std::string& name, bool value);
  bool getBool(const std::string& name) const;
  // The clip playing now ("" for none) and how far into it, in seconds.
  const std::string& currentClip() const { return current_ >= 0 ? clips[current_].name : none_; }
  float clipTime() const { return time_; }
  bool clipFinished() const;

  // Reads a JSON array of clips (see the contract above):
  //   [{"name": "Open", "when": "Open", "loop": false,
  //     "tracks": [{"target": "Door", "rotation": [[0, 0,0,0], [1.5, 0,90,0]]}]}]
  // Each key is [time, x, y, z].
  static bool readClips(const nlohmann::json& j, std::vector<AnimationClip>& out, std::string& err);

  template <class D>
  static void describe(D& d);

  void onShow() override;
  void onFrame() override;

 private:
  struct StartPose {
    Transform* target = nullptr;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  int select() const;
  void begin(int clip);
  void apply();
  std::map<std::string, bool> params_;
  int current_ = -1;
  float time_ = 0;
  std::vector<StartPose> start_;  // per track of the current clip
  std::string none_;
};

}  // namespace ih
