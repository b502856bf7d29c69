// Small building blocks for making sounds in code: oscillators, envelopes,
// filters, noise and a tape to lay notes on.
//
// A Tape built with `loops = true` wraps what runs past its end round to its
// start, so a music loop's tails ring into its first bar and the loop has no
// seam. One-shot tapes simply cut at the end.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.hpp"

namespace ih::synth {

constexpr double kTau = 6.283185307179586;
// Raised whenever a change here changes what the recipes sound like.
constexpr int kVersion = 1;

enum class Wave { Sine, Triangle, Square, Saw };

// One cycle of `wave` at phase 0..1 (any real; only the fraction counts).
float wave(Wave w, double phase);

// MIDI note number to frequency (69 = A 440 Hz).
double noteHz(int note);

// Repeatable white noise (the same seed gives the same sound every run).
class Noise {
 public:
  explicit Noise(uint32_t seed = 0x1badf00d) : state_(seed ? seed : 1) {}
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
  }

 private:
  uint32_t state_;
};

// One-pole low-pass; high-pass is the input minus the low-pass.
class OnePole {
 public:
  OnePole(double cutoffHz, int rate) { setCutoff(cutoffHz, rate); }
  void setCutoff(double cutoffHz, int rate) { a_ = static_cast<float>(1.0 - std::exp(-kTau * cutoffHz / rate)); }
  float lowpass(float x) { return z_ += a_ * (x - z_); }
  float highpass(float x) { return x - lowpass(x); }

 private:
  float a_ = 1, z_ = 0;
};

// Two-pole band-pass (constant peak gain), for metallic and hissing noises.
class BandPass {
 public:
  BandPass(double centreHz, double q, int rate);
  float process(float x);

 private:
  float b0_, b2_, a1_, a2_;
  float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Attack, decay to sustain while held, release after `hold` seconds.
struct Envelope {
  double attack = 0.005, decay = 0.1;
  float sustain = 0.7f;
  double release = 0.1;
  float at(double t, double hold) const;
  double length(double hold) const { return hold + release; }
};

// Exponential fall from 1 with the given time constant, with a short attack
// so nothing starts with a click.
inline float percussive(double t, double tau, double attack = 0.002) {
  float a = t < attack ? static_cast<float>(t / attack) : 1.0f;
  return a * static_cast<float>(std::exp(-t / tau));
}

class Tape {
 public:
  Tape(int rate, double seconds, bool loops);
  // Samples in a tape of that length.
  static size_t framesFor(int rate, double seconds);
  int rate() const { return rate_; }
  double seconds() const { return static_cast<double>(data_.size()) / rate_; }

  // Adds fn(t, i) for t from 0 to `length` seconds, starting `start` seconds in;
  // `i` counts samples from the start of the sound.
  template <class F>
  void add(double start, double length, F&& fn) {
    const long long first = std::llround(start * rate_);
    const long long count = std::llround(length * rate_);
    const long long n = static_cast<long long>(data_.size());
    for (long long i = 0; i < count; ++i) {
      long long at = first + i;
      if (at >= n) {
        if (!loops_) break;
        at %= n;
      }
      if (at < 0) continue;
      data_[static_cast<size_t>(at)] += fn(static_cast<double>(i) / rate_, i);
    }
  }

  // Scales so the loudest sample is `peak`.
  void normalise(float peak);
  // Short fades at both ends (one-shots), against clicks.
  void fadeEdges(double seconds);
  // Bends the last `seconds` of a loop so its end meets its start: filtered
  // noise does not repeat, and the jump would click once a loop.
  void joinEnds(double seconds);
  AudioClip take(std::string name);

 private:
  int rate_;
  bool loops_;
  std::vector<float> data_;
};

}  // namespace ih::synth
