// Lists of plain records in scene data: an array of objects whose keys are
// the record's field names, each key optional, an unknown key an error.
//   "ModelSpecs": [{"EngineRPM": 60, "Speed": 45, "Price": 1000, "itemPos": [0, 0, 12]}]
#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/data/class_description.hpp"

namespace ih {

template <class R>
struct RecordField {
  const char* name;
  std::variant<float R::*, int R::*, Vec3 R::*> member;
};

// Fills `out` from `j`; on a bad value returns false with `err` naming the
// item and the key, and leaves `out` as it was.
template <class R>
bool readRecords(const nlohmann::json& j, std::vector<R>& out, std::initializer_list<RecordField<R>> fields,
                 std::string& err) {
  if (!j.is_array()) {
    err = "expected an array of records, found " + detail::typeNameOf(j);
    return false;
  }
  std::vector<R> items;
  for (size_t i = 0; i < j.size(); ++i) {
    const nlohmann::json& item = j[i];
    std::string where = "item " + std::to_string(i);
    if (!item.is_object()) {
      err = where + ": expected an object, found " + detail::typeNameOf(item);
      return false;
    }
    R record{};
    for (auto it = item.begin(); it != item.end(); ++it) {
      const std::string& key = it.key();
      const nlohmann::json& value = it.value();
      const RecordField<R>* field = nullptr;
      for (const RecordField<R>& f : fields)
        if (key == f.name) field = &f;
      if (!field) {
        err = where + ": unknown key \"" + key + "\"";
        return false;
      }
      const auto& given = value;  // clang 14 lets no lambda name a structured binding
      bool ok = std::visit([&](auto member) { return detail::fromJson(given, record.*member); }, field->member);
      if (!ok) {
        err = where + ": \"" + key + "\": wrong type: found " + detail::typeNameOf(value);
        return false;
      }
    }
    items.push_back(record);
  }
  out = std::move(items);
  return true;
}

}  // namespace ih
