// Child process for the store tests.
//   store_test_child frames PATH   runs frames forever; each frame writes
//                                  "k<n>" = n and "counter" = n, then prints
//                                  "committed <n>" once the frame has ended
//   store_test_child write PATH    writes a few keys and exits normally
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/runtime.hpp"
#include "platform/core/settings_store.hpp"

namespace {

class CounterWriter : public ih::Behaviour {
 public:
  const char* className() const override { return "CounterWriter"; }
  int frame = -1;
  void onFrame() override {
    ++frame;
    ih::SavedSettings& s = ih::SavedSettings::current();
    // A burst: several keys a frame, so a kill often lands inside a commit.
    for (int j = 0; j < 8; ++j) s.setInt("pad" + std::to_string(j), frame);
    s.setInt("k" + std::to_string(frame), frame);
    s.setInt("counter", frame);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::string mode = argv[1], path = argv[2];
  auto store = ih::SavedSettings::open(path);
  if (mode == "write") {
    store->setInt("Level Number", 7);
    store->setInt("level number", -3);
    store->setFloat("Sound Value", 0.25f);
    store->setFloat("TimerValue", 1234.5678f);
    return 0;  // the store's destructor commits
  }
  if (mode != "frames") return 2;
  ih::Runtime rt;
  rt.addSystem(store.get());
  auto& writer = rt.create("Writer").add<CounterWriter>();
  for (long long n = 0; n < 10000000; ++n) {
    rt.frame(1.0 / 60.0);
    if (writer.frame >= 0) {
      std::printf("committed %d\n", writer.frame);
      std::fflush(stdout);
    }
  }
  return 0;
}
