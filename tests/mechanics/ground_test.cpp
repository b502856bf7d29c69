// Terrain and roads on the real frame loop: the wheels meet exactly the
// ground that is drawn, a truck drives the hills and stays on them, a road is
// flat across with its colliders where its pieces are, the autopilot follows
// a road to its end, and bad numbers in a file refuse the file.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "mechanics/ground.hpp"
#include "mechanics/register_classes.hpp"
#include "platform/core/log.hpp"
#include "platform/data/class_description.hpp"
#include "platform/data/scene_files.hpp"
#include "platform/physics/physics_classes.hpp"
#include "platform/render/culling.hpp"
#include "platform/render/frame_scene.hpp"
#include "platform/render/mesh_gen.hpp"
#include "platform/render/render_classes.hpp"
#include "platform/vehicle/autopilot.hpp"
#include "platform/vehicle/vehicle_classes.hpp"
#include "platform/vehicle/truck_fixture.hpp"

namespace ih::testing {
namespace {

// The drawn pieces of an object (its children's code-made meshes), in world space.
std::vector<Vec3> drawnVertices(const SceneObject& o, const char* prefix) {
  // Gathers vertices from direct children whose name starts with the prefix, moved to world space
  // so they compare with ray hits. No match gives an empty list, so callers assert on that before
  // looping over the result.
  std::vector<Vec3> out;
  for (auto& c : o.children()) {
    // rfind with position 0 can match only at the start of the name, which makes this a
    // starts-with test.
    if (c->name().rfind(prefix, 0) != 0) continue;
    auto* r = c->get<MeshRenderer>();
    if (!r || !r->customMesh()) continue;
    for (const MeshVertex& v : r->customMesh()->vertices) out.push_back(c->transform().transformPoint(v.position));
  }
  return out;
}

// Height of the topmost collider under (x, z), from a ray that covers y = 200 down to -200. A miss
// returns -1e9, far outside the tolerances used here, so it fails a height check instead of
// passing as ground. The caller can read the collider and normal from hit.
float groundBelow(PhysicsWorld& world, float x, float z, RaycastHit& hit) {
  if (!world.raycast({x, 200, z}, {0, -1, 0}, 400, hit)) return -1e9f;
  return hit.point.y;
}

// Tests call buildHills inside the loadNow callback, then use these pointers to compare the
// components' own answers with rays and drawn meshes. Both point into the loaded scene and own
// nothing; road stays null when the hills are built without one.
class Ground : public DrivingTest {
 protected:
  Terrain* terrain = nullptr;
  Road* road = nullptr;

