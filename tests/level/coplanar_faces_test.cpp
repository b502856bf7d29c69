// No two discs of one piece of a level (a pad and its rim, a plinth and its
// top) of different colours lay their top faces in the same plane: the depth
// test cannot choose between them and the picture shimmers in stripes of
// both colours as the camera moves.
#include <algorithm>
#include <cmath>

#include "level/gameplay_fixture.hpp"
#include "platform/render/components.hpp"

namespace ih::testing {
namespace {

struct Disc {
  const SceneObject* parent;
  std::string path;
  float top, x, z;
  Color color;
};

class CoplanarFaces : public GameplayTest {
 protected:
  // Upright cylinders: the top face and the centre.
  std::vector<Disc> discs(SceneObject& level) {
    std::vector<Disc> out;
    std::vector<SceneObject*> stack{&level};
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      for (const auto& c : o->children())
        if (c->activeSelf()) stack.push_back(c.get());
      auto* m = o->get<MeshRenderer>();
      if (!m || !m->enabled() || m->shape != MeshShape::Cylinder) continue;
      const Material& mat = m->drawnMaterial();
      if (mat.color.a < 1) continue;  // seen through: no fight
      Transform& t = o->transform();
      if (t.up().y < 0.9999f) continue;
      const Vec3 p = t.position();
      out.push_back({o->parent(), o->path(), p.y + m->size.y * t.lossyScale().y / 2, p.x, p.z, mat.color});
    }
    return out;
  }
  static bool differ(const Color& a, const Color& b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.15f;
  }
};

TEST_F(CoplanarFaces, NoTwoColoursShareATopFaceOnAnyLevel) {
  struct Mode {
    int mode;
    const char* scene;
    int levels;
  };
  for (const Mode& m : {Mode{kCareer, "GamePlay", 16}, Mode{kFreeRide, "GamePlayFreeRide", 7}}) {
    for (int level = 0; level < m.levels; ++level) {
      SCOPED_TRACE(std::string(m.scene) + " level " + std::to_string(level));
      firstRunKeys(m.mode, level);
      setInt(m.mode == kFreeRide ? keys::LevelCompletedFree : keys::LevelCompleted, m.levels);
      load(m.scene);
      frames(1);
      std::vector<Disc> all = discs(at("Levels/Level " + std::to_string(level)));
      int fights = 0;
      for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
          const Disc &a = all[i], &b = all[j];
          if (a.parent != b.parent || std::hypot(a.x - b.x, a.z - b.z) > 0.05f) continue;
          if (std::fabs(a.top - b.top) > 0.002f || !differ(a.color, b.color)) continue;
          ++fights;
          ADD_FAILURE() << a.path << " and " << b.path << " at " << a.top;
        }
      EXPECT_EQ(fights, 0);
    }
  }
}

}  // namespace
}  // namespace ih::testing
