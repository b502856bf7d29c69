/*
 * Merges the "ads" section of the settings into one shared AdSettings and checks the form of ad
 * unit identifiers. Each field is read on its own, so a bad one logs a line and keeps its old
 * value while the others still load. Reading does not test the form of a unit; isWellFormedUnit is
 * a separate call.
 */
#include "platform/ads/ad_settings.hpp"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/core/log.hpp"

namespace ih::ads {

bool isWellFormedUnit(const std::string& unit) {
  const std::string prefix = kUnitPrefix;
  // The length is checked first so the indexing below stays in range: 7 + 16 + 1 + 10 = 34
  // characters, with the slash at index 23.
  if (unit.size() != prefix.size() + 16 + 1 + 10 || unit.compare(0, prefix.size(), prefix) != 0) return false;
  auto digits = [&](size_t from, size_t count) {
    return std::all_of(unit.begin() + static_cast<long>(from), unit.begin() + static_cast<long>(from + count),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
  };
  const size_t p = prefix.size();
  return digits(p, 16) && unit[p + 16] == '/' && digits(p + 17, 10);
}

namespace {
void complain(const std::string& field, const char* expected) {
  errorLog("settings.json: field \"ads." + field + "\": expected " + expected);
}

void readText(const nlohmann::json& s, const char* key, std::string& out) {
  auto it = s.find(key);
  if (it == s.end()) return;
  if (it->is_string())
    out = it->get<std::string>();
  else
    complain(key, "a text");
}

void readNumber(const nlohmann::json& s, const char* key, float& out, float lo, float hi) {
  auto it = s.find(key);
  if (it == s.end()) return;
  // The type is tested first because get() throws on a value that is not a number. Out-of-range
  // values are refused, not clamped: a fillRate of 1.5 leaves the old value.
  if (it->is_number() && it->get<double>() >= lo && it->get<double>() <= hi)
    out = it->get<float>();
  else
    complain(key, ("a number from " + numberText(lo) + " to " + numberText(hi)).c_str());
}
}  // namespace

void readAdSettings(const nlohmann::json& s, AdSettings& out) {
  if (!s.is_object()) {
    if (!s.is_null()) errorLog("settings.json: field \"ads\": expected an object");
    return;
  }
  readText(s, "bannerUnit", out.bannerUnit);
  readText(s, "rectangleUnit", out.rectangleUnit);
  readText(s, "interstitialUnit", out.interstitialUnit);
  readText(s, "rewardedUnit", out.rewardedUnit);
  readText(s, "keyword", out.keyword);
  readText(s, "testDevice", out.testDevice);
  readNumber(s, "fillRate", out.fillRate, 0, 1);
  readNumber(s, "latency", out.latency, 0, 60);
  readNumber(s, "rewardSeconds", out.rewardSeconds, 0, 120);
  if (auto it = s.find("adapters"); it != s.end()) {
    if (!it->is_object()) {
      complain("adapters", "an object of adapter names and true or false");
    } else {
      // A present object replaces the whole map, defaults included: {"Other": false} leaves no
      // "HouseAds" entry.
      std::map<std::string, bool> adapters;
      for (auto& [name, ready] : it->items()) {
        if (ready.is_boolean())
          adapters[name] = ready.get<bool>();
        else
          complain("adapters." + name, "true or false");
      }
      out.adapters = std::move(adapters);
    }
  }
}

AdSettings& adSettings() {
  static AdSettings s;
  return s;
}

const AdSettings& useAdSettings(const nlohmann::json& section) {
  // A second call merges over the values of the first; fields left out do not return to their
  // defaults.
  readAdSettings(section, adSettings());
  return adSettings();
}

}  // namespace ih::ads
