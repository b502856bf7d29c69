// A sound held in memory: mono float samples at one sample rate.
#pragma once

#include <string>
#include <vector>

namespace ih {

struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  std::vector<float> samples;  // mono, -1..1
  // Written so that the last sample runs smoothly into the first.
  bool loopable = false;

  double seconds() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0; }
};

}  // namespace ih
