// A libFuzzer program around one entry of targets.hpp (IH_FUZZ_ENTRY).
#include <cstdlib>

#include "fuzz/targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ih::fuzz::Entry entry = ih::fuzz::entryNamed(IH_FUZZ_ENTRY);
  if (!entry) std::abort();
  entry(data, size);
  return 0;
}
