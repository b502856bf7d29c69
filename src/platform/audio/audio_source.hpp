// AudioSource: plays one clip on its object, through the current Mixer.
//
// Contract:
// - Volume, pitch, loop and the clip reach the mixer's voice at once; play,
//   pause, unpause and stop act on it at once. isPlaying() reads the mixer,
//   so a one-shot reads false once it has ended.
// - playOnShow: plays from the start each time the source is shown.
// - Hiding or destroying the source stops it.
// - With no mixer alive (tests of other parts) the source still keeps its
//   play state itself, so game code behaves the same; nothing ends by itself.
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio/mixer.hpp"
#include "platform/core/behaviour.hpp"

namespace ih {

class AudioSource : public Behaviour {
 public:
  IH_COMPONENT(AudioSource)

  void play();
  void pause();
  void unpause();
  void stop();
  bool isPlaying() const;
  bool isPaused() const;
  // Seconds into the clip.
  float time() const;
  // How often play() has been called (a warning that must sound once, say).
  int playCount() const { return playCount_; }

  const std::string& clip() const { return clip_; }
  // An unknown name logs one warning and leaves the source silent.
  void setClip(const std::string& name);
  float volume() const { return volume_; }
  void setVolume(float v);
  float pitch() const { return pitch_; }
  void setPitch(float p);
  bool loop() const { return loop_; }
  void setLoop(bool on);
  bool playOnShow() const { return playOnShow_; }
  void setPlayOnShow(bool on) { playOnShow_ = on; }

  // The mixer voice behind this source, or 0 when there is none.
  int voice() const { return voiceIn(Mixer::current()); }

  template <class D>
  static void describe(D& d) {
    d.field("clip", &AudioSource::clip_);
    d.field("volume", &AudioSource::volume_);
    d.field("pitch", &AudioSource::pitch_);
    d.field("loop", &AudioSource::loop_);
    d.field("playOnShow", &AudioSource::playOnShow_);
    d.method("Play", &AudioSource::play);
    d.method("Pause", &AudioSource::pause);
    d.method("UnPause", &AudioSource::unpause);
    d.method("Stop", &AudioSource::stop);
  }

  void onShow() override;
  void onHide() override;

 protected:
  void onDetach() override;

 private:
  int voiceIn(const Mixer* m) const { return m && m->serial() == mixerSerial_ ? voice_ : 0; }
  // The voice in the current mixer, made (and given every setting) on first need.
  int ensureVoice();

  std::string clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool playOnShow_ = false;

  int voice_ = 0;
  uint64_t mixerSerial_ = 0;
  bool clipBound_ = false;
  // Play state kept when no mixer is alive.
  bool playing_ = false, paused_ = false;
  int playCount_ = 0;
};

}  // namespace ih
