/*
 * Loads the settings file into a BuildSettings. The text goes through parseJsonText, then the two
 * known fields are checked, and the whole document is kept so that section() can look up the rest
 * by name. Each failure logs one line and returns before `out` is written.
 */
#include "platform/data/build_settings.hpp"

#include <fstream>
#include <sstream>

#include "platform/core/log.hpp"
#include "platform/data/json_text.hpp"

namespace ih {

const nlohmann::json& BuildSettings::section(const std::string& name) const {
  // Static, so the reference returned for an absent section outlives the call. A section that is
  // found lives inside `raw`, and its reference lasts only until `raw` is replaced.
  static const nlohmann::json empty = nlohmann::json::object();
  auto it = raw.find(name);
  return it != raw.end() ? *it : empty;
}

bool loadBuildSettings(const std::string& assetDir, BuildSettings& out) {
  const std::string file = "settings.json";
  std::ifstream in(assetDir + "/" + file, std::ios::binary);
  if (!in) {
    errorLog(file + ": no such file in " + assetDir);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  JsonTextError err;
  std::optional<nlohmann::json> parsed = parseJsonText(text.str(), err);
  if (!parsed) {
    // Malformed JSON arrives with no object path or field, so the line is then just the file name
    // and the problem.
    std::string where = err.objectPath.empty() ? "" : "object \"" + err.objectPath + "\": ";
    if (!err.field.empty()) where += "field \"" + err.field + "\": ";
    errorLog(file + ": " + where + err.problem);
    return false;
  }
  nlohmann::json doc = std::move(*parsed);
  if (!doc.is_object()) {
    errorLog(file + ": expected an object with \"firstScene\"");
    return false;
  }
  auto first = doc.find("firstScene");
  if (first == doc.end() || !first->is_string() || first->get<std::string>().empty()) {
    errorLog(file + ": field \"firstScene\": expected the name of a scene");
    return false;
  }
  std::map<std::string, std::string> aliases;
  if (auto a = doc.find("sceneAliases"); a != doc.end()) {
    if (!a->is_object()) {
      errorLog(file + ": field \"sceneAliases\": expected an object of scene names");
      return false;
    }
    for (auto& [alias, target] : a->items()) {
      if (!target.is_string() || target.get<std::string>().empty() || alias.empty()) {
        errorLog(file + ": field \"sceneAliases\": \"" + alias + "\" must name a scene");
        return false;
      }
      aliases[alias] = target.get<std::string>();
    }
  }
  // Assigned only after every check has passed. `first` points into `doc`, so its string must be
  // copied before `doc` is moved away.
  out.firstScene = first->get<std::string>();
  out.sceneAliases = std::move(aliases);
  out.raw = std::move(doc);
  return true;
}

}  // namespace ih
