// Every input in fuzz/regressions/<entry>/ and fuzz/corpus/<entry>/ goes
// through its fuzz entry: a fault found once (and fixed) stays fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/targets.hpp"

namespace ih::fuzz {
namespace {

namespace fs = std::filesystem;

struct Input {
  std::string entry, path;
};

// Gathers the files the parameterized test runs on. A folder that does not exist sets ec and
// yields no entries instead of throwing.
std::vector<Input> inputs() {
  std::vector<Input> all;
  for (const char* folder : {"regressions", "corpus"})
    for (const char* entry : {"scene", "script", "store", "build_settings"}) {
      fs::path dir = fs::path(IH_FUZZ_DIR) / folder / entry;
      std::error_code ec;
      for (auto& f : fs::directory_iterator(dir, ec))
        if (f.is_regular_file()) all.push_back({entry, f.path().string()});
    }
  // Directory iteration has no fixed order, so sorting by path gives the tests the same order on
  // each machine.
  std::sort(all.begin(), all.end(), [](const Input& a, const Input& b) { return a.path < b.path; });
  return all;
}

class FuzzInput : public ::testing::TestWithParam<Input> {};

TEST_P(FuzzInput, GoesThroughWithoutAFault) {
  std::ifstream in(GetParam().path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Entry entry = entryNamed(GetParam().entry);
  ASSERT_NE(entry, nullptr);
  entry(bytes.data(), bytes.size());
}

// Test names may hold only letters, digits and underscores and must be unique. The name joins
// folder, entry and file stem, so corpus/scene/a-b.json becomes corpus_scene_a_b. Files in one
// folder must therefore differ by more than extension or punctuation.
INSTANTIATE_TEST_SUITE_P(Files, FuzzInput, ::testing::ValuesIn(inputs()), [](const auto& info) {
  std::string name = fs::path(info.param.path).parent_path().parent_path().filename().string() + "_" +
                     info.param.entry + "_" + fs::path(info.param.path).stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

// inputs() passes over a missing folder silently, which would leave an entry with no cases. This
// test makes a missing or empty corpus folder fail instead.
TEST(FuzzInputs, EveryEntryHasASeedAndTheFoldersAreThere) {
  for (const char* entry : {"scene", "script", "store", "build_settings"}) {
    EXPECT_NE(entryNamed(entry), nullptr) << entry;
    fs::path dir = fs::path(IH_FUZZ_DIR) / "corpus" / entry;
    EXPECT_TRUE(fs::is_directory(dir)) << dir;
    EXPECT_FALSE(fs::is_empty(dir)) << dir;
  }
}

}  // namespace
}  // namespace ih::fuzz
