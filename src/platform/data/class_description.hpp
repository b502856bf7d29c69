// The runtime's only reflection: each component class describes, once and
// next to its definition, the fields a scene file may fill and the methods a
// widget may be bound to.
//
//   class Door : public Behaviour {
//    public:
//     IH_COMPONENT(Door)
//     float speed = 1;
//     Ref<SceneObject> panel;
//     void Open();
//     template <class D> static void describe(D& d) {
//       d.field("speed", &Door::speed);
//       d.field("panel", &Door::panel);
//       d.method("Open", &Door::Open);
//     }
//   };
//   // in the folder's class list:  registry.add<Door>();
//
// A derived class calls its base's describe first. Field kinds: int, float,
// bool, std::string, Vec2, Vec3, Quat (Euler degrees in files), Color, enums
// (with a name table), Ref<SceneObject>, Ref<AnyComponent>, and std::vector
// of any of these. Methods: no argument, one int, or one string.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/behaviour.hpp"
#include "platform/core/guarded.hpp"
#include "platform/core/object.hpp"
#include "platform/core/ref.hpp"

namespace ih {

// Resolves references written in scene files; supplied by the scene reader.
class ReferenceResolver {
 public:
  virtual ~ReferenceResolver() = default;
  // A path relative to the scene root ("Canvas/Panel"), or "" for none.
  // Records an error and returns nullptr when the path names nothing.
  virtual SceneObject* resolveObject(const nlohmann::json& value, std::string& error) = 0;
};

// Applies one field's JSON value to a component. Reference fields are
// applied in a second pass, after every object of the file exists.
struct FieldSetter {
  std::string name;
  bool isReference = false;
  std::string type;  // how a file writes it, for the class reference ("float", "array of object path")
  // The field's value on `c` as a file would write it ("" where it cannot
  // be told); read on a new instance, it is the class default.
  std::function<std::string(const Component&)> valueText;
  // Returns false and fills `error` on a wrong type or a missing reference.
  std::function<bool(Component&, const nlohmann::json&, ReferenceResolver&, std::string& error)> apply;
  // Calls `fn` with each object the field refers to (a component's object
  // for component references); unset for plain and custom fields. Tools read
  // a built scene through it (the level checker).
  std::function<void(const Component&, const std::function<void(const SceneObject&)>& fn)> visitReferences;
};

struct MethodBinding {
  enum class Arg { None, Int, String } arg = Arg::None;
  std::function<void(Component&, int, const std::string&)> call;
  std::string name;  // for the error line when the call throws
};

struct ClassInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::map<std::string, FieldSetter> fields;
  std::map<std::string, MethodBinding> methods;
};

// A widget binding: a named public method of a component on some object,
// with its one argument if it takes one. Written in scene files as
//   {"object": "Canvas/Panel", "component": "MenuController", "method": "Play", "arg": 2}
struct BoundCall {
  Ref<Component> target;
  const MethodBinding* method = nullptr;
  int intArg = 0;
  std::string stringArg;
  // Calls the method if its component still exists; a throw is logged and
  // the other bindings still run.
  void invoke() const {
    if (Component* c = target.get(); c && method)
      guarded(*c, method->name.c_str(), [&] { method->call(*c, intArg, stringArg); });
  }
};
using Bindings = std::vector<BoundCall>;
inline void invokeAll(const Bindings& calls) {
  for (const BoundCall& c : calls) c.invoke();
}