  // A hilly 240 m square with a flat pad round the origin and a road over a
  // rise. `adjust` changes fields before the pieces are made.
  void buildHills(Runtime& r, bool withRoad, const std::function<void()>& adjust = {}) {
    // The road comes first because the terrain's roads list below needs its pointer.
    if (withRoad) {
      SceneObject* ro = &r.create("Road");
      ro->transform().setLocalPosition({0, 0, 30});
      road = &ro->add<Road>();
      road->points = {{-60, 0, 0}, {-20, 2, 10}, {20, 3, -10}, {60, 1, 5}};
      road->width = 8;
      road->kerbs = true;
      road->barriers = true;
    }
    SceneObject& t = r.create("Terrain");
    t.transform().setLocalPosition({10, 0, 20});
    // With its centre at (10, 0, 20) and 240 m a side, the terrain covers x from -110 to 130 and z
    // from -100 to 140. The sample ranges in the tests stay inside these limits.
    terrain = &t.add<Terrain>();
    terrain->size = {240, 240};
    terrain->resolution = 60;
    terrain->hillHeight = 10;
    terrain->hillSize = 60;
    terrain->seed = 7;
    terrain->flatAreas = {{0, 0, 12}};
    if (road) terrain->roads = {road};
    // Runs last so that it can override the values above, the road's included. It must not touch
    // road when withRoad is false, since the pointer is then null.
    if (adjust) adjust();
  }
};

TEST_F(Ground, RaysMeetTheTerrainExactlyWhereItIsDrawn) {
  loadNow("Hills", [&](Runtime& r) { buildHills(r, false); });
  frames(1, kStep);
  ASSERT_GT(terrain->chunkCount(), 1) << "one mesh the size of the level is never culled";
  float lo = 1e9f, hi = -1e9f;
  RaycastHit hit;
  // Off the sample grid as well as on it: both triangles of many cells.
  for (float x = -105; x <= 125; x += 3.7f)
    for (float z = -95; z <= 135; z += 4.3f) {
      // A cell is 240 / 60 = 4 m, so steps of 3.7 and 4.3 m move the sample 0.3 m through the cell
      // each time instead of landing on the same spot.
      float expected;
      ASSERT_TRUE(terrain->heightAt(x, z, expected));
      float y = groundBelow(world, x, z, hit);
      ASSERT_NEAR(y, expected, 0.002f) << "at " << x << ", " << z;
      // The hit belongs to the terrain object itself, not to one of the chunk children that carry
      // the drawn meshes.
      ASSERT_EQ(&hit.collider->object(), &terrain->object());
      lo = std::min(lo, y), hi = std::max(hi, y);
    }
  // On flat ground the comparisons above would prove little, so the samples must span more than 4
  // m of height.
  EXPECT_GT(hi - lo, 4.0f) << "no hills to speak of";
  // What is drawn is what is hit.
  std::vector<Vec3> drawn = drawnVertices(terrain->object(), "Terrain Chunk");
  ASSERT_FALSE(drawn.empty());
  for (size_t i = 0; i < drawn.size(); i += 97) {
    float y;
    ASSERT_TRUE(terrain->heightAt(drawn[i].x, drawn[i].z, y));
    EXPECT_NEAR(drawn[i].y, y, 0.002f);
  }
  // The flat pad is flat, at the terrain's height.
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{9, 0, 0}, Vec3{-6, 0, 7}}) EXPECT_NEAR(groundBelow(world, p.x, p.z, hit), 0, 0.01f);
}

// Far pieces are drawn from coarser index lists over the same vertices; each
// keeps its piece's whole outline, so pieces at any two levels meet exactly.
TEST_F(Ground, EachPiecesCoarserDrawingsKeepItsOutlineAndGetRougherInTurn) {
  loadNow("Hills", [&](Runtime& r) { buildHills(r, true, [&] { terrain->resolution = 40; }); });
  frames(1, kStep);
  // Finds a mesh's border by counting triangles per edge: an inner edge is shared by two, a border
  // edge belongs to one. Triangles 0 1 2 and 2 1 3 share edge 1-2, which is dropped, and the edges
  // 0-1, 0-2, 1-3 and 2-3 remain.
  auto outline = [](const std::vector<uint32_t>& idx) {
    std::map<std::pair<uint32_t, uint32_t>, int> use;
    for (size_t t = 0; t + 2 < idx.size(); t += 3)
      for (int e = 0; e < 3; ++e) {
        uint32_t a = idx[t + e], b = idx[t + (e + 1) % 3];
        // Neighbouring triangles walk a shared edge in opposite directions, so the smaller index
        // goes first to give both the same key.
        ++use[{std::min(a, b), std::max(a, b)}];
      }
    std::set<std::pair<uint32_t, uint32_t>> once;
    for (auto& [edge, n] : use)
      if (n == 1) once.insert(edge);
    return once;
  };
  int pieces = 0, rough = 0;
  for (auto& c : terrain->object().children()) {
    if (c->name().rfind("Terrain Chunk", 0) != 0) continue;
    ++pieces;
    const MeshData& m = *c->get<MeshRenderer>()->customMesh();
    SCOPED_TRACE(c->name());
    float last = 0;
    size_t triangles = m.indices.size();
    for (const MeshLevel& l : m.coarser) {
      ++rough;
      EXPECT_EQ(outline(l.indices), outline(m.indices));
      EXPECT_GE(l.error, last);
      EXPECT_LT(l.indices.size(), triangles);
      // Coarser levels index the piece's full vertex list, so an index past its end would read
      // outside it.
      for (uint32_t i : l.indices) ASSERT_LT(i, m.vertices.size());
      last = l.error, triangles = l.indices.size();
    }
  }
  // 40 cells: pieces of 16, 16 and 8 a side; the hills leave something to lose.
  EXPECT_EQ(pieces, 9);
  // This is a total over the pieces, not a demand on each one: a piece may have no coarser level
  // if others have more.
  EXPECT_GE(rough, 9);
}

