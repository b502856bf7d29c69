// The ad settings of the build, the "ads" section of assets/settings.json:
//
//   "ads": {
//     "bannerUnit": "ih-ads-0000000000000000/0000000000",   small banners
//     "rectangleUnit": "...", "interstitialUnit": "...", "rewardedUnit": "...",
//     "keyword": "trucks",                 carried by every ad request
//     "testDevice": "...",                 after "SIMULATOR" in the test devices
//     "fillRate": 1.0,                     share of loads that fill, 0..1 (local ads)
//     "latency": 1.5,                      seconds from load to answer (local ads)
//     "rewardSeconds": 15,                 length of a rewarded video (local ads)
//     "adapters": { "HouseAds": true }     adapter name: ready or not (local ads)
//   }
//
// Ad unit identifiers have one form: the prefix "ih-ads-", a 16-digit
// publisher number, a slash and a 10-digit unit number.
#pragma once

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace ih::ads {

inline constexpr const char* kUnitPrefix = "ih-ads-";

struct AdSettings {
  std::string bannerUnit, rectangleUnit, interstitialUnit, rewardedUnit;
  std::string keyword;
  std::string testDevice;
  float fillRate = 1.0f;
  float latency = 1.0f;
  float rewardSeconds = 15.0f;
  std::map<std::string, bool> adapters{{"HouseAds", true}};
};

// True when `unit` has the form above.
bool isWellFormedUnit(const std::string& unit);

// Reads the section; fields left out keep their values in `out`. A field of
// the wrong type logs one error line naming it and is skipped.
void readAdSettings(const nlohmann::json& section, AdSettings& out);

// The settings in use: the ad controller reads its units, keyword and test
// device here. The app fills them at start with useAdSettings(); tests set
// their own.
AdSettings& adSettings();
// Reads the build's "ads" section into adSettings() and returns them.
const AdSettings& useAdSettings(const nlohmann::json& section);

}  // namespace ih::ads
