// Child process for the store tests.
//   store_test_child frames PATH   runs frames forever; each frame writes
//                                  "k<n>" = n and "counter" = n, then prints
//                                  "committed <n>" once the frame has ended
//   store_test_child write PATH    writes a few keys and exits normally
//   store_test_child fulldisk PATH opens the store while no file may grow (a
//                                  full disk), writes "Coins" = 9, then lets
//                                  files grow again and commits; prints what
//                                  it read and each commit's result
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/log.hpp"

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
  if (mode == "fulldisk") {
    // Log lines are printed at the end: while no file may grow, neither may
    // a redirected stderr.
    ih::LogCapture log;
    // Writing past the limit fails with EFBIG instead of killing us.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{0, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    auto s = ih::SavedSettings::open(path);
    std::printf("read Level Completed %d\n", s->getInt("Level Completed"));
    std::printf("problem %s\n", s->saveProblem().empty() ? "none" : "said");
    s->setInt("Coins", 9);
    std::printf("commit while full %s\n", s->commit() ? "saved" : "refused");
    limit.rlim_cur = RLIM_INFINITY;
    setrlimit(RLIMIT_FSIZE, &limit);
    usleep(1100 * 1000);  // the store tries the file again at most once a second
    std::printf("commit with room %s\n", s->commit() ? "saved" : "refused");
    std::printf("problem %s\n", s->saveProblem().empty() ? "none" : "said");
    for (const std::string& line : log.texts()) std::fprintf(stderr, "%s\n", line.c_str());
    return 0;
  }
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
