// Deep scene files cannot exhaust the stack. The nesting limits refuse them
// in one line, the loader builds from a work list rather than by recursion,
// and the deepest file the limits let through is loaded, run and torn down
// on a thread whose stack is a small part of a normal main thread's (8 MiB):
// a walk that came to recurse per level of a file would crash this test
// rather than a player's game.
#include <pthread.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "platform/data/json_text.hpp"
#include "platform/data/scene_files.hpp"
#include "test_classes.hpp"

namespace ih {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kStack = 512u << 10;  // the sanitizer's red zones widen every frame
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr size_t kStack = 512u << 10;
#else
constexpr size_t kStack = 64u << 10;
#endif
#else
constexpr size_t kStack = 64u << 10;
#endif

// Runs `fn` to its end on a thread with a stack of `bytes`.
void onSmallStack(size_t bytes, const std::function<void()>& fn) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
  pthread_t thread;
  auto run = [](void* p) -> void* {
    (*static_cast<const std::function<void()>*>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&fn)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

class DeepFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::registerTestClasses();
    std::string pattern = (fs::temp_directory_path() / "ih_deep_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    fs::create_directories(dir + "/scenes");
    fs::create_directories(dir + "/prefabs");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void write(const std::string& path, const std::string& text) { std::ofstream(dir + "/" + path) << text; }

  // A scene whose one object is prefab Chain1, each ChainK holding ChainK+1
  // with a Door that points into its child, down to Chain`n`.
  void writeChain(int n) {
    for (int k = 1; k <= n; ++k) {
      std::string me = "Chain" + std::to_string(k);
      std::string child = k < n ? R"(, "children": [{"prefab": "Chain)" + std::to_string(k + 1) + R"(", "name": "Next"}])" : "";
      std::string door = k < n ? R"(, "components": [{"class": "Door", "fields": {"panel": "Next"}}])" : "";
      write("prefabs/" + me + ".json", R"({"name": ")" + me + "\"" + door + child + "}");
    }
    write("scenes/Chain.json", R"({"objects": [{"prefab": "Chain1"}]})");
  }
  // Loads scenes/NAME.json into a fresh runtime, runs a few frames (creation,
  // start and hierarchy walks) and lets the runtime go (the teardown walk).
  bool loadAndRun(const std::string& name, std::vector<std::string>& errors) {
    Runtime rt;
    installSceneFiles(rt, dir);
    LogCapture log;
    bool ok = rt.loadSceneNow(name);
    for (int i = 0; i < 3; ++i) rt.frame(1.0 / 60);
    errors = log.texts();
    return ok;
  }
  std::string dir;
};

TEST_F(DeepFiles, TheDeepestPrefabChainTheLimitAllowsLoadsRunsAndGoesIn64KiBOfStack) {
  // Each link of the chain is two steps of the object limit (the entry
  // naming the prefab, and the prefab's root): 50 links are the most it lets
  // through.
  struct Case {
    int links;
    bool loads;
  };
  for (Case c : {Case{50, true}, Case{51, false}, Case{400, false}}) {
    SCOPED_TRACE(std::to_string(c.links) + " links");
    writeChain(c.links);
    bool loaded = !c.loads;
    std::vector<std::string> errors;
    onSmallStack(kStack, [&] { loaded = loadAndRun("Chain", errors); });
    EXPECT_EQ(loaded, c.loads);
    if (c.loads) {
      EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    } else {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find("objects nested deeper than 100 levels"), std::string::npos) << errors[0];
    }
  }
}

TEST_F(DeepFiles, FilesNestedFarPastTheLimitAreRefusedIn64KiBOfStack) {
  // Plain children and bare arrays, far deeper than any limit.
  std::string children = R"({"name": "O0")";
  std::string close;
  for (int i = 1; i <= 20000; ++i) {
    children += R"(, "children": [{"name": "O)" + std::to_string(i) + "\"";
    close += "}]";
  }
  write("scenes/Children.json", R"({"objects": [)" + children + close + "}]}");
  write("scenes/Arrays.json", R"({"objects": [{"name": "A", "components": [{"class": "Door", "fields": {"ids": )" +
                                  std::string(100000, '[') + std::string(100000, ']') + "}}]}]}");
  std::vector<std::string> children_errors, array_errors;
  bool childrenLoaded = true, arraysLoaded = true;
  onSmallStack(kStack, [&] {
    childrenLoaded = loadAndRun("Children", children_errors);
    arraysLoaded = loadAndRun("Arrays", array_errors);
  });
  EXPECT_FALSE(childrenLoaded);
  EXPECT_FALSE(arraysLoaded);
  const std::string limit = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
  ASSERT_EQ(children_errors.size(), 1u);
  EXPECT_NE(children_errors[0].find(limit), std::string::npos) << children_errors[0];
  ASSERT_EQ(array_errors.size(), 1u);
  EXPECT_NE(array_errors[0].find(limit), std::string::npos) << array_errors[0];
}

}  // namespace
}  // namespace ih