TEST_F(Ground, TheTerrainIsDrawnInPiecesACameraLeavesOutOfView) {
  loadNow("Hills", [&](Runtime& r) { buildHills(r, true, [&] { terrain->resolution = 128; }); });
  frames(1, kStep);
  FrameScene f = collectFrameScene(rt);
  std::vector<const DrawBatch*> pieces;
  for (const DrawBatch& b : f.batches)
    if (b.mesh.custom != 0 && b.mesh.customData && b.texture == TexturePattern::Soil) pieces.push_back(&b);
  ASSERT_EQ(static_cast<int>(pieces.size()), terrain->chunkCount()) << "each piece its own mesh";
  // 128 cells in pieces of 16 make 8 a side, and 8 x 8 = 64.
  ASSERT_EQ(pieces.size(), 64u);
  // A camera at the south edge looking north, 60 m deep, sees the nearest pieces only.
  Mat4 viewProj = perspectiveMatrix(60, 16.0f / 9, 0.3f, 60) * viewMatrix({10, 2, -95}, Quat::identity());
  // The camera stands 5 m inside the south edge. Its far plane lies at z = -95 + 60 = -35, in the
  // third of the eight rows of 30 m pieces, so fewer than half of them should be touched.
  ViewVolume view(viewProj);
  int seen = 0;
  for (const DrawBatch* b : pieces) {
    ASSERT_EQ(b->instances.size(), 1u);
    const MeshData& m = *b->mesh.customData;
    if (view.touches(boundingSphere(b->instances[0].model, m.boundsMin, m.boundsMax))) ++seen;
  }
  EXPECT_GT(seen, 0);
  EXPECT_LT(seen, static_cast<int>(pieces.size()) / 2);
  // The road's pieces are drawn too, each once.
  int roadPieces = 0;
  for (const DrawBatch& b : f.batches)
    if (b.mesh.custom != 0 && b.texture == TexturePattern::Tarmac) roadPieces += static_cast<int>(b.instances.size());
  // Instances are summed over the batches, so a road surface submitted twice would give 2 here.
  EXPECT_EQ(roadPieces, 1);
}

