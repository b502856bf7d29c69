/*
 * Converts JSON values from scene files into component field values, and field values back into
 * text for the class reference. The templates in class_description.hpp choose an overload by the
 * field's type. Most converters only return false on a bad value and leave the wording to their
 * caller, while numbersWithin and bindingFromJson fill `err` themselves. Bindings are looked up in
 * the global class registry, so a class must be added there before a binding that names it is
 * read.
 */
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/data/class_description.hpp"
#include "platform/core/log.hpp"

namespace ih {

// Built on the first call, so it can be used whatever the order in which other statics are set up.
// Each BoundCall keeps a pointer into this registry's method maps.
ClassRegistry& ClassRegistry::global() {
  static ClassRegistry r;
  return r;
}

namespace detail {

using nlohmann::json;

// A whole number that fits an int. Unsigned numbers beyond long long's
// range would wrap if read as signed, so they are judged as unsigned first.
static bool intOf(const json& j, int& out) {
  // 2.0 is stored as a float and is refused here, even though its value is whole.
  if (!j.is_number_integer()) return false;
  if (j.is_number_unsigned() && j.get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<int>::max()))
    return false;
  // Reading as long long first lets both ends be compared without wrapping: 2147483647 passes,
  // -2147483649 does not.
  auto v = j.get<long long>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(v);
  return true;
}

bool fromJson(const json& j, int& out) { return intOf(j, out); }

std::string toText(int v) { return numberText(v); }
std::string toText(float v) { return numberText(v); }
std::string toText(bool v) { return v ? "true" : "false"; }
// dump() adds the quotes and escapes, so the text can be pasted into a file as it is.
std::string toText(const std::string& v) { return json(v).dump(); }
std::string toText(const Vec2& v) { return "[" + numberText(v.x) + ", " + numberText(v.y) + "]"; }
std::string toText(const Vec3& v) { return "[" + numberText(v.x) + ", " + numberText(v.y) + ", " + numberText(v.z) + "]"; }
// Goes through Euler angles because fromJson reads a rotation in that form.
std::string toText(const Quat& v) { return toText(v.eulerAngles()); }
std::string toText(const Color& v) {
  return "[" + numberText(v.r) + ", " + numberText(v.g) + ", " + numberText(v.b) + ", " + numberText(v.a) + "]";
}

bool fromJson(const json& j, float& out) {
  if (!j.is_number()) return false;
  out = j.get<float>();
  // Checked after narrowing, since a number such as 1e39 is finite as a double but not as a float.
  return std::isfinite(out);
}

bool fromJson(const json& j, bool& out) {
  if (!j.is_boolean()) return false;
  out = j.get<bool>();
  return true;
}

bool fromJson(const json& j, std::string& out) {
  if (!j.is_string()) return false;
  out = j.get<std::string>();
  return true;
}

// Takes exactly `n` numbers when `minN` is 0, otherwise from `minN` to `n`. Slots past the end of
// a shorter array keep what the caller put there.
static bool floats(const json& j, float* out, size_t n, size_t minN = 0) {
  if (!j.is_array() || j.size() > n || j.size() < (minN ? minN : n)) return false;
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
    if (!std::isfinite(out[i])) return false;
  }
  return true;
}

bool fromJson(const json& j, Vec2& out) {
  float f[2];
  if (!floats(j, f, 2)) return false;
  out = {f[0], f[1]};
  return true;
}

bool fromJson(const json& j, Vec3& out) {
  float f[3];
  if (!floats(j, f, 3)) return false;
  out = {f[0], f[1], f[2]};
  return true;
}

bool fromJson(const json& j, Quat& out) {
  Vec3 e;
  if (!fromJson(j, e)) return false;
  out = Quat::euler(e);
  return true;
}

static int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
bool fromJson(const json& j, Color& out) {
  if (j.is_string()) {
    auto s = j.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float c[4] = {0, 0, 0, 1};
    // Runs three times for 7 characters and four times for 9. "#ff8000" gives 255/255, 128/255 and
    // 0/255, and alpha keeps its preset 1.
    for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
      int hi = hexDigit(s[1 + i * 2]), lo = hexDigit(s[2 + i * 2]);
      if (hi < 0 || lo < 0) return false;
      c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
  }
  // Alpha is preset to 1 because floats() leaves the fourth slot alone for [r, g, b].
  float f[4] = {0, 0, 0, 1};
  if (!floats(j, f, 4, 3)) return false;
  out = {f[0], f[1], f[2], f[3]};
  return true;
}

