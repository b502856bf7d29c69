/*
 * Drives one voice in the current mixer while keeping its own copy of the settings and play state.
 * play, pause and unpause make the voice if there is none; stop and the setters act on a voice
 * that already exists, and ensureVoice hands over the stored values when it makes one. A voice id
 * counts only under the mixer serial it was made with.
 */
#include "platform/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/log.hpp"

namespace ih {

int AudioSource::ensureVoice() {
  Mixer* m = Mixer::current();
  if (!m) return 0;
  // A new serial means the old id belongs to another mixer, so the clip must be bound again too.
  if (m->serial() != mixerSerial_ || voice_ == 0) {
    voice_ = m->createVoice();
    mixerSerial_ = m->serial();
    clipBound_ = false;
    m->setVolume(voice_, volume_);
    m->setPitch(voice_, pitch_);
    m->setLoop(voice_, loop_);
  }
  if (!clipBound_ && !clip_.empty()) {
    // Set before the attempt, so an unknown name warns once and not at each play.
    clipBound_ = true;
    if (!m->setClip(voice_, clip_)) warningLog("audio: no clip named \"" + clip_ + "\" (on " + object().path() + ")");
  }
  return voice_;
}

void AudioSource::play() {
  ++playCount_;
  playing_ = !clip_.empty();
  paused_ = false;
  if (int v = ensureVoice()) Mixer::current()->play(v);
}

void AudioSource::pause() {
  if (playing_) paused_ = true;
  if (int v = ensureVoice()) Mixer::current()->pause(v);
}

void AudioSource::unpause() {
  paused_ = false;
  if (int v = ensureVoice()) Mixer::current()->unpause(v);
}

void AudioSource::stop() {
  playing_ = paused_ = false;
  if (int v = voiceIn(Mixer::current())) Mixer::current()->stop(v);
}

bool AudioSource::isPlaying() const {
  Mixer* m = Mixer::current();
  if (int v = voiceIn(m)) {
    VoiceState s = m->state(v);
    return s.playing && !s.paused;
  }
  // A mixer without a voice for this source has nothing sounding; the kept flags answer when no
  // mixer exists.
  return m ? false : playing_ && !paused_;
}

bool AudioSource::isPaused() const {
  Mixer* m = Mixer::current();
  if (int v = voiceIn(m)) return m->state(v).paused;
  return m ? false : paused_;
}

float AudioSource::time() const {
  Mixer* m = Mixer::current();
  int v = voiceIn(m);
  return v ? static_cast<float>(m->state(v).time) : 0.0f;
}

void AudioSource::setClip(const std::string& name) {
  if (name == clip_) return;
  clip_ = name;
  clipBound_ = false;
  playing_ = paused_ = false;
  if (voiceIn(Mixer::current())) ensureVoice();
}

void AudioSource::setVolume(float v) {
  // Infinity becomes 0, not 1; NaN is replaced first because std::clamp would let it through.
  volume_ = std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f);
  if (int id = voiceIn(Mixer::current())) Mixer::current()->setVolume(id, volume_);
}

void AudioSource::setPitch(float p) {
  pitch_ = std::clamp(std::isfinite(p) ? p : 1.0f, 0.0f, 4.0f);
  if (int id = voiceIn(Mixer::current())) Mixer::current()->setPitch(id, pitch_);
}

void AudioSource::setLoop(bool on) {
  loop_ = on;
  if (int id = voiceIn(Mixer::current())) Mixer::current()->setLoop(id, loop_);
}

void AudioSource::onShow() {
  if (playOnShow_) play();
}

void AudioSource::onHide() { stop(); }

void AudioSource::onDetach() {
  if (int v = voiceIn(Mixer::current())) Mixer::current()->releaseVoice(v);
  voice_ = 0;
}

}  // namespace ih
