// Reading the game's JSON files: comments allowed, and every fault the text
// itself can have reported by where it stands.
//
//   JsonTextError err;
//   auto doc = parseJsonText(text, err);
//   if (!doc) fail(file, err.objectPath, err.field, err.problem);
//
// Beyond malformed text, two faults are caught here: a number too large for
// a double (1e400), and nesting deeper than kMaxJsonDepth, which no real file
// comes near and which would otherwise take the loaders' stack.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace ih {

constexpr int kMaxJsonDepth = 128;

struct JsonTextError {
  std::string objectPath;  // the "name"s of the objects around the fault, joined by "/"
  std::string field;       // where in the innermost named object (or the file), e.g. "components[0].fields.mass"
  std::string problem;
};

std::optional<nlohmann::json> parseJsonText(const std::string& text, JsonTextError& error);

// The quick reader parseJsonText tries first: the same document as the
// general parser for plain, sound text, or nullopt for anything else (a
// fault, a byte-order mark, a number it does not read exactly), which the
// general parser then reads or places the fault of.
std::optional<nlohmann::json> readPlainJson(std::string_view text);

}  // namespace ih
