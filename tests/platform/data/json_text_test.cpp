// Reading JSON text: sound text, comments included, reads to the same
// document however its brackets hide in strings and comments; the nesting
// limit counts real nesting only; every fault keeps its message. The quick
// reader gives the general parser's document, value types included, or
// leaves the text to it.
#include "platform/data/json_text.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ih {
namespace {

// Wraps inner in depth pairs of square brackets: nested(2) is [[1]]. Brackets or braces in inner,
// or around the result, add levels of their own.
std::string nested(int depth, const std::string& inner = "1") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

struct TextCase {
  const char* what;
  std::string text;
  std::string problem;  // empty: it reads
};

// GoogleTest finds this by the argument's type and prints the case's label in place of the raw
// bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.what; }

class JsonTextCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(JsonTextCases, ReadsOrSaysWhy) {
  const TextCase& c = GetParam();
  JsonTextError err;
  auto doc = parseJsonText(c.text, err);
  if (c.problem.empty()) {
    // Must stop the test here, since the next line dereferences the document.
    ASSERT_TRUE(doc.has_value()) << err.problem;
    // The last two arguments make the reference parser throw on faults and skip comments, so
    // commented text can be compared too.
    EXPECT_EQ(*doc, nlohmann::json::parse(c.text, nullptr, true, true));
  } else {
    EXPECT_FALSE(doc.has_value());
    // Only the beginning is compared, so a case can give "malformed JSON" and leave out the
    // details that follow.
    EXPECT_EQ(err.problem.substr(0, c.problem.size()), c.problem);
  }
}

// The number is spelled out, so changing the depth limit means changing this text and the
// nested(128) and nested(129) cases with it.
const std::string kDeep = "nested deeper than 128 levels";

// The cases with 300 brackets in strings or comments must read, as those brackets open nothing.
// The cases with a comment mark in a string work the other way: the outer bracket plus nested(128)
// makes 129 real levels, which a scanner that took the mark for a comment would miss. Tests are
// named by index because the labels contain blanks, which test names may not.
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

// The object path comes from the "name" around the fault, and the field joins the component's
// "class" to the key inside "fields", giving Body.mass.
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

namespace ih {
namespace {

using nlohmann::json;

// Equal documents with equal value kinds: 5 read as signed is not 5 read
// as unsigned, 1 is not 1.0, and every key, item and string is the same.
::testing::AssertionResult sameDocument(const json& a, const json& b, const std::string& at = "") {
  // Kinds are compared first because the library's == converts between number kinds and would call
  // 1 and 1.0 equal.
  if (a.type() != b.type()) return ::testing::AssertionFailure() << at << ": " << a.type_name() << " against " << b.type_name();
  if (a.is_object()) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": " << a.size() << " keys against " << b.size();
    // Objects keep their keys sorted, so two with the same keys line up step by step whatever
    // their order in the text. The size check above keeps ib from running past its end.
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
      if (ia.key() != ib.key()) return ::testing::AssertionFailure() << at << ": key " << ia.key() << " against " << ib.key();
      // The first difference is returned as it stands, with the path built on the way down, such
      // as ".objects[0].name".
      if (auto r = sameDocument(*ia, *ib, at + "." + ia.key()); !r) return r;
    }
    return ::testing::AssertionSuccess();
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": " << a.size() << " items against " << b.size();
    for (size_t i = 0; i < a.size(); ++i)
      if (auto r = sameDocument(a[i], b[i], at + "[" + std::to_string(i) + "]"); !r) return r;
    return ::testing::AssertionSuccess();
  }
  if (a.is_number_float()) {
    // Bit for bit: the nearest double to the text, the same either way.
    double x = a.get<double>(), y = b.get<double>();
    // Comparing bytes also tells 0.0 from -0.0, which == would treat as equal.
    if (std::memcmp(&x, &y, sizeof x) != 0) return ::testing::AssertionFailure() << at << ": " << x << " against " << y;
    return ::testing::AssertionSuccess();
  }
  // What remains is null, booleans, strings and whole numbers, already known to be of the same
  // kind.
  if (a != b) return ::testing::AssertionFailure() << at << ": " << a.dump() << " against " << b.dump();
  return ::testing::AssertionSuccess();
}

struct QuickCase {
  const char* what;
  std::string text;
  bool quick;  // the quick reader takes it (else it leaves it to the general parser)
};

void PrintTo(const QuickCase& c, std::ostream* os) { *os << c.what; }

class QuickReaderCases : public ::testing::TestWithParam<QuickCase> {};

// Whatever the quick reader gives, the general parser gives too; what the
// general parser refuses, the quick reader refuses.
TEST_P(QuickReaderCases, GivesTheGeneralParsersDocumentOrLeavesTheText) {
  // There are three outcomes: both readers agree on a document, the quick one declines text the
  // general one reads, or both refuse. The fourth, the quick reader alone accepting, fails the
  // test.
  const QuickCase& c = GetParam();
  std::optional<json> quick = readPlainJson(c.text);
  std::optional<json> general;
  try {
    // A refusal arrives as an exception; swallowing it leaves general empty, which is how the
    // checks below recognise it.
    general = json::parse(c.text, nullptr, true, true);
  } catch (const json::exception&) {
  }
  EXPECT_EQ(quick.has_value(), c.quick);
  // Declining is a valid result, so there is nothing left to compare.
  if (!quick) return;
  ASSERT_TRUE(general.has_value()) << "the quick reader took text the general parser refuses";
  EXPECT_TRUE(sameDocument(*quick, *general));
}

// The flag says whether the quick reader takes the text, not whether the text is valid:
// 18446744073709551615 still fits an unsigned 64-bit number, yet is left to the general parser. In
// the sign case 7 is read as unsigned and -7 as signed, and -0 stays signed though its value is 0.
// The null byte case passes its length, 11, because a string built from the bare literal would end
// at the null.
INSTANTIATE_TEST_SUITE_P(
    Texts, QuickReaderCases,
    ::testing::Values(
        QuickCase{"a scene entry", R"({"objects": [{"name": "A", "position": [1, -2.5, 3e2], "active": false,
                   "tag": null, "children": [], "components": [{}]}]})", true},
        QuickCase{"whole numbers keep their sign's kind", "[0, -0, 7, -7, 123456789012345678, -123456789012345678]", true},
        QuickCase{"long whole numbers go to the general parser", "[18446744073709551615]", false},
        QuickCase{"a whole number past 64 bits", "[18446744073709551616]", false},
        QuickCase{"fractions and exponents", "[0.1, 1.5e3, -2E-3, 1e+2, 5e-324, 1.7976931348623157e308]", true},
        QuickCase{"a number too large", "[1e400]", false},
        QuickCase{"a number too small for a double", "[1e-400]", false},
        QuickCase{"a leading zero", "[01]", false},
        QuickCase{"a bare point", "[1.]", false},
        QuickCase{"a point first", "[.5]", false},
        QuickCase{"a lone minus", "[-]", false},
        QuickCase{"a plus sign", "[+1]", false},
        QuickCase{"escapes", R"(["a\"b\\c\/d\b\f\n\r\t", "\u00e9\u4e2d\ud83d\ude00"])", true},
        QuickCase{"a lone high surrogate", R"(["\ud83d"])", false},
        QuickCase{"a lone low surrogate", R"(["\ude00"])", false},
        QuickCase{"an unknown escape", R"(["\q"])", false},
        QuickCase{"a short code", R"(["\u12"])", false},
        QuickCase{"UTF-8 text", "[\"h\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80\"]", true},
        QuickCase{"a broken UTF-8 sequence", "[\"\xc3\"]", false},
        QuickCase{"an overlong UTF-8 form", "[\"\xc0\xaf\"]", false},
        QuickCase{"a UTF-16 half in UTF-8", "[\"\xed\xa0\x80\"]", false},
        QuickCase{"a control character in a string", "[\"a\tb\"]", false},
        QuickCase{"a repeated key: the last counts", R"({"a": 1, "b": 2, "a": 3})", true},
        QuickCase{"comments everywhere", "// head\n{ /* k */ \"a\" /* c */ : // v\n [1 /* , */ , 2] } // tail", true},
        QuickCase{"a comment ended by a carriage return", "[1, // x\r 2]", true},
        QuickCase{"a comment up to the end", "[1] // end", true},
        QuickCase{"a null byte in a comment", std::string("[1] // a\0 b", 11), false},
        QuickCase{"an open block comment", "[1] /* ", false},
        QuickCase{"a lone slash", "[1] /", false},
        QuickCase{"a trailing comma", "[1, 2,]", false},
        QuickCase{"a trailing comma in an object", R"({"a": 1,})", false},
        QuickCase{"a missing colon", R"({"a" 1})", false},
        QuickCase{"two documents", "[1] [2]", false},
        QuickCase{"nothing", "", false},
        QuickCase{"only blanks", " \n\t ", false},
        QuickCase{"a byte-order mark", "\xef\xbb\xbf[1]", false},
        QuickCase{"a misspelt word", "[tru]", false},
        QuickCase{"at the depth limit", nested(128), true},
        QuickCase{"past the depth limit", nested(129), false}),
    [](const ::testing::TestParamInfo<QuickCase>& i) { return std::to_string(i.index); });

// Every scene and prefab file of the game is read by the quick reader, to
// the general parser's document.
TEST(QuickReader, ReadsEveryGameFileAsTheGeneralParserDoes) {
  // Counts the files compared, because a loop that found none would otherwise pass without
  // checking anything.
  int files = 0;
  for (const char* folder : {"/scenes", "/prefabs"})
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(IH_GAME_ASSETS) + folder)) {
      if (e.path().extension() != ".json") continue;
      // Binary mode hands over the bytes exactly as they are stored.
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      std::optional<json> quick = readPlainJson(text.str());
      // A declined file fails here even if the general parser could read it: game files must stay
      // within what the quick reader takes, for instance without trailing commas or a byte-order
      // mark.
      ASSERT_TRUE(quick.has_value()) << e.path();
      EXPECT_TRUE(sameDocument(*quick, json::parse(text.str(), nullptr, true, true))) << e.path();
      ++files;
    }
  // A floor rather than an exact count, so adding files does not break the test.
  EXPECT_GT(files, 10);
}

}  // namespace
}  // namespace ih