TEST_F(Ground, TerrainIsColouredBySlopeAndHeight) {
  loadNow("Hills", [&](Runtime& r) {
    buildHills(r, false, [&] {
      terrain->hillHeight = 40;  // steep enough for rock, deep enough for sand
      terrain->sandBelow = -4;
    });
  });
  Color grass = terrain->grassColor, sand = terrain->sandColor, rock = terrain->rockColor;
  // Adds up the differences of the three channels, which leaves room for some blending: 0.05 off
  // in each gives 0.15 and still counts as the same colour.
  auto near = [](Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) < 0.25f; };
  int grassy = 0, sandy = 0, rocky = 0, wrong = 0;
  for (auto& c : terrain->object().children()) {
    auto* r = c->get<MeshRenderer>();
    if (!r || !r->customMesh()) continue;
    for (const MeshVertex& v : r->customMesh()->vertices) {
      // The y of a unit normal is the cosine of the slope: 1 is level ground, and about 0.707 is
      // 45 degrees.
      float slope = std::acos(v.normal.y) * kRad2Deg;
      if (slope > 45 && near(v.color, rock)) ++rocky;
      else if (slope > 45) ++wrong;
      // Sand is judged from -6 down, 2 m below the sandBelow of -4, and slopes between 10 and 45
      // degrees are not judged at all. Vertices near a change of colour therefore count as neither
      // right nor wrong.
      if (slope < 10 && v.position.y < -6 && near(v.color, sand)) ++sandy;
      else if (slope < 10 && v.position.y < -6) ++wrong;
      if (slope < 5 && std::fabs(v.position.y) < 0.5f && near(v.color, grass)) ++grassy;
    }
  }
  // These three make sure each band held vertices; without them, wrong could be 0 because nothing
  // was judged.
  EXPECT_GT(rocky, 0);
  EXPECT_GT(sandy, 0);
  EXPECT_GT(grassy, 0);
  EXPECT_EQ(wrong, 0);
}

TEST_F(Ground, ATruckDrivesOverTheHillsAndStaysOnThem) {
  TruckParts truck;
  loadNow("Hills", [&](Runtime& r) {
    buildHills(r, false);
    truck = buildTruck(r, {0, 0.2f, 0});
  });
  // The truck is placed 0.2 m up, so it gets a second to settle on the flat pad before the
  // throttle.
  seconds(1);
  hold(Key::Up);
  float worstBelow = 0;
  float climbed = -1e9f;
  for (int i = 0; i < 12 * 50; ++i) {
    frames(1, kStep);
    Vec3 p = truck.root->transform().position();
    float ground;
    // heightAt fails past the terrain's edge, which ends the run there; the distance check below
    // still decides whether the truck got far enough.
    if (!terrain->heightAt(p.x, p.z, ground)) break;
    // Starts at 0 and grows only when the truck's origin is below the ground, so leaving the
    // ground over a crest is not counted as an error.
    worstBelow = std::max(worstBelow, ground - p.y);
    climbed = std::max(climbed, ground);
  }
  Vec3 p = truck.root->transform().position();
  EXPECT_GT(length(Vec3{p.x, 0, p.z}), 60.0f) << "did not get far";
  EXPECT_LT(worstBelow, 0.25f) << "sank into the terrain";
  EXPECT_GT(climbed, 1.0f) << "never left the flat";
  EXPECT_GT(truck.root->transform().up().y, 0.7f) << "did not stay on its wheels";
}

