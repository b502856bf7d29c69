/*
 * Mixes the playing voices into stereo floats for SDL's audio callback and has the clips they need
 * made. lock_ guards the clips and voices, workLock_ guards the worker's queue, and a clip's ready
 * flag hands its finished samples to the audio thread. Short clips are made on the calling thread
 * and long ones on the worker. Without a device no game clip is made, and afterFrame moves the
 * voices on by frame time, so one-shots still end.
 */
#include "platform/audio/mixer.hpp"

#include "platform/sdl/sdl_calls.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "platform/audio/game_clips.hpp"
#include "platform/core/log.hpp"

namespace ih {
namespace {
// The newest mixer. It remembers the one before it and puts that back when it is destroyed.
Mixer* gCurrent = nullptr;
// Starts at 1, so the serial 0 that a new AudioSource holds matches no mixer.
std::atomic<uint64_t> gSerial{1};

void sdlPull(void* user, Uint8* stream, int bytes) {
  // A frame is two floats, 8 bytes, so a buffer of 8192 bytes asks for 1024 frames.
  static_cast<Mixer*>(user)->mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}
}  // namespace

// Shared by all mixers, and atomic because the audio thread reads it without taking the lock.
std::atomic<float> Mixer::listenerVolume_{1.0f};

Mixer::Mixer(SoundDevice device, AssetCache cache) : cache_(std::move(cache)), serial_(gSerial++) {
  previous_ = gCurrent;
  gCurrent = this;
  if (device == SoundDevice::Open) {
    device_ = openSdlDevice();
    // SDL opens a device paused; the callback runs from here on.
    if (device_) sdl::SDL_PauseAudioDevice(device_, 0);
  } else if (device == SoundDevice::OpenInBackground) {
    // Set before the thread starts, because openSdlDevice and quitSdlAudio choose their SDL calls
    // by it.
    backgroundInit_ = true;
    pendingOpen_ = true;
    // An SDL thread: SDL frees what it keeps per thread (its error text) only
    // for its own.
    opener_ = !sdl::load() ? nullptr : sdl::SDL_CreateThread(
        [](void* self) {
          auto* m = static_cast<Mixer*>(self);
          m->openedDevice_ = m->openSdlDevice();
          // The release store comes after openedDevice_ is written, so a thread that sees opened_
          // as true also sees the device id.
          m->opened_.store(true, std::memory_order_release);
          return 0;
        },
        "ih-sound-open", this);
    // With no SDL or no thread, the open is tried on this thread instead and its result taken over
    // at once, so nothing stays pending.
    if (!opener_) {
      openedDevice_ = openSdlDevice();
      opened_.store(true, std::memory_order_release);
      takeOverOpenedDevice();
    }
  }
}

void Mixer::joinOpener() {
  if (opener_) sdl::SDL_WaitThread(opener_, nullptr);
  opener_ = nullptr;
}

Mixer::~Mixer() {
  // The opening thread uses this object, so it is waited for before anything else goes. A device
  // that was never taken over is closed here.
  if (devicePending()) {
    joinOpener();
    if (openedDevice_) closeSdlDevice(openedDevice_);
  }
  // The worker finishes the clip it is making and leaves the rest of the queue.
  if (worker_.joinable()) {
    {
      std::lock_guard<std::mutex> g(workLock_);
      stopping_ = true;
    }
    workChanged_.notify_all();
    worker_.join();
  }
  // Closing the device ends the callbacks, which must happen before the voices and clips they read
  // are destroyed.
  if (device_) closeSdlDevice(device_);
  if (gCurrent == this) gCurrent = previous_;
}

Mixer* Mixer::current() { return gCurrent; }

// In the background the audio driver is started on its own, not as SDL's
// audio subsystem: the window starts SDL's video on the main thread at the
// same time, and SDL counts its subsystems without a lock.
uint32_t Mixer::openSdlDevice() {
  if (!sdl::load()) {
    warningLog(std::string("audio: no sound device (") + sdl::kLibrary + " could not be loaded); playing silently");
    return 0;
  }
  if ((backgroundInit_ ? sdl::SDL_AudioInit(nullptr) : sdl::SDL_InitSubSystem(SDL_INIT_AUDIO)) != 0) {
    warningLog(std::string("audio: no sound device (") + sdl::SDL_GetError() + "); playing silently");
    return 0;
  }
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = sdlPull;
  want.userdata = this;
  SDL_AudioSpec have{};
  uint32_t device = sdl::SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to what the device takes
  if (!device) {
    warningLog(std::string("audio: no sound device (") + sdl::SDL_GetError() + "); playing silently");
    // The audio start above succeeded, so it has to be undone when the open fails.
    quitSdlAudio();
    return 0;
  }
  debugLog("audio: sound device open");
  return device;
}

void Mixer::closeSdlDevice(uint32_t device) {
  sdl::SDL_CloseAudioDevice(device);
  quitSdlAudio();
}

void Mixer::quitSdlAudio() {
  // Must mirror the choice made in openSdlDevice: SDL counts its subsystems, and AudioInit is not
  // part of that count.
  if (backgroundInit_)
    sdl::SDL_AudioQuit();
  else
    sdl::SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Mixer::takeOverOpenedDevice() {
  // Returns at once while the opener is still busy, so calling it after each frame does not stall
  // the game.
  if (!devicePending() || !opened_.load(std::memory_order_acquire)) return;
  joinOpener();
  pendingOpen_ = false;
  device_ = std::exchange(openedDevice_, 0);
  if (!device_) return;
  // The clips asked for while the mixer was silent were never made.
  std::vector<Clip*> wanted;
  {
    // The clips are collected under the lock but made after it is released: startMaking may
    // synthesise on this thread, and make() writes without the lock.
    std::lock_guard<std::mutex> g(lock_);
    for (auto& [name, c] : clips_)
      if (!c->ready.load(std::memory_order_acquire)) wanted.push_back(c.get());
  }
  for (Clip* c : wanted) startMaking(*c);
  // Started last, so the short clips are ready when the first callback comes.
  sdl::SDL_PauseAudioDevice(device_, 0);
}

void Mixer::waitForDevice() {
  if (!devicePending()) return;
  while (!opened_.load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  takeOverOpenedDevice();
}

// ---- clips ----------------------------------------------------------------------

namespace {
// Made on the worker from this length on: a few milliseconds' work at most
// stays on the caller's thread.
constexpr double kWorkerSeconds = 3.0;
}  // namespace

Mixer::Clip* Mixer::slotFor(const std::string& name) {
  {
    std::lock_guard<std::mutex> g(lock_);
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second.get();
  }
  // Looked up without the lock and before a slot exists, so an unknown name leaves no empty slot
  // behind.
  std::optional<ClipShape> shape = gameClipShape(name, kSampleRate);
  if (!shape) return nullptr;
  Clip* c = nullptr;
  {
    std::lock_guard<std::mutex> g(lock_);
    auto& slot = clips_[name];
    // Another thread may have added the clip while the lock was free; its slot is used and the
    // clip is not started twice.
    if (slot) return slot.get();
    slot = std::make_unique<Clip>();
    slot->data.name = name;
    slot->data.sampleRate = kSampleRate;
    slot->data.loopable = shape->loopable;
    slot->frames = shape->frames;
    c = slot.get();
  }
  if (device_) startMaking(*c);  // silent, the length is all it needs
  return c;
}

void Mixer::startMaking(Clip& c) {
  // The 1 s engine loop is made right here, while the menu music of about 10.4 s goes to the
  // worker.
  if (static_cast<double>(c.frames) / kSampleRate < kWorkerSeconds) {
    make(c);
    return;
  }
  {
    std::lock_guard<std::mutex> g(workLock_);
    work_.push_back(&c);
    // The worker starts with the first long clip. The check is made under workLock_, so two
    // callers cannot both start one.
    if (!worker_.joinable()) worker_ = std::thread([this] { workerLoop(); });
  }
  workChanged_.notify_all();
}

// Fills the samples of a game clip; the audio thread reads them only once
// `ready` is set, so they are written without the lock.
void Mixer::make(Clip& c) {
  bool synthesised = false;
  std::optional<AudioClip> made = loadOrSynthesiseGameClip(c.data.name, kSampleRate, cache_, &synthesised);
  if (synthesised) ++synthesised_;
  // Voices end or wrap at frames, and mix() indexes samples by the same position, so the two must
  // agree. A clip that fails is not marked ready, and mix() passes over it.
  if (!made || made->samples.size() != c.frames) {
    errorLog("audio: the clip \"" + c.data.name + "\" came out at the wrong length; it stays silent");
    return;
  }
  c.data.samples = std::move(made->samples);
  c.ready.store(true, std::memory_order_release);
}

void Mixer::workerLoop() {
  std::unique_lock<std::mutex> g(workLock_);
  for (;;) {
    workChanged_.wait(g, [this] { return stopping_ || !work_.empty(); });
    // Stopping wins over clips still queued.
    if (stopping_) return;
    Clip* c = work_.front();
    work_.pop_front();
    // Counts the clip that has left the queue but is not finished; without it finishMaking would
    // return too early.
    ++working_;
    // Released while the clip is made, so callers can queue more in the meantime.
    g.unlock();
    make(*c);
    g.lock();
    --working_;
    workChanged_.notify_all();
  }
}

void Mixer::finishMaking() {
  std::unique_lock<std::mutex> g(workLock_);
  workChanged_.wait(g, [this] { return stopping_ || (work_.empty() && working_ == 0); });
}

// The pointer may come back before the samples are there; clipReady tells when they are.
const AudioClip* Mixer::clip(const std::string& name) {
  Clip* c = slotFor(name);
  return c ? &c->data : nullptr;
}

bool Mixer::clipReady(const std::string& name) const {
  std::lock_guard<std::mutex> g(lock_);
  auto it = clips_.find(name);
  return it != clips_.end() && it->second->ready.load(std::memory_order_acquire);
}

void Mixer::addClip(AudioClip c) {
  // Held through the whole exchange, so mix(), which takes the same lock, cannot read samples that
  // are being replaced.
  std::lock_guard<std::mutex> g(lock_);
  auto& slot = clips_[c.name];
  if (!slot) slot = std::make_unique<Clip>();  // voices point at the slot, which stays
  slot->ready.store(false, std::memory_order_release);
  // The length is read before the move below empties c.
  slot->frames = c.samples.size();
  slot->data = std::move(c);
  slot->ready.store(true, std::memory_order_release);
}

// ---- voices --------------------------------------------------------------------

Mixer::Voice* Mixer::find(int id) {
  auto it = voices_.find(id);
  return it == voices_.end() ? nullptr : &it->second;
}
const Mixer::Voice* Mixer::find(int id) const {
  auto it = voices_.find(id);
  return it == voices_.end() ? nullptr : &it->second;
}

int Mixer::createVoice() {
  std::lock_guard<std::mutex> g(lock_);
  // Ids count up and are not handed out again, so the id of a released voice finds nothing and
  // calls with it do nothing.
  int id = nextVoice_++;
  voices_[id] = Voice{};
  return id;
}

void Mixer::releaseVoice(int id) {
  std::lock_guard<std::mutex> g(lock_);
  voices_.erase(id);
}

bool Mixer::setClip(int id, const std::string& name) {
  // Called before the lock is taken, because slotFor locks the same non-recursive mutex.
  Clip* c = slotFor(name);
  if (!c) return false;
  std::lock_guard<std::mutex> g(lock_);
  if (Voice* v = find(id)) {
    // Binding the clip the voice already has leaves it playing; another clip stops it and rewinds.
    if (v->clip != c) {
      v->clip = c;
      v->playing = v->paused = false;
      v->position = 0;
    }
  }
  return true;
}

void Mixer::play(int id) {
  std::lock_guard<std::mutex> g(lock_);
  // A voice without a clip ignores play. One that is already playing starts again from the
  // beginning.
  if (Voice* v = find(id); v && v->clip) {
    v->playing = true;
    v->paused = false;
    v->position = 0;
  }
}

void Mixer::stop(int id) {
  std::lock_guard<std::mutex> g(lock_);
  if (Voice* v = find(id)) {
    v->playing = v->paused = false;
    v->position = 0;
  }
}

void Mixer::pause(int id) {
  std::lock_guard<std::mutex> g(lock_);
  if (Voice* v = find(id); v && v->playing) v->paused = true;
}

void Mixer::unpause(int id) {
  std::lock_guard<std::mutex> g(lock_);
  if (Voice* v = find(id)) v->paused = false;
}

void Mixer::setVolume(int id, float volume) {
  std::lock_guard<std::mutex> g(lock_);
  if (Voice* v = find(id)) v->volume = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
}

void Mixer::setPitch(int id, float pitch) {
  std::lock_guard<std::mutex> g(lock_);
  if (Voice* v = find(id)) v->pitch = std::clamp(std::isfinite(pitch) ? pitch : 1.0f, 0.0f, 4.0f);
}

void Mixer::setLoop(int id, bool loop) {
  std::lock_guard<std::mutex> g(lock_);
  if (Voice* v = find(id)) v->loop = loop;
}

VoiceState Mixer::state(int id) const {
  std::lock_guard<std::mutex> g(lock_);
  VoiceState s;
  // An unknown id returns the default state.
  if (const Voice* v = find(id)) {
    s.clip = v->clip ? v->clip->data.name : std::string();
    s.playing = v->playing;
    s.paused = v->paused;
    s.loop = v->loop;
    s.volume = v->volume;
    s.pitch = v->pitch;
    // The position counts clip samples, so 22050 in a 44100 Hz clip reads 0.5 s.
    s.time = v->clip ? v->position / v->clip->data.sampleRate : 0.0;
  }
  return s;
}

int Mixer::voiceCount() const {
  std::lock_guard<std::mutex> g(lock_);
  return static_cast<int>(voices_.size());
}

void Mixer::setListenerVolume(float v) { listenerVolume_ = std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f); }
float Mixer::listenerVolume() { return listenerVolume_; }

// ---- time and mixing -----------------------------------------------------------

void Mixer::advance(Voice& v, double clipSamples) {
  v.position += clipSamples;
  // The length comes from frames, not from the samples, so it holds for a clip that has not been
  // made.
  const double length = static_cast<double>(v.clip->frames);
  if (v.position < length) return;
  if (v.loop && length > 0) {
    // One step can pass the end several times: position 350 in a clip of 100 becomes 50. The test
    // for a length above 0 keeps fmod from returning NaN.
    v.position = std::fmod(v.position, length);
  } else {
    v.playing = v.paused = false;
    v.position = 0;
  }
}

void Mixer::mix(float* out, int frames) {
  std::fill(out, out + 2 * frames, 0.0f);
  const float listener = listenerVolume_;
  std::lock_guard<std::mutex> g(lock_);
  for (auto& [id, v] : voices_) {
    // A clip still being made holds its voice at the start: late, not cut.
    if (!v.playing || v.paused || !v.clip || !v.clip->ready.load(std::memory_order_acquire)) continue;
    const std::vector<float>& s = v.clip->data.samples;
    if (s.empty()) continue;
    // Clip samples per output frame: a clip at half the mixer's rate steps by 0.5 at pitch 1 and
    // by 1 at pitch 2.
    const double step = v.pitch * v.clip->data.sampleRate / static_cast<double>(kSampleRate);
    const float gain = v.volume * listener;
    // advance() clears playing when a one-shot ends, which stops the loop in the middle of the
    // buffer.
    for (int f = 0; f < frames && v.playing; ++f) {
      // Position 2.25 gives i = 2 and frac = 0.25, a quarter of the way from s[2] to s[3].
      // advance() keeps the position below the length, so i is in range.
      size_t i = static_cast<size_t>(v.position);
      float frac = static_cast<float>(v.position - static_cast<double>(i));
      // After the last sample a loop blends into the first one; a one-shot holds its last value.
      size_t j = i + 1 < s.size() ? i + 1 : (v.loop ? 0 : i);
      float sample = (s[i] + (s[j] - s[i]) * frac) * gain;
      out[2 * f] += sample;
      out[2 * f + 1] += sample;
      advance(v, step);
    }
  }
  // Clamped after all voices are added, since their sum can leave the range even when each one
  // fits.
  for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void Mixer::afterFrame() {
  takeOverOpenedDevice();
  if (device_) return;  // the device thread moves the voices on
  if (!Runtime::hasCurrent()) return;
  // Unscaled time, so silent playback does not follow changes to the game's time scale.
  const double dt = Runtime::current().time().unscaledFrameDuration;
  std::lock_guard<std::mutex> g(lock_);
  // A frame of 0.016 s at pitch 1 moves a 44100 Hz clip on by 705.6 samples. There is no ready
  // check here, since the length is enough.
  for (auto& [id, v] : voices_)
    if (v.playing && !v.paused && v.clip) advance(v, dt * v.pitch * v.clip->data.sampleRate);
}

}  // namespace ih
