#include "platform/data/json_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// A reader for sound text that builds the document in one pass over the
// bytes. The general parser reads a character at a time through callbacks
// and strtod; on the game's scene files it took about twice as long. This one
// gives up (nullopt) on anything it does not take exactly as the general one
// would, and the general one decides.
class PlainReader {
 public:
  explicit PlainReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  std::optional<json> document() {
    json value;
    if (!space() || !read(value, 0) || !space() || p_ != end_) return std::nullopt;
    return value;
  }

 private:
  // Blanks and comments; false on a comment left open or a lone '/'.
  bool space() {
    while (p_ != end_) {
      char c = *p_;
      if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
        ++p_;
      } else if (c == '/') {
        if (end_ - p_ < 2) return false;
        if (p_[1] == '/') {
          p_ += 2;
          while (p_ != end_ && *p_ != '\n' && *p_ != '\r') {
            if (*p_ == '\0') return false;  // the general parser ends a comment there
            ++p_;
          }
        } else if (p_[1] == '*') {
          const char* q = p_ + 2;
          while (q + 1 < end_ && !(q[0] == '*' && q[1] == '/')) {
            if (*q == '\0') return false;
            ++q;
          }
          if (q + 1 >= end_) return false;
          p_ = q + 2;
        } else {
          return false;
        }
      } else {
        break;
      }
    }
    return true;
  }

  bool word(const char* w, size_t n) {
    if (static_cast<size_t>(end_ - p_) < n || std::memcmp(p_, w, n) != 0) return false;
    p_ += n;
    return true;
  }

  bool read(json& out, int depth) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{': return object(out, depth + 1);
      case '[': return array(out, depth + 1);
      case '"': {
        std::string s;
        if (!string(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't': out = true; return word("true", 4);
      case 'f': out = false; return word("false", 5);
      case 'n': out = nullptr; return word("null", 4);
      default: return number(out);
    }
  }

  bool object(json& out, int depth) {
    if (depth > kMaxJsonDepth) return false;
    ++p_;
    out = json::object();
    auto& members = out.get_ref<json::object_t&>();
    if (!space()) return false;
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    for (;;) {
      std::string key;
      if (p_ == end_ || *p_ != '"' || !string(key) || !space() || p_ == end_ || *p_ != ':') return false;
      ++p_;
      json value;
      if (!space() || !read(value, depth) || !space() || p_ == end_) return false;
      members.insert_or_assign(std::move(key), std::move(value));  // a repeated key: the last one counts
      if (*p_ == '}') {
        ++p_;
        return true;
      }
      if (*p_ != ',') return false;
      ++p_;
      if (!space()) return false;
    }
  }

  bool array(json& out, int depth) {
    if (depth > kMaxJsonDepth) return false;
    ++p_;
    out = json::array();
    auto& items = out.get_ref<json::array_t&>();
    if (!space()) return false;
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    for (;;) {
      items.emplace_back();
      if (!space() || !read(items.back(), depth) || !space() || p_ == end_) return false;
      if (*p_ == ']') {
        ++p_;
        return true;
      }
      if (*p_ != ',') return false;
      ++p_;
    }
  }

  static int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool code(unsigned& out) {
    if (end_ - p_ < 4) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
      int h = hex(p_[i]);
      if (h < 0) return false;
      out = out * 16 + static_cast<unsigned>(h);
    }
    p_ += 4;
    return true;
  }

  static void putUtf8(std::string& s, unsigned cp) {
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (cp >> 18));
      s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // One well-formed UTF-8 sequence starting at p_ (its lead byte >= 0x80).
  bool utf8(std::string& s) {
    auto b = [this](ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
    unsigned char c = b(0);
    int n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 1;
    else if (c == 0xE0) n = 2, lo = 0xA0;
    else if (c >= 0xE1 && c <= 0xEC) n = 2;
    else if (c == 0xED) n = 2, hi = 0x9F;
    else if (c >= 0xEE && c <= 0xEF) n = 2;
    else if (c == 0xF0) n = 3, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) n = 3;
    else if (c == 0xF4) n = 3, hi = 0x8F;
    else return false;
    if (end_ - p_ <= n) return false;
    if (b(1) < lo || b(1) > hi) return false;
    for (int i = 2; i <= n; ++i)
      if (b(i) < 0x80 || b(i) > 0xBF) return false;
    s.append(p_, static_cast<size_t>(n + 1));
    p_ += n + 1;
    return true;
  }

  bool string(std::string& s) {
    ++p_;  // the opening quote
    const char* run = p_;
    for (;;) {
      if (p_ == end_) return false;
      unsigned char c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        s.append(run, static_cast<size_t>(p_ - run));
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c < 0x80 && c != '\\') {
        ++p_;
        continue;
      }
      s.append(run, static_cast<size_t>(p_ - run));
      if (c >= 0x80) {
        if (!utf8(s)) return false;
      } else {
        if (end_ - p_ < 2) return false;
        char e = p_[1];
        p_ += 2;
        switch (e) {
          case '"': s += '"'; break;
          case '\\': s += '\\'; break;
          case '/': s += '/'; break;
          case 'b': s += '\b'; break;
          case 'f': s += '\f'; break;
          case 'n': s += '\n'; break;
          case 'r': s += '\r'; break;
          case 't': s += '\t'; break;
          case 'u': {
            unsigned cp = 0;
            if (!code(cp)) return false;
            if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
              unsigned low = 0;
              if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
              p_ += 2;
              if (!code(low) || low < 0xDC00 || low > 0xDFFF) return false;
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            putUtf8(s, cp);
            break;
          }
          default: return false;
        }
      }
      run = p_;
    }
  }

  // JSON's number grammar. Whole numbers of up to 18 digits are exact here;
  // longer ones (which may overflow into a float) and anything from_chars
  // cannot take are left to the general parser.
  bool number(json& out) {
    const char* start = p_;
    bool negative = false;
    if (*p_ == '-') {
      negative = true;
      ++p_;
    }
    const char* digits = p_;
    if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    const char* intEnd = p_;
    bool whole = true;
    if (p_ != end_ && *p_ == '.') {
      whole = false;
      ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      whole = false;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (whole) {
      if (intEnd - digits > 18) return false;
      std::uint64_t v = 0;
      for (const char* q = digits; q != intEnd; ++q) v = v * 10 + static_cast<std::uint64_t>(*q - '0');
      if (negative)
        out = -static_cast<std::int64_t>(v);
      else
        out = v;
      return true;
    }
    double d = 0;
    auto [ptr, ec] = std::from_chars(start, p_, d);
    if (ec != std::errc() || ptr != p_ || !std::isfinite(d)) return false;
    out = d;
    return true;
  }

  const char* p_;
  const char* end_;
};

}  // namespace

std::optional<json> readPlainJson(std::string_view text) { return PlainReader(text).document(); }

std::optional<json> parseJsonText(const std::string& text, JsonTextError& error) {
  if (auto doc = readPlainJson(text)) return doc;
  // Text the quick reader refuses is read without following every value (a
  // third of the general parser's time); a fault is then found again the
  // careful way, to be placed.
  if (nestingDepth(text) <= kMaxJsonDepth) {
    try {
      return json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true);
    } catch (const json::exception&) {
    }
  }
  return parseTracked(text, error);
}

}  // namespace ih