TEST_F(Ground, ARoadIsFlatAcrossAndItsCollidersAreWhereItIsDrawn) {
  loadNow("Hills", [&](Runtime& r) { buildHills(r, true); });
  frames(1, kStep);
  RoadLine line = road->worldLine();
  ASSERT_GT(line.points.size(), 40u);

  RaycastHit hit;
  const float half = road->width * 0.5f;
  // Leaves out two samples at each end of the line and tests one in five of the rest.
  for (size_t k = 2; k + 2 < line.points.size(); k += 5) {
    // A quarter turn of the forward direction in plan: forward (0, 0, 1) gives right (1, 0, 0).
    // Its y is 0 even on a climb, so points across the road share the height of the line.
    Vec3 p = line.points[k], right{line.forward[k].z, 0, -line.forward[k].x};
    // With a width of 8 the outer samples lie 3.4 m from the middle, 0.6 m short of the edges
    // where the kerbs begin.
    for (float across : {-half + 0.6f, -1.0f, 0.0f, 1.5f, half - 0.6f}) {
      Vec3 at = p + right * across;
      float y = groundBelow(world, at.x, at.z, hit);
      ASSERT_NEAR(y, p.y, 0.003f) << "sample " << k << ", " << across << " m across, on " << hit.collider->object().path();
      EXPECT_EQ(&hit.collider->object(), &road->object());
      // Only the tilt across is tested; the normal may still lean along the road where it climbs.
      EXPECT_NEAR(dot(hit.normal, right), 0, 1e-3f) << "tilted across";
    }
    // The terrain keeps just below, so the road is what the wheels meet.
    float under;
    ASSERT_TRUE(terrain->heightAt(p.x, p.z, under));
    // The terrain is expected 4 cm under the road, and the tolerance accepts from 9 cm below to 1
    // cm above.
    EXPECT_NEAR(under, p.y - 0.04f, 0.05f);
    // Kerbs stand on the edges; barriers stop what leaves sideways.
    Vec3 kerb = p + right * (half + 0.2f);
    EXPECT_NEAR(groundBelow(world, kerb.x, kerb.z, hit), p.y + 0.1f, 0.01f);
    // At 0.4 m up the ray clears the kerb, whose top is at 0.1 m, and goes on across the verge to
    // the barrier.
    ASSERT_TRUE(world.raycast(p + Vec3::up() * 0.4f, right, 30, hit));
    EXPECT_NEAR(hit.distance, half + road->verge, 0.3f);
  }
  // The drawn surface lies on the line's height across.
  std::vector<Vec3> drawn = drawnVertices(road->object(), "Road Surface");
  ASSERT_FALSE(drawn.empty());
  for (size_t i = 0; i + 1 < drawn.size(); i += 6) {  // the middle of a strip's width (its edges meet the kerbs)
    // Vertices i and i + 1 are the two sides of the strip, so i must stay even for their average
    // to be a point on the middle line.
    Vec3 mid = (drawn[i] + drawn[i + 1]) * 0.5f;
    EXPECT_NEAR(groundBelow(world, mid.x, mid.z, hit), mid.y, 0.003f);
  }
}

TEST_F(Ground, ATruckStandsOnTheRoadOnItsWheels) {
  TruckParts truck;
  Vec3 at;
  loadNow("Hills", [&](Runtime& r) {
    buildHills(r, true);
    // The line is needed before the first frame, because the truck's position and heading are
    // taken from it while the scene is being built.
    RoadLine line = road->worldLine();
    at = line.points[line.points.size() / 2];
    // atan2(x, z) gives the yaw measured from +z: forward (0, 0, 1) is 0 degrees and (1, 0, 0) is
    // 90.
    truck = buildTruck(r, at + Vec3::up() * 0.3f, std::atan2(line.forward[line.points.size() / 2].x,
                                                              line.forward[line.points.size() / 2].z) * kRad2Deg);
  });
  seconds(3);
  Vec3 p = truck.root->transform().position();
  EXPECT_NEAR(p.y, at.y, 0.2f) << "the wheels do not rest on the road";
  EXPECT_LT(truck.controller->speedKmh(), 1.0f);
  EXPECT_GT(truck.root->transform().up().y, 0.98f) << "a road flat across keeps the truck level";
}

TEST(RoadLine, PassesThroughItsPointsSmoothlyAtItsStep) {
  // The point (30, 1, 70) is there twice on purpose: a zero-length stretch has no direction of its
  // own, yet the line must still pass the step and kink checks around it.
  std::vector<Vec3> controls = {{0, 0, 0}, {0, 0, 40}, {30, 1, 70}, {30, 1, 70}, {80, 0, 60}};
  RoadLine line = roadLine(controls, 2);
  for (Vec3 c : controls) {
    float best = 1e9f;
    for (Vec3 p : line.points) best = std::min(best, length(p - c));
    EXPECT_LT(best, 1e-3f) << "misses a control point";
  }
  for (size_t k = 1; k < line.points.size(); ++k) {
    EXPECT_LE(length(line.points[k] - line.points[k - 1]), 2.5f);
    // Rounding can push the dot product of two unit vectors just past 1, where acos returns NaN,
    // hence the clamp.
    float turn = std::acos(std::clamp(dot(line.forward[k], line.forward[k - 1]), -1.0f, 1.0f)) * kRad2Deg;
    EXPECT_LT(turn, 8.0f) << "a kink at sample " << k;
  }
  // Huge roads take longer steps rather than millions of samples.
  RoadLine huge = roadLine({{0, 0, 0}, {0, 0, 19000}, {19000, 0, 19000}}, 0.25f);
  // The straight legs add up to 38000 m, which at 0.25 m would be 152000 samples.
  EXPECT_LE(huge.points.size(), 20100u);
}