namespace detail {
bool bindingFromJson(const nlohmann::json& j, BoundCall& out, ReferenceResolver& r, std::string& err);
// Each converts one JSON value; false on a wrong type. Defined in field_convert.cpp.
bool fromJson(const nlohmann::json& j, int& out);
bool fromJson(const nlohmann::json& j, float& out);
bool fromJson(const nlohmann::json& j, bool& out);
bool fromJson(const nlohmann::json& j, std::string& out);
bool fromJson(const nlohmann::json& j, Vec2& out);
bool fromJson(const nlohmann::json& j, Vec3& out);
bool fromJson(const nlohmann::json& j, Quat& out);
bool fromJson(const nlohmann::json& j, Color& out);
bool isArray(const nlohmann::json& j);
// False with `err` naming the value when a number in `j` (nested in arrays)
// lies outside [lo, hi] or is not finite; other values pass.
bool numbersWithin(const nlohmann::json& j, double lo, double hi, std::string& err);
size_t arraySize(const nlohmann::json& j);
const nlohmann::json& arrayItem(const nlohmann::json& j, size_t i);
// For enums: a name from `names` (or its integer value).
bool enumFromJson(const nlohmann::json& j, const std::vector<std::pair<std::string, int>>& names, int& out);
std::string typeNameOf(const nlohmann::json& j);
// Values as a scene file writes them, for the class reference.
std::string toText(int v);
std::string toText(float v);
std::string toText(bool v);
std::string toText(const std::string& v);
std::string toText(const Vec2& v);
std::string toText(const Vec3& v);
std::string toText(const Quat& v);
std::string toText(const Color& v);

template <class X>
struct IsRef : std::false_type {};
template <class X>
struct IsRef<Ref<X>> : std::true_type {
  using Target = X;
};
template <class X>
struct IsVector : std::false_type {};
template <class X, class A>
struct IsVector<std::vector<X, A>> : std::true_type {
  using Item = X;
};

template <class F>
bool convert(const nlohmann::json& j, F& out, ReferenceResolver& r, std::string& err) {
  if constexpr (std::is_same_v<F, BoundCall>) {
    return bindingFromJson(j, out, r, err);
  } else if constexpr (IsRef<F>::value) {
    using Target = typename IsRef<F>::Target;
    SceneObject* o = r.resolveObject(j, err);
    if (!err.empty()) return false;
    if (!o) {
      out = nullptr;
      return true;
    }
    if constexpr (std::is_same_v<Target, SceneObject>) {
      out = o;
    } else {
      Target* c = o->get<Target>();
      if (!c) {
        if constexpr (requires { Target::kClassName; })
          err = "object " + o->path() + " has no " + Target::kClassName;
        else
          err = "object " + o->path() + " has no component of the expected kind";
        return false;
      }
      out = c;
    }
    return true;
  } else if constexpr (IsVector<F>::value) {
    if (!isArray(j)) {
      err = "expected an array, found " + typeNameOf(j);
      return false;
    }
    F items;
    items.resize(arraySize(j));
    for (size_t i = 0; i < items.size(); ++i) {
      typename IsVector<F>::Item item{};
      if (!convert(arrayItem(j, i), item, r, err)) {
        err = "item " + std::to_string(i) + ": " + err;
        return false;
      }
      items[i] = std::move(item);
    }
    out = std::move(items);
    return true;
  } else {
    if (!fromJson(j, out)) {
      err = "wrong type: found " + typeNameOf(j);
      return false;
    }
    return true;
  }
}

template <class F>
std::string typeText() {
  if constexpr (std::is_same_v<F, int>) return "int";
  else if constexpr (std::is_same_v<F, float>) return "float";
  else if constexpr (std::is_same_v<F, bool>) return "bool";
  else if constexpr (std::is_same_v<F, std::string>) return "string";
  else if constexpr (std::is_same_v<F, Vec2>) return "[x, y]";
  else if constexpr (std::is_same_v<F, Vec3>) return "[x, y, z]";
  else if constexpr (std::is_same_v<F, Quat>) return "rotation [x, y, z] degrees";
  else if constexpr (std::is_same_v<F, Color>) return "colour";
  else if constexpr (std::is_same_v<F, BoundCall>) return "binding";
  else if constexpr (IsRef<F>::value) {
    using Target = typename IsRef<F>::Target;
    if constexpr (std::is_same_v<Target, SceneObject>) return "object path";
    else if constexpr (requires { Target::kClassName; }) return std::string("object path (its ") + Target::kClassName + ")";
    else return "object path (its component)";
  } else if constexpr (IsVector<F>::value) return "array of " + typeText<typename IsVector<F>::Item>();
  else return "value";
}

template <class F>
std::string valueText(const F& v) {
  if constexpr (std::is_same_v<F, BoundCall>) return "";
  else if constexpr (IsRef<F>::value) return v.get() ? "(set)" : "none";
  else if constexpr (IsVector<F>::value) {
    std::string out = "[";
    for (const auto& item : v) out += (out.size() > 1 ? ", " : "") + valueText(item);
    return out + "]";
  } else return toText(v);
}

template <class F>
void visitRefs(const F& v, const std::function<void(const SceneObject&)>& fn) {
  if constexpr (std::is_same_v<F, BoundCall>) {
    if (const Component* c = v.target.get()) fn(c->object());
  } else if constexpr (IsRef<F>::value) {
    if (auto* t = v.get()) {
      if constexpr (std::is_same_v<typename IsRef<F>::Target, SceneObject>) fn(*t);
      else fn(t->object());
    }
  } else if constexpr (IsVector<F>::value) {
    for (const auto& item : v) visitRefs(item, fn);
  }
}

template <class F>
constexpr bool isReferenceField() {
  if constexpr (IsRef<F>::value || std::is_same_v<F, BoundCall>) return true;
  else if constexpr (IsVector<F>::value) return isReferenceField<typename IsVector<F>::Item>();
  else return false;
}
}  // namespace detail

template <class T>
class ClassDescription {
 public:
  explicit ClassDescription(ClassInfo& info) : info_(info) {}

  template <class C, class F>
    requires std::is_base_of_v<C, T>
  ClassDescription& field(const char* name, F C::*member) {
    FieldSetter s;
    s.name = name;
    s.isReference = detail::isReferenceField<F>();
    s.apply = [member](Component& c, const nlohmann::json& j, ReferenceResolver& r, std::string& err) {
      return detail::convert(j, static_cast<T&>(c).*member, r, err);
    };
    s.type = detail::typeText<F>();
    s.valueText = [member](const Component& c) { return detail::valueText(static_cast<const T&>(c).*member); };
    if constexpr (detail::isReferenceField<F>())
      s.visitReferences = [member](const Component& c, const std::function<void(const SceneObject&)>& fn) {
        detail::visitRefs(static_cast<const T&>(c).*member, fn);
      };
    info_.fields[name] = std::move(s);
    last_ = name;
    return *this;
  }

