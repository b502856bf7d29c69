// Reading JSON text: sound text, comments included, reads to the same
// document however its brackets hide in strings and comments; the nesting
// limit counts real nesting only; every fault keeps its message.
#include "platform/data/json_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ih {
namespace {

std::string nested(int depth, const std::string& inner = "1") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

struct TextCase {
  const char* what;
  std::string text;
  std::string problem;  // empty: it reads
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.what; }

class JsonTextCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(JsonTextCases, ReadsOrSaysWhy) {
  const TextCase& c = GetParam();
  JsonTextError err;
  auto doc = parseJsonText(c.text, err);
  if (c.problem.empty()) {
    ASSERT_TRUE(doc.has_value()) << err.problem;
    EXPECT_EQ(*doc, nlohmann::json::parse(c.text, nullptr, true, true));
  } else {
    EXPECT_FALSE(doc.has_value());
    EXPECT_EQ(err.problem.substr(0, c.problem.size()), c.problem);
  }
}

const std::string kDeep = "nested deeper than 128 levels";

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonTextCases,
    ::testing::Values(
        TextCase{"at the limit", nested(128), ""}, TextCase{"one past the limit", nested(129), kDeep},
        TextCase{"objects past the limit", "{\"a\":" + nested(128, "{}") + "}", kDeep},
        TextCase{"brackets in a string", "{\"name\": \"" + std::string(300, '[') + "\"}", ""},
        TextCase{"an escaped quote does not end the string",
                 "{\"name\": \"say \\\"" + std::string(300, '{') + "\\\" \"}", ""},
        TextCase{"brackets in comments",
                 "// " + std::string(300, '[') + "\n{ /* " + std::string(300, '{') + " */ \"a\": [1] }", ""},
        TextCase{"a comment mark in a string hides nothing", "[\"// \", " + nested(128) + "]", kDeep},
        TextCase{"a block comment mark in a string hides nothing", "[\"/* \", " + nested(128) + ", \"*/\"]", kDeep},
        TextCase{"a number too large", "{\"mass\": 1e400}", "number out of range: 1e400"},
        TextCase{"cut short", "{\"objects\": [", "malformed JSON"},
        TextCase{"unclosed comment", "[1] /* ", "malformed JSON"}),
    [](const ::testing::TestParamInfo<TextCase>& i) { return std::to_string(i.index); });

TEST(JsonText, AFaultIsPlacedByTheNamesAroundIt) {
  JsonTextError err;
  EXPECT_FALSE(parseJsonText(R"({"objects": [{"name": "Truck", "components": [{"class": "Body",
      "fields": {"mass": 1e400}}]}]})",
                             err));
  EXPECT_EQ(err.objectPath, "Truck");
  EXPECT_EQ(err.field, "Body.mass");
}

}  // namespace
}  // namespace ih