bool isArray(const json& j) { return j.is_array(); }

bool numbersWithin(const json& j, double lo, double hi, std::string& err) {
  if (j.is_array()) {
    for (const json& item : j)
      if (!numbersWithin(item, lo, hi, err)) return false;
    return true;
  }
  // Anything but a number passes, so a wrong type is reported by the conversion that
  // ClassDescription::within runs next. A "#rrggbb" colour passes for the same reason.
  if (!j.is_number()) return true;
  double v = j.get<double>();
  if (std::isfinite(v) && v >= lo && v <= hi) return true;
  err = j.dump() + " is outside " + toText(static_cast<float>(lo)) + ".." + toText(static_cast<float>(hi));
  return false;
}
size_t arraySize(const json& j) { return j.size(); }
const json& arrayItem(const json& j, size_t i) { return j[i]; }

// Names must match exactly, including case. An integer counts only if it is one of the listed
// values, and `out` is left alone on failure.
bool enumFromJson(const json& j, const std::vector<std::pair<std::string, int>>& names, int& out) {
  if (j.is_string()) {
    for (auto& [n, v] : names)
      if (n == j.get<std::string>()) {
        out = v;
        return true;
      }
    return false;
  }
  int v = 0;
  if (intOf(j, v)) {
    for (auto& [n, val] : names)
      if (val == v) {
        out = v;
        return true;
      }
  }
  return false;
}

// Integers and floats are worded apart, so an int field given 2.5 reports "found a number" rather
// than "an integer".
std::string typeNameOf(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "something else";
  }
}

}  // namespace detail
}  // namespace ih

namespace ih::detail {

// Resolves a binding in steps: object, class, method, component, then argument. Each step has its
// own message, so the error names the first part that failed. `err` must be empty on entry,
// because after resolveObject a non-empty `err` is taken as failure.
bool bindingFromJson(const nlohmann::json& j, BoundCall& out, ReferenceResolver& r, std::string& err) {
  if (!j.is_object() || !j.contains("object") || !j.contains("component") || !j.contains("method") ||
      !j["component"].is_string() || !j["method"].is_string()) {
    err = "a binding needs \"object\", \"component\" and \"method\"";
    return false;
  }
  SceneObject* o = r.resolveObject(j["object"], err);
  if (!err.empty()) return false;
  // A null object without an error means the file gave no object. A plain reference field accepts
  // that, but a binding has nothing to call.
  if (!o) {
    err = "a binding needs an object";
    return false;
  }
  std::string cls = j["component"].get<std::string>(), name = j["method"].get<std::string>();
  const ClassInfo* info = ClassRegistry::global().find(cls);
  if (!info) {
    err = "unknown class \"" + cls + "\"";
    return false;
  }
  auto m = info->methods.find(name);
  if (m == info->methods.end()) {
    err = "class " + cls + " has no bindable method \"" + name + "\"";
    return false;
  }
  Component* target = nullptr;
  // Takes the first component whose className() equals the written name. The match matters beyond
  // lookup: the stored call casts the component to the class it was registered for.
  for (auto& c : o->components())
    if (cls == c->className()) {
      target = c.get();
      break;
    }
  if (!target) {
    err = "object " + o->path() + " has no " + cls;
    return false;
  }
  out.target = target;
  // Points into the registry's std::map, whose entries stay in place when other entries are added.
  out.method = &m->second;
  // Cleared so that a reused BoundCall carries no old argument. An "arg" written for a method that
  // takes none is ignored.
  out.intArg = 0;
  out.stringArg.clear();
  if (m->second.arg != MethodBinding::Arg::None) {
    if (!j.contains("arg")) {
      err = "method \"" + name + "\" takes an argument";
      return false;
    }
    const auto& a = j["arg"];
    // The method's declared kind picks the converter, so "2" in quotes is refused for an int
    // method and a bare 2 for a string method.
    if (m->second.arg == MethodBinding::Arg::Int ? !fromJson(a, out.intArg) : !fromJson(a, out.stringArg)) {
      err = "wrong argument type for \"" + name + "\": found " + typeNameOf(a);
      return false;
    }
  }
  return true;
}

}  // namespace ih::detail
