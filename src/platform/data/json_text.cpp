#include "platform/data/json_text.hpp"

#include <algorithm>
#include <vector>

namespace ih {

namespace {

using nlohmann::json;

struct Frame {
  bool array = false;
  size_t index = 0;  // arrays: the element being read
  std::string key;   // objects: the key being read
  std::string name;  // objects: their "name", once read
  std::string cls;   // objects: their "class", once read (components)
};

struct TooDeep {};

// The position of the value being read, as object names and a field path.
void describe(const std::vector<Frame>& stack, JsonTextError& error) {
  size_t named = stack.size();  // the innermost frame with a name
  for (size_t i = 0; i < stack.size(); ++i)
    if (!stack[i].array && !stack[i].name.empty()) {
      error.objectPath += (error.objectPath.empty() ? "" : "/") + stack[i].name;
      named = i;
    }
  size_t from = named == stack.size() ? 0 : named;
  for (size_t i = from; i < stack.size(); ++i) {
    const Frame& f = stack[i];
    if (f.array)
      error.field += "[" + std::to_string(f.index) + "]";
    else if (!f.cls.empty() && f.key == "fields")
      error.field = f.cls;  // a component's fields are named as Class.field
    else if (!f.key.empty())
      error.field += (error.field.empty() ? "" : ".") + f.key;
  }
}

// The text nlohmann quotes in its messages ("... parsing '1e400'").
std::string quoted(const std::string& what) {
  size_t a = what.find('\''), b = what.rfind('\'');
  return a != std::string::npos && b > a ? what.substr(a + 1, b - a - 1) : what;
}

std::string withoutPrefix(const std::string& what) {
  size_t cut = what.find("] ");
  return cut == std::string::npos ? what : what.substr(cut + 2);
}

// The deepest nesting of objects and arrays, outside strings and comments.
// Text the parser would reject may be miscounted; it goes the careful way anyway.
int nestingDepth(const std::string& text) {
  int depth = 0, deepest = 0;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    if (c == '"') {
      for (++i; i < n && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i < n && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 1;
    } else if (c == '{' || c == '[') {
      deepest = std::max(deepest, ++depth);
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return deepest;
}

// Follows the parse to say where a fault stands; only needed once it failed.
std::optional<json> parseTracked(const std::string& text, JsonTextError& error) {
  std::vector<Frame> stack;
  auto finished = [&stack] {
    if (!stack.empty() && stack.back().array) ++stack.back().index;
  };
  json::parser_callback_t track = [&](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        if (static_cast<int>(stack.size()) >= kMaxJsonDepth) throw TooDeep{};
        stack.push_back(Frame{event == json::parse_event_t::array_start, 0, "", "", ""});
        break;
      case json::parse_event_t::key:
        stack.back().key = parsed.get<std::string>();
        break;
      case json::parse_event_t::value:
        if (!stack.empty() && !stack.back().array && parsed.is_string()) {
          if (stack.back().key == "name") stack.back().name = parsed.get<std::string>();
          if (stack.back().key == "class") stack.back().cls = parsed.get<std::string>();
        }
        finished();
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        stack.pop_back();
        finished();
        break;
    }
    return true;
  };
  try {
    return json::parse(text, track, /*allow_exceptions=*/true, /*ignore_comments=*/true);
  } catch (const TooDeep&) {
    describe(stack, error);
    error.problem = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
  } catch (const json::out_of_range& e) {
    describe(stack, error);
    error.problem = "number out of range: " + quoted(e.what());
  } catch (const json::parse_error& e) {
    error.problem = "malformed JSON: " + withoutPrefix(e.what());
  } catch (const json::exception& e) {
    describe(stack, error);
    error.problem = withoutPrefix(e.what());
  }
  return std::nullopt;
}

}  // namespace

std::optional<json> parseJsonText(const std::string& text, JsonTextError& error) {
  // Sound files, nearly all of them, are read without following every value
  // (a third of the reading time); a fault is then found again the careful way.
  if (nestingDepth(text) <= kMaxJsonDepth) {
    try {
      return json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true);
    } catch (const json::exception&) {
    }
  }
  return parseTracked(text, error);
}

}  // namespace ih
