// What a run shares hangs off its Runtime: per-run state is made on first
// use, is separate for each Runtime and outlives every object; a provided
// service is reached until its owner withdraws it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/runtime.hpp"

namespace ih {
namespace {

struct Counter {
  int value = 0;
  std::vector<std::string>* log = nullptr;
  ~Counter() {
    if (log) log->push_back("counter gone");
  }
};

// Reaches the per-run state from its last step.
struct UsesCounter : Behaviour {
  IH_COMPONENT(UsesCounter)
  std::vector<std::string>* log = nullptr;
  void onDestroy() override { log->push_back("destroy sees " + std::to_string(runtime().perRun<Counter>().value)); }
};

TEST(PerRun, EachRuntimeHasItsOwnMadeOnFirstUseAndGoneAfterItsObjects) {
  std::vector<std::string> log;
  {
    Runtime a;
    Counter& c = a.perRun<Counter>();
    EXPECT_EQ(&c, &a.perRun<Counter>());
    c.value = 5;
    c.log = &log;
    a.create("User").add<UsesCounter>().log = &log;
    {
      Runtime b;  // a test's fresh Runtime starts clean
      EXPECT_EQ(b.perRun<Counter>().value, 0);
    }
    EXPECT_EQ(a.perRun<Counter>().value, 5);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"destroy sees 5", "counter gone"}));
}

struct World {};

TEST(PerRun, AProvidedServiceIsReachedUntilItsOwnerWithdrawsIt) {
  Runtime rt;
  EXPECT_EQ(rt.service<World>(), nullptr);
  World w, other;
  rt.provide(&w);
  EXPECT_EQ(rt.service<World>(), &w);
  rt.withdraw(&other);  // not the one provided: nothing changes
  EXPECT_EQ(rt.service<World>(), &w);
  rt.withdraw(&w);
  EXPECT_EQ(rt.service<World>(), nullptr);
  Runtime fresh;
  EXPECT_EQ(fresh.service<World>(), nullptr);
}

}  // namespace
}  // namespace ih
