/*
 * Registers the render component classes and reads the parts of their scene-file JSON that need
 * checks of their own. The describe templates in the header pass "material" and "bools" to the
 * readers here, which return false with a message in `err` on bad input. A material's texture goes
 * through the pattern name table.
 */
#include "platform/render/render_classes.hpp"

#include <nlohmann/json.hpp>

namespace ih {

namespace {
// A name's index is its enum value: "sand" sits at 3, so it reads as pattern 3. The assert below
// compares only the counts, so the order must be kept in step by hand.
constexpr const char* kPatternNames[] = {"none",   "asphalt",  "grass",   "sand",   "water",
                                         "camouflage", "concrete", "stripes", "checker",
                                         "tarmac", "soil", "windows", "planks"};
static_assert(std::size(kPatternNames) == static_cast<size_t>(TexturePattern::Count));
}  // namespace

bool texturePatternFromName(std::string_view name, TexturePattern& out) {
  if (name.empty()) {
    out = TexturePattern::None;
    return true;
  }
  for (size_t i = 0; i < std::size(kPatternNames); ++i)
    if (name == kPatternNames[i]) {
      out = static_cast<TexturePattern>(i);
      return true;
    }
  return false;
}

const char* texturePatternName(TexturePattern p) {
  auto i = static_cast<size_t>(p);
  // Count itself equals the table's size, so it too falls to "none".
  return i < std::size(kPatternNames) ? kPatternNames[i] : "none";
}

bool readMaterial(const nlohmann::json& j, Material& out, std::string& err) {
  if (!j.is_object()) {
    err = "material must be an object";
    return false;
  }
  // Keys are read into a copy: a bad one leaves `out` untouched, and keys left out keep their
  // present values.
  Material m = out;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    bool ok = false;
    // Tiling must be above zero on both axes, since the mesh shader divides by it.
    if (key == "color") ok = detail::fromJson(*it, m.color);
    else if (key == "emission") ok = detail::fromJson(*it, m.emission);
    else if (key == "mainTextureOffset") ok = detail::fromJson(*it, m.mainTextureOffset);
    else if (key == "tiling") ok = detail::fromJson(*it, m.tiling) && m.tiling.x > 0 && m.tiling.y > 0;
    else if (key == "unlit") ok = detail::fromJson(*it, m.unlit);
    else if (key == "texture") ok = it->is_string() && texturePatternFromName(it->get<std::string>(), m.texture);
    else {
      err = "material: unknown key \"" + key + "\"";
      return false;
    }
    if (!ok) {
      err = "material: bad value for \"" + key + "\"";
      return false;
    }
  }
  out = m;
  return true;
}

bool detail::readAnimatorBools(Animator& a, const nlohmann::json& j, std::string& err) {
  if (!j.is_object()) {
    err = "bools must be an object of name: true/false";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!it->is_boolean()) {
      err = "bools: \"" + it.key() + "\" is not true or false";
      return false;
    }
    // Set as it is read: when a later entry fails, the ones before it have already been applied.
    a.setBool(it.key(), it->get<bool>());
  }
  return true;
}

void registerRenderClasses(ClassRegistry& registry) {
  registry.add<MeshRenderer>();
  registry.add<Camera>();
  registry.add<SunLight>();
  registry.add<Environment>();
  registry.add<PointLight>();
  registry.add<Animator>();
}

}  // namespace ih