TEST_F(Ground, TheAutopilotFollowsARoadToItsEnd) {
  TruckParts truck;
  Autopilot* pilot = nullptr;
  loadNow("Hills", [&](Runtime& r) {
    buildHills(r, true, [&] {
      road->points = {{-100, 0, -70}, {-60, 0, -40}, {-70, 1, 10}, {-20, 2, 30}, {30, 1, 0}, {70, 0, 40}};
      // With no barriers to hold the truck in, worstOff below measures the steering alone.
      road->barriers = false;
    });
    RoadLine line = road->worldLine();  // the truck starts 20 m in: the road runs on behind it
    truck = buildTruck(r, line.points[10] + Vec3::up() * 0.2f,
                       std::atan2(line.forward[10].x, line.forward[10].z) * kRad2Deg);
    pilot = &r.create("Autopilot").add<Autopilot>();
    pilot->road = &road->object();
    pilot->vehicle = truck.controller;
  });
  Autopilot::setEnabledGlobally(rt, true);
  RoadLine line = road->worldLine();
  // worstOff is the largest distance from the road's middle line in plan; worstBack is how far the
  // truck got behind its start, measured against the road's direction there.
  float worstOff = 0, worstBack = 0;
  Vec3 startAt = truck.root->transform().position();
  for (int i = 0; i < 90 * 50 && !pilot->arrived(); ++i) {
    frames(1, kStep);
    Vec3 p = truck.root->transform().position();
    float off = 1e9f;
    for (size_t k = 0; k + 1 < line.points.size(); ++k) {
      Vec3 a{line.points[k].x, 0, line.points[k].z}, b{line.points[k + 1].x, 0, line.points[k + 1].z};
      Vec3 q{p.x, 0, p.z};
      // Projects the truck onto the segment and clamps to its ends. For a = (0, 0), b = (10, 0)
      // and q = (4, 3), t is 40 / 100 = 0.4 and the distance is 3. The 1e-6 floor avoids dividing
      // by zero when two samples coincide.
      float t = std::clamp(dot(q - a, b - a) / std::max(1e-6f, dot(b - a, b - a)), 0.0f, 1.0f);
      off = std::min(off, length(q - (a + (b - a) * t)));
    }
    worstOff = std::max(worstOff, off);
    worstBack = std::max(worstBack, -dot(p - startAt, line.forward[10]));
  }
  EXPECT_LT(worstBack, 1.0f) << "went back for the start of the road";
  EXPECT_TRUE(pilot->arrived());
  Vec3 p = truck.root->transform().position();
  EXPECT_LT(length(Vec3{p.x - line.points.back().x, 0, p.z - line.points.back().z}), pilot->stopRadius);
  EXPECT_LT(worstOff, road->width * 0.5f) << "left the road on the way";
}

// ---- Bad numbers in a file -------------------------------------------------------

struct BadField {
  const char* what;
  const char* component;  // one component entry of the object "Ground"
  const char* field;      // named by the error line
};

// GoogleTest finds this by its name and argument type and prints the row's description; otherwise
// it would dump the struct's bytes.
void PrintTo(const BadField& b, std::ostream* os) { *os << b.what; }

