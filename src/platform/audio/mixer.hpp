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
// - A game clip is made when a voice first takes it, never before: a silent
//   mixer does not make it at all (it knows each clip's length, which is all
//   that play state needs), a mixer with a device reads it from the asset
//   cache or synthesises it, once. Long clips (music) are made on a worker
//   thread; a voice that plays one before it is ready holds at its start and
//   sounds as soon as it is (the frame never waits). Clips live as long as
//   the mixer.
// - A device opened in the background (SoundDevice::OpenInBackground, the
//   game's windows) keeps the first frame from waiting for the sound system,
//   which can take a tenth of a second or more, most of all when there is no
//   sound card. Until it is open the mixer is silent; the first frame after
//   it opened (afterFrame or heldFrame) takes it over, makes the clips the
//   voices asked for meanwhile and lets the device pull from there on.
// - What a voice plays at: its volume × the listener volume, at its pitch
//   (playback speed: 2 = an octave up, twice as fast).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <thread>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/audio_clip.hpp"

struct SDL_Thread;
#include "platform/core/asset_cache.hpp"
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

enum class SoundDevice { None, Open, OpenInBackground };

class Mixer : public System {
 public:
  static constexpr int kSampleRate = 44100;

  // `openDevice` false: a silent mixer (headless runs and tests). Game clips
  // are kept in `cache` between runs.
  explicit Mixer(bool openDevice, AssetCache cache = AssetCache())
      : Mixer(openDevice ? SoundDevice::Open : SoundDevice::None, std::move(cache)) {}
  explicit Mixer(SoundDevice device, AssetCache cache = AssetCache());
  ~Mixer() override;
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  static Mixer* current();
  bool deviceOpen() const { return device_ != 0; }
  // A background opening not yet taken over (it may have finished already).
  bool devicePending() const { return pendingOpen_; }
  // Waits for a background opening and takes its device over (tools and tests).
  void waitForDevice();
  // Distinguishes this mixer from an earlier one at the same address.
  uint64_t serial() const { return serial_; }

  // The named clip, or nullptr. A game clip's samples may not be made yet
  // (never, in a silent mixer); clipReady() tells.
  const AudioClip* clip(const std::string& name);
  bool clipReady(const std::string& name) const;
  // Waits for the clips being made on the worker (tools and tests).
  void finishMaking();
  void addClip(AudioClip clip);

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
  // Game clips synthesised by this mixer (not read from the cache).
  int synthesisedCount() const { return synthesised_; }

  // System: the silent device keeps time.
  void afterFrame() override;
  void heldFrame(double) override { takeOverOpenedDevice(); }

 private:
  struct Clip {
    AudioClip data;
    size_t frames = 0;               // known before the samples are
    std::atomic<bool> ready{false};  // samples complete; set last
  };
  struct Voice {
    Clip* clip = nullptr;
    bool playing = false, paused = false, loop = false;
    float volume = 1, pitch = 1;
    double position = 0;  // in clip samples
  };
  // Moves a voice on by `clipSamples` (already scaled by pitch); ends or wraps it.
  static void advance(Voice& v, double clipSamples);
  Voice* find(int id);
  const Voice* find(int id) const;
  // The device with paused output, or 0 (and a warning in the log).
  uint32_t openSdlDevice();
  void closeSdlDevice(uint32_t device);
  void quitSdlAudio();
  // On the frame's thread: a finished background opening becomes the device.
  void takeOverOpenedDevice();
  Clip* slotFor(const std::string& name);
  // Makes a clip's samples now, or on the worker when it is long.
  void startMaking(Clip& c);
  void make(Clip& c);
  void workerLoop();

  mutable std::mutex lock_;
  std::map<int, Voice> voices_;
  int nextVoice_ = 1;
  std::map<std::string, std::unique_ptr<Clip>> clips_;
  AssetCache cache_;
  std::atomic<int> synthesised_{0};
  // The worker making long clips, started on first need.
  std::thread worker_;
  std::mutex workLock_;
  std::condition_variable workChanged_;
  std::deque<Clip*> work_;
  int working_ = 0;
  bool stopping_ = false;
  uint32_t device_ = 0;
  // The background opening, and what it opened once `opened_` is set.
  SDL_Thread* opener_ = nullptr;
  bool pendingOpen_ = false;  // from the start of the opening to its take-over
  void joinOpener();
  std::atomic<bool> opened_{false};
  bool backgroundInit_ = false;
  uint32_t openedDevice_ = 0;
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
