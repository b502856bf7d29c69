#include "platform/audio/mixer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/game_clips.hpp"
#include "platform/core/log.hpp"

namespace ih {
namespace {
Mixer* gCurrent = nullptr;
std::atomic<uint64_t> gSerial{1};

void sdlPull(void* user, Uint8* stream, int bytes) {
  static_cast<Mixer*>(user)->mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}
}  // namespace

std::atomic<float> Mixer::listenerVolume_{1.0f};

Mixer::Mixer(bool openDevice) : serial_(gSerial++) {
  previous_ = gCurrent;
  gCurrent = this;
  if (openDevice) openSdlDevice();
}

Mixer::~Mixer() {
  if (device_) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (gCurrent == this) gCurrent = previous_;
}

Mixer* Mixer::current() { return gCurrent; }

void Mixer::openSdlDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    warningLog(std::string("audio: no sound device (") + SDL_GetError() + "); playing silently");
    return;
  }
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = sdlPull;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to what the device takes
  if (!device_) {
    warningLog(std::string("audio: no sound device (") + SDL_GetError() + "); playing silently");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

// ---- clips ----------------------------------------------------------------------

const AudioClip* Mixer::clip(const std::string& name) {
  {
    std::lock_guard<std::mutex> g(lock_);
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second.get();
  }
  // Made outside the lock: music takes a moment and the device must not wait.
  std::optional<AudioClip> made = synthesiseGameClip(name, kSampleRate);
  if (!made) return nullptr;
  std::lock_guard<std::mutex> g(lock_);
  auto& slot = clips_[name];
  if (!slot) slot = std::make_unique<AudioClip>(std::move(*made));
  return slot.get();
}

void Mixer::addClip(AudioClip c) {
  std::lock_guard<std::mutex> g(lock_);
  auto& slot = clips_[c.name];
  if (slot) {
    *slot = std::move(c);  // voices point at the slot, which stays
  } else {
    slot = std::make_unique<AudioClip>(std::move(c));
  }
}

void Mixer::preloadAll() {
  for (const std::string& n : gameClipNames()) clip(n);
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
  int id = nextVoice_++;
  voices_[id] = Voice{};
  return id;
}

void Mixer::releaseVoice(int id) {
  std::lock_guard<std::mutex> g(lock_);
  voices_.erase(id);
}

bool Mixer::setClip(int id, const std::string& name) {
  const AudioClip* c = clip(name);
  if (!c) return false;
  std::lock_guard<std::mutex> g(lock_);
  if (Voice* v = find(id)) {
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
  if (const Voice* v = find(id)) {
    s.clip = v->clip ? v->clip->name : std::string();
    s.playing = v->playing;
    s.paused = v->paused;
    s.loop = v->loop;
    s.volume = v->volume;
    s.pitch = v->pitch;
    s.time = v->clip ? v->position / v->clip->sampleRate : 0.0;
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
  const double length = static_cast<double>(v.clip->samples.size());
  if (v.position < length) return;
  if (v.loop && length > 0) {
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
    if (!v.playing || v.paused || !v.clip || v.clip->samples.empty()) continue;
    const std::vector<float>& s = v.clip->samples;
    const double step = v.pitch * v.clip->sampleRate / static_cast<double>(kSampleRate);
    const float gain = v.volume * listener;
    for (int f = 0; f < frames && v.playing; ++f) {
      size_t i = static_cast<size_t>(v.position);
      float frac = static_cast<float>(v.position - static_cast<double>(i));
      size_t j = i + 1 < s.size() ? i + 1 : (v.loop ? 0 : i);
      float sample = (s[i] + (s[j] - s[i]) * frac) * gain;
      out[2 * f] += sample;
      out[2 * f + 1] += sample;
      advance(v, step);
    }
  }
  for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void Mixer::afterFrame() {
  if (device_) return;  // the device thread moves the voices on
  if (!Runtime::hasCurrent()) return;
  const double dt = Runtime::current().time().unscaledFrameDuration;
  std::lock_guard<std::mutex> g(lock_);
  for (auto& [id, v] : voices_)
    if (v.playing && !v.paused && v.clip) advance(v, dt * v.pitch * v.clip->sampleRate);
}

}  // namespace ih