  // Refuses a file whose value for the field just described lies outside
  // [lo, hi]: every number in it (the parts of a vector, the items of a list).
  ClassDescription& within(double lo, double hi) {
    FieldSetter& s = info_.fields.at(last_);
    s.type += " within " + detail::toText(static_cast<float>(lo)) + ".." + detail::toText(static_cast<float>(hi));
    s.apply = [lo, hi, inner = std::move(s.apply)](Component& c, const nlohmann::json& j, ReferenceResolver& r,
                                                   std::string& err) {
      return detail::numbersWithin(j, lo, hi, err) && inner(c, j, r, err);
    };
    return *this;
  }
  // Refuses a file whose list for the field just described has fewer items.
  ClassDescription& atLeast(size_t items) {
    FieldSetter& s = info_.fields.at(last_);
    s.type += ", at least " + std::to_string(items);
    s.apply = [items, inner = std::move(s.apply)](Component& c, const nlohmann::json& j, ReferenceResolver& r,
                                                  std::string& err) {
      if (detail::isArray(j) && detail::arraySize(j) < items) {
        err = "needs at least " + std::to_string(items) + " items, found " + std::to_string(detail::arraySize(j));
        return false;
      }
      return inner(c, j, r, err);
    };
    return *this;
  }

  // An enum field read from names (or plain integers).
  template <class C, class E>
    requires std::is_base_of_v<C, T> && std::is_enum_v<E>
  ClassDescription& field(const char* name, E C::*member, std::vector<std::pair<std::string, int>> names) {
    FieldSetter s;
    s.name = name;
    for (const auto& n : names) s.type += (s.type.empty() ? "one of " : ", ") + n.first;
    s.valueText = [member, names](const Component& c) {
      int v = static_cast<int>(static_cast<const T&>(c).*member);
      for (const auto& n : names)
        if (n.second == v) return n.first;
      return detail::toText(v);
    };
    s.apply = [member, names](Component& c, const nlohmann::json& j, ReferenceResolver&, std::string& err) {
      int v = 0;
      if (!detail::enumFromJson(j, names, v)) {
        err = "not one of the allowed names";
        return false;
      }
      static_cast<T&>(c).*member = static_cast<E>(v);
      return true;
    };
    info_.fields[name] = std::move(s);
    return *this;
  }

  // A field with custom conversion (a property with a setter, say).
  ClassDescription& custom(const char* name,
                           std::function<bool(T&, const nlohmann::json&, ReferenceResolver&, std::string&)> fn,
                           bool isReference = false, const char* type = "value read by the class") {
    FieldSetter s;
    s.name = name;
    s.isReference = isReference;
    s.type = type;
    s.apply = [fn](Component& c, const nlohmann::json& j, ReferenceResolver& r, std::string& err) {
      return fn(static_cast<T&>(c), j, r, err);
    };
    info_.fields[name] = std::move(s);
    return *this;
  }

  template <class C>
    requires std::is_base_of_v<C, T>
  ClassDescription& method(const char* name, void (C::*m)()) {
    info_.methods[name] = {MethodBinding::Arg::None,
                           [m](Component& c, int, const std::string&) { (static_cast<T&>(c).*m)(); }, name};
    return *this;
  }
  template <class C>
    requires std::is_base_of_v<C, T>
  ClassDescription& method(const char* name, void (C::*m)(int)) {
    info_.methods[name] = {MethodBinding::Arg::Int,
                           [m](Component& c, int i, const std::string&) { (static_cast<T&>(c).*m)(i); }, name};
    return *this;
  }
  template <class C>
    requires std::is_base_of_v<C, T>
  ClassDescription& method(const char* name, void (C::*m)(const std::string&)) {
    info_.methods[name] = {MethodBinding::Arg::String,
                           [m](Component& c, int, const std::string& s) { (static_cast<T&>(c).*m)(s); }, name};
    return *this;
  }

 private:
  ClassInfo& info_;
  std::string last_;
};

class ClassRegistry {
 public:
  template <class T>
  void add() {
    ClassInfo info;
    info.name = T::kClassName;
    info.create = [] { return std::unique_ptr<Component>(new T()); };
    ClassDescription<T> d(info);
    if constexpr (requires { T::describe(d); }) T::describe(d);
    classes_[info.name] = std::move(info);
  }
  const ClassInfo* find(const std::string& name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : &it->second;
  }
  const std::map<std::string, ClassInfo>& all() const { return classes_; }

  // The registry every scene reader uses.
  static ClassRegistry& global();

 private:
  std::map<std::string, ClassInfo> classes_;
};

}  // namespace ih
