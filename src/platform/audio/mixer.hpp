// The mixer: every audio source's voice, mixed to one stereo stream.
//
// Contract:
// - One Mixer is current at a time (Mixer::current(), like the settings
//   store); audio sources find it there. Plug it into the runtime with
//   addSystem so the silent device can keep time.
// - With a device (windowed runs) SDL's audio thread pulls mix() and so moves
//   every voice on. Headless, or when no device opens, the mixer is silent and
//   afterFrame() moves every voice on by the frame's unscaled time instead:
//   play position, end of a one-shot and wrap of a loop behave the same, so
//   tests can check them.
// - Voice state is guarded by one lock; all calls are safe from the main
//   thread while the device plays.
// - Clips are made on first use (or all at once with preloadAll()) and live
//   as long as the mixer.
// - What a voice plays at: its volume × the listener volume, at its pitch
//   (playback speed: 2 = an octave up, twice as fast).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/core/runtime.hpp"

namespace ih {

struct VoiceState {
  std::string clip;  // "" before a clip is set
  bool playing = false;  // started and not yet stopped or ended (paused counts)
  bool paused = false;
  bool loop = false;
  float volume = 1;
  float pitch = 1;
  double time = 0;  // seconds into the clip
};

class Mixer : public System {
 public:
  static constexpr int kSampleRate = 44100;

  // `openDevice` false: a silent mixer (headless runs and tests).
  explicit Mixer(bool openDevice);
  ~Mixer() override;
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  static Mixer* current();
  bool deviceOpen() const { return device_ != 0; }
  // Distinguishes this mixer from an earlier one at the same address.
  uint64_t serial() const { return serial_; }

  // The named clip (made now if it is one of the game's), or nullptr.
  const AudioClip* clip(const std::string& name);
  void addClip(AudioClip clip);
  void preloadAll();

  // Voices, one per audio source. Ids of released voices are not reused.
  int createVoice();
  void releaseVoice(int id);
  // False (and the voice keeps its clip) when there is no clip of that name.
  bool setClip(int id, const std::string& name);
  // From the start; a voice without a clip stays silent and not playing.
  void play(int id);
  void stop(int id);
  void pause(int id);
  void unpause(int id);
  void setVolume(int id, float volume);  // clamped to 0..1
  void setPitch(int id, float pitch);    // clamped to 0..4
  void setLoop(int id, bool loop);
  VoiceState state(int id) const;
  int voiceCount() const;

  // The global listener volume, 0..1, applied to every voice.
  static void setListenerVolume(float v);
  static float listenerVolume();

  // Mixes `frames` interleaved stereo frames into `out` (overwritten) and
  // moves the voices on; the device thread calls this.
  void mix(float* out, int frames);

  // System: the silent device keeps time.
  void afterFrame() override;

 private:
  struct Voice {
    const AudioClip* clip = nullptr;
    bool playing = false, paused = false, loop = false;
    float volume = 1, pitch = 1;
    double position = 0;  // in clip samples
  };
  // Moves a voice on by `clipSamples` (already scaled by pitch); ends or wraps it.
  static void advance(Voice& v, double clipSamples);
  Voice* find(int id);
  const Voice* find(int id) const;
  void openSdlDevice();

  mutable std::mutex lock_;
  std::map<int, Voice> voices_;
  int nextVoice_ = 1;
  std::map<std::string, std::unique_ptr<AudioClip>> clips_;
  uint32_t device_ = 0;
  uint64_t serial_;
  Mixer* previous_ = nullptr;
  static std::atomic<float> listenerVolume_;
};

// The global listener volume, for game code.
struct AudioListenerVolume {
  static void set(float v) { Mixer::setListenerVolume(v); }
  static float get() { return Mixer::listenerVolume(); }
};

}  // namespace ih
