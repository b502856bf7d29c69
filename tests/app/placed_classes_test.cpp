// Every behaviour the game registers is met by a player: it sits on an object
// of a shipped scene or prefab. A class that by design is only ever made by
// code is listed below with the reason; anything else appearing nowhere is a
// behaviour built and tested that no player can reach.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "app/game_setup.hpp"
#include "platform/core/behaviour.hpp"
#include "platform/data/class_description.hpp"

namespace ih::app {
namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::string>& onlyInCode() {
  static const std::map<std::string, std::string> list = {
  };
  return list;
}

// Built and tested, waiting for the level whose objects will carry them; an
// entry is taken off once that level places the class.
const std::map<std::string, std::string>& waitingForTheirLevel() {
  static const std::map<std::string, std::string> list = {};
  return list;
}

// Every "class" named anywhere in a file: components, and overrides of them.
void collectClasses(const nlohmann::json& j, std::set<std::string>& out) {
  if (j.is_object()) {
    for (auto& [k, v] : j.items()) {
      if (k == "class" && v.is_string()) out.insert(v.get<std::string>());
      collectClasses(v, out);
    }
  } else if (j.is_array()) {
    for (auto& v : j) collectClasses(v, out);
  }
}

std::set<std::string> classesInShippedFiles() {
  std::set<std::string> found;
  for (const char* folder : {"scenes", "prefabs"})
    for (auto& e : fs::recursive_directory_iterator(fs::path(IH_DEFAULT_ASSET_DIR) / folder)) {
      if (!e.is_regular_file() || e.path().extension() != ".json") continue;
      std::ifstream in(e.path());
      nlohmann::json doc = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true);
      collectClasses(doc, found);
    }
  return found;
}

bool isBehaviour(const ClassInfo& info) {
  std::unique_ptr<Component> made = info.create();
  return dynamic_cast<Behaviour*>(made.get()) != nullptr;
}

TEST(PlacedClasses, EveryRegisteredBehaviourIsInAShippedSceneOrPrefab) {
  registerAllClasses();
  std::set<std::string> placed = classesInShippedFiles();
  ASSERT_GT(placed.size(), 20u) << "the walk found hardly any classes: wrong folder?";
  std::string unplaced;
  for (const auto& [name, info] : ClassRegistry::global().all())
    if (isBehaviour(info) && !placed.count(name) && !onlyInCode().count(name) && !waitingForTheirLevel().count(name))
      unplaced += " " + name;
  EXPECT_EQ(unplaced, "") << "registered behaviours on no object of assets/scenes or assets/prefabs";
}

TEST(PlacedClasses, TheCodeOnlyListNamesRegisteredBehavioursThatAreReallyNowhere) {
  registerAllClasses();
  std::set<std::string> placed = classesInShippedFiles();
  for (const auto& [name, reason] : waitingForTheirLevel())
    EXPECT_FALSE(placed.count(name)) << name << " is placed now; take it off the waiting list in " << __FILE__;
  for (const auto& [name, reason] : onlyInCode()) {
    const ClassInfo* info = ClassRegistry::global().find(name);
    ASSERT_NE(info, nullptr) << name << " is not registered";
    EXPECT_TRUE(isBehaviour(*info)) << name;
    EXPECT_FALSE(placed.count(name)) << name << " is placed now; take it off the list in " << __FILE__;
    EXPECT_FALSE(reason.empty()) << name;
  }
}

}  // namespace
}  // namespace ih::app
