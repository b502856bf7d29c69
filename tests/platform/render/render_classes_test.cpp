// Scene-file fields of the renderer's classes, applied through the registry.
#include "platform/render/render_classes.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/runtime_fixture.hpp"

namespace ih {
namespace {

// Checks that JSON text turns into typed renderer components through the class registry. The
// fixture fills a fresh registry and loads an empty scene for each test; make() then looks up a
// class, attaches a new instance to a new object and hands each JSON value to the field entry of
// the same name. Tests read the typed members back, compare the error text, or run frames to see
// the loaded data at work. The resolver stub stands in for object lookup, which these fields are
// tested without.
class NoReferences : public ReferenceResolver {
 public:
  // Returns null and leaves the error string as it was, so the stub itself never reports a failed
  // lookup.
  SceneObject* resolveObject(const nlohmann::json&, std::string&) override { return nullptr; }
};

class RenderClassesTest : public testing::RuntimeTest {
 protected:
  ClassRegistry registry;
  NoReferences refs;
  void SetUp() override {
    registerRenderClasses(registry);
    loadNow("Empty", [](Runtime&) {});
  }
  // Creates `cls` on a new object and applies `fields`; returns the first error.
  Component& make(const char* cls, const char* fields, std::string& error) {
    const ClassInfo* info = registry.find(cls);
    EXPECT_NE(info, nullptr) << cls;
    Component& c = rt.create(cls).attach(info->create());
    auto j = nlohmann::json::parse(fields);
    // A non-empty error ends the loop, so the first failure is kept and later fields stay
    // unapplied; an error passed in already set applies nothing. The parsed object iterates in key
    // order, not text order: "bools" comes before "clips".
    for (auto it = j.begin(); it != j.end() && error.empty(); ++it) {
      auto f = info->fields.find(it.key());
      if (f == info->fields.end()) {
        error = "no field " + it.key();
        break;
      }
      // The field's own message gains the key in front, as in "range: wrong type".
      if (!f->second.apply(c, *it, refs, error)) error = it.key() + ": " + error;
    }
    return c;
  }
};

TEST_F(RenderClassesTest, EveryClassIsRegisteredUnderItsName) {
  for (const char* n : {"MeshRenderer", "Camera", "SunLight", "Environment", "PointLight", "Animator"})
    EXPECT_NE(registry.find(n), nullptr) << n;
}

TEST_F(RenderClassesTest, MeshRendererReadsShapeSizeAndMaterial) {
  std::string err;
  // The cast is unchecked, so the type must match the class name given to make().
  auto& m = static_cast<MeshRenderer&>(make("MeshRenderer", R"({
    "shape": "Wedge", "size": [4, 1.2, 5], "castShadows": false,
    "material": {"color": [1, 0.5, 0, 1], "texture": "asphalt", "mainTextureOffset": [0, 0.5], "tiling": [10, 12]}
  })", err));
  ASSERT_EQ(err, "");
  EXPECT_EQ(m.shape, MeshShape::Wedge);
  EXPECT_EQ(m.size, (Vec3{4, 1.2f, 5}));
  EXPECT_FALSE(m.castShadows);
  EXPECT_EQ(m.material.texture, TexturePattern::Asphalt);
  EXPECT_EQ(m.material.mainTextureOffset, (Vec2{0, 0.5f}));
  EXPECT_EQ(m.material.tiling, (Vec2{10, 12}));
  EXPECT_FLOAT_EQ(m.material.color.g, 0.5f);
}

TEST_F(RenderClassesTest, BadValuesAreRefusedNamingTheField) {
  struct Case {
    const char* cls;
    const char* fields;
    const char* expected;
  } cases[] = {
      {"MeshRenderer", R"({"shape": "Cone"})", "shape: not one of the allowed names"},
      {"MeshRenderer", R"({"material": {"texture": "marble"}})", "material: bad value for \"texture\""},
      {"MeshRenderer", R"({"material": {"tiling": [0, 1]}})", "material: bad value for \"tiling\""},
      {"MeshRenderer", R"({"material": {"shine": 1}})", "material: unknown key \"shine\""},
      {"Camera", R"({"clearFlags": "Skybox"})", "clearFlags: not one of the allowed names"},
      {"Animator", R"({"bools": {"Open": 1}})", "bools: \"Open\" is not true or false"},
      {"PointLight", R"({"range": "far"})", "range: wrong type"},
  };
  for (const Case& c : cases) {
    // Starts empty for each case, since a leftover error would stop make() from applying the next
    // fields.
    std::string err;
    make(c.cls, c.fields, err);
    EXPECT_NE(err.find(c.expected), std::string::npos) << c.cls << " " << c.fields << " -> " << err;
  }
}

TEST_F(RenderClassesTest, AnimatorFromFileOpensItsGateWhenTheBoolIsSet) {
  std::string err;
  auto& a = static_cast<Animator&>(make("Animator", R"({
    "clips": [{"name": "Open", "when": "Open", "tracks": [{"rotation": [[0, 0, 0, 0], [0.5, 0, 90, 0]]}]},
              {"name": "Close", "when": "Close", "tracks": [{"rotation": [[0.5, 0, 0, 0]]}]}],
    "bools": {"Close": true}
  })", err));
  ASSERT_EQ(err, "");
  frames(2);
  EXPECT_EQ(a.currentClip(), "Close");
  // Open's last key is [0.5, 0, 90, 0]: time 0.5, then the angles. Forty frames must outlast it
  // for y to rest at 90.
  a.setBool("Open", true);
  a.setBool("Close", false);
  frames(40);
  EXPECT_NEAR(a.transform().localEulerAngles().y, 90, 0.01);
}

TEST_F(RenderClassesTest, CameraAndLightsReadTheirSettings) {
  std::string err;
  auto& cam = static_cast<Camera&>(make("Camera", R"({"fieldOfView": 40, "depth": 2, "clearFlags": "DepthOnly",
    "viewportOrigin": [0.5, 0], "viewportSize": [0.5, 1]})", err));
  // The same err goes through all three calls, so one check afterwards covers them.
  auto& sun = static_cast<SunLight&>(make("SunLight", R"({"shadows": false, "intensity": 1.3})", err));
  auto& env = static_cast<Environment&>(make("Environment", R"({"fog": false, "fogEnd": 90})", err));
  ASSERT_EQ(err, "");
  EXPECT_FLOAT_EQ(cam.fieldOfView, 40);
  EXPECT_EQ(cam.clearFlags, CameraClear::DepthOnly);
  EXPECT_EQ(cam.viewportOrigin, (Vec2{0.5f, 0}));
  EXPECT_FALSE(sun.shadows);
  EXPECT_FLOAT_EQ(sun.intensity, 1.3f);
  EXPECT_FALSE(env.fog);
  EXPECT_FLOAT_EQ(env.fogEnd, 90);
}

}  // namespace
}  // namespace ih