// Each test writes small scene files into its own temporary folder and loads them by name through
// installSceneFiles, so field checks run on real files. The classes are registered first so that
// the files can name them.
class GroundFile : public DrivingTest, public ::testing::WithParamInterface<BadField> {
 protected:
  // The process id keeps test processes running side by side from sharing, and deleting, one
  // folder.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("ih_ground_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                               "_" + std::to_string(::getpid()));
  void SetUp() override {
    registerPhysicsClasses(ClassRegistry::global());
    registerRenderClasses(ClassRegistry::global());
    registerVehicleClasses(ClassRegistry::global());
    registerMechanicsClasses(ClassRegistry::global());
    // The folder has to exist before write, since ofstream does not create directories.
    std::filesystem::create_directories(dir / "scenes");
    installSceneFiles(rt, dir.string());
  }
  void TearDown() override {
    // The error_code form of remove_all reports a failure here instead of throwing out of
    // TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  void write(const std::string& name, const std::string& component) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the test loads it.
    std::ofstream(dir / "scenes" / (name + ".json"))
        << R"({"objects": [{"name": "Ground", "components": [)" << component << "]}]}";
  }
};

TEST_P(GroundFile, RefusesTheFileWithOneLineNamingTheField) {
  const BadField& b = GetParam();
  write("Good", R"({"class": "Terrain", "fields": {"size": [100, 100], "resolution": 20}})");
  ASSERT_TRUE(rt.loadSceneNow("Good"));
  write("Bad", b.component);
  // Created after the good scene has loaded, so the count of one below covers the refused file
  // alone.
  LogCapture log;
  EXPECT_FALSE(rt.loadSceneNow("Bad"));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_THAT(log.lines()[0].text, ::testing::HasSubstr(b.field));
  EXPECT_TRUE(rt.find("Ground")) << "the scene that was up stays";
  frames(3, kStep);
}

// Each row spoils one field. The width and step rows carry two proper points, since a road without
// them is refused for its points first or as well, and the error line must name the field under
// test.
const BadField kBadFields[] = {
    {"resolution 0", R"({"class": "Terrain", "fields": {"resolution": 0}})", "resolution"},
    {"resolution past 256", R"({"class": "Terrain", "fields": {"resolution": 100000}})", "resolution"},
    {"a huge size", R"({"class": "Terrain", "fields": {"size": [1e9, 100]}})", "size"},
    {"a negative size", R"({"class": "Terrain", "fields": {"size": [-50, 100]}})", "size"},
    {"a huge hill", R"({"class": "Terrain", "fields": {"hillHeight": 1e7}})", "hillHeight"},
    {"no control points", R"({"class": "Road", "fields": {"points": []}})", "points"},
    {"one control point", R"({"class": "Road", "fields": {"points": [[0, 0, 0]]}})", "points"},
    {"a point far away", R"({"class": "Road", "fields": {"points": [[0, 0, 0], [0, 0, 1e8]]}})", "points"},
    {"a zero width", R"({"class": "Road", "fields": {"points": [[0, 0, 0], [0, 0, 10]], "width": 0}})", "width"},
    {"a zero step", R"({"class": "Road", "fields": {"points": [[0, 0, 0], [0, 0, 10]], "step": 0}})", "step"},
};

INSTANTIATE_TEST_SUITE_P(Fields, GroundFile, ::testing::ValuesIn(kBadFields));

TEST_F(Ground, RoadWithoutEnoughPointsBuildsNothingAndSaysSo) {
  // Made in code (no file check): two points in the same place.
  LogCapture log;
  loadNow("Stub", [&](Runtime& r) {
    road = &r.create("Road").add<Road>();
    // Two points satisfy a check on their number, but at the same place they give the road no
    // length or direction.
    road->points = {{1, 0, 1}, {1, 0, 1}};
  });
  frames(2, kStep);
  EXPECT_FALSE(road->object().child("Road Surface"));
  EXPECT_TRUE(log.contains("Road: Road needs two control points apart; nothing built"));
}

}  // namespace
}  // namespace ih::testing
