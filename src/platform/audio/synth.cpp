/*
 * Computes the basic waveforms, filters and envelopes, and finishes a tape's samples in place.
 * Oscillators and envelopes depend only on their arguments, while a band-pass remembers its last
 * two inputs and outputs, so each sound needs its own, fed in sample order. Taking the clip comes
 * last, because it moves the samples out of the tape.
 */
#include "platform/audio/synth.hpp"

#include <algorithm>

namespace ih::synth {

// Subtracting the floor wraps negative phases too: -0.25 becomes 0.75.
float wave(Wave w, double phase) {
  double p = phase - std::floor(phase);
  switch (w) {
    case Wave::Sine: return static_cast<float>(std::sin(kTau * p));
    case Wave::Triangle: return static_cast<float>(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
    case Wave::Square: return p < 0.5 ? 1.0f : -1.0f;
    case Wave::Saw: return static_cast<float>(2 * p - 1);
  }
  return 0;
}

double noteHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

BandPass::BandPass(double centreHz, double q, int rate) {
  double w = kTau * centreHz / rate;
  double alpha = std::sin(w) / (2 * q);
  double a0 = 1 + alpha;
  b0_ = static_cast<float>(alpha / a0);
  b2_ = static_cast<float>(-alpha / a0);
  a1_ = static_cast<float>(-2 * std::cos(w) / a0);
  a2_ = static_cast<float>((1 - alpha) / a0);
}

float BandPass::process(float x) {
  float y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  return y;
}

float Envelope::at(double t, double hold) const {
  if (t < 0) return 0;
  // A zero attack or decay fails its test, so neither division sees a zero.
  auto held = [&](double u) -> float {
    if (u < attack) return static_cast<float>(u / attack);
    u -= attack;
    if (u < decay) return static_cast<float>(1.0 - (1.0 - sustain) * (u / decay));
    return sustain;
  };
  if (t < hold) return held(t);
  // Release falls from the level reached, not from sustain: attack 0.01 with hold 0.005 starts it
  // at 0.5.
  float fromLevel = held(hold);
  double r = t - hold;
  if (r >= release) return 0;
  return fromLevel * static_cast<float>(1.0 - r / release);
}

size_t Tape::framesFor(int rate, double seconds) {
  // At least one sample, so the remainder in add() never divides by zero.
  return static_cast<size_t>(std::max(1.0, std::round(seconds * rate)));
}

Tape::Tape(int rate, double seconds, bool loops) : rate_(rate), loops_(loops), data_(framesFor(rate, seconds), 0.0f) {}

void Tape::normalise(float peak) {
  float top = 0;
  for (float s : data_) top = std::max(top, std::fabs(s));
  if (top <= 0) return;
  float k = peak / top;
  for (float& s : data_) s *= k;
}

void Tape::fadeEdges(double seconds) {
  size_t n = std::min(data_.size() / 2, static_cast<size_t>(seconds * rate_));
  for (size_t i = 0; i < n; ++i) {
    float k = static_cast<float>(i) / static_cast<float>(n);
    data_[i] *= k;
    data_[data_.size() - 1 - i] *= k;
  }
}

void Tape::joinEnds(double seconds) {
  size_t n = std::min(data_.size() / 2, static_cast<size_t>(seconds * rate_));
  if (n < 2) return;
  // Where the end would go next if it ran on at its last slope.
  const size_t last = data_.size() - 1;
  // With last samples 0.4 and 0.5 the slope predicts 0.6; if the start is 0.1, step is -0.5 and
  // the final sample, at full weight, becomes 0.0.
  const float step = data_[0] - (2 * data_[last] - data_[last - 1]);
  for (size_t i = 0; i < n; ++i) {
    float w = static_cast<float>(i + 1) / static_cast<float>(n);
    w = w * w * (3 - 2 * w);  // smooth start and end of the bend
    data_[data_.size() - n + i] += step * w;
  }
}

AudioClip Tape::take(std::string name) {
  AudioClip c;
  c.name = std::move(name);
  c.sampleRate = rate_;
  c.samples = std::move(data_);
  c.loopable = loops_;
  data_.assign(1, 0.0f);
  return c;
}

}  // namespace ih::synth
