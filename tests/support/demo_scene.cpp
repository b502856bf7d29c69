/*
 * Assembles a small 3D world from primitive meshes and works out where its points appear in a
 * picture. One helper makes a single mesh under a parent, a second groups such meshes into a
 * vehicle that is placed and turned as a whole, and the builder adds light, camera, ground, props
 * and marker. The camera and marker pointers it returns can then be fed to the projection
 * function, which uses the camera's own matrices to find the pixel to look at.
 */
#include "support/demo_scene.hpp"

#include "platform/render/components.hpp"
#include "platform/render/frame_scene.hpp"

namespace ih {

namespace {

// The position is local to the parent, so the parts of a vehicle follow its place and yaw. The
// renderer is returned for settings such as tiling.
MeshRenderer& part(Runtime& rt, SceneObject& parent, const char* name, MeshShape shape, Vec3 size, Vec3 at,
                   Color color, TexturePattern tex = TexturePattern::None) {
  SceneObject& o = rt.create(name, &parent);
  o.transform().setLocalPosition(at);
  auto& m = o.add<MeshRenderer>();
  m.shape = shape;
  m.size = size;
  m.material.color = color;
  m.material.texture = tex;
  return m;
}

// A truck: chassis, cab, load bed, four wheels. Wheels are cylinders turned
// onto their side.
SceneObject& vehicle(Runtime& rt, const char* name, Vec3 at, float yaw, Color body, TexturePattern tex,
                     bool lampBar) {
  SceneObject& v = rt.create(name);
  v.transform().setLocalPosition(at);
  // The cab sits at positive z, so yaw 0 faces along +z and the CargoTruck's 180 makes it face the
  // other way.
  v.transform().setLocalEulerAngles({0, yaw, 0});
  part(rt, v, "Chassis", MeshShape::Box, {2.2f, 0.5f, 5.2f}, {0, 0.75f, 0}, {0.22f, 0.22f, 0.22f, 1});
  part(rt, v, "Cab", MeshShape::Box, {2.2f, 1.5f, 1.6f}, {0, 1.75f, 1.6f}, body, tex);
  auto& bed = part(rt, v, "Bed", MeshShape::Box, {2.3f, 1.0f, 3.2f}, {0, 1.5f, -0.9f}, body, tex);
  bed.material.tiling = {2.5f, 2.5f};
  // The cab's front face is at z 1.6 + 0.8 = 2.4. A pane 0.05 thick centred on 2.41 reaches 2.435
  // and so stands slightly proud of it instead of being hidden inside.
  part(rt, v, "Windscreen", MeshShape::Box, {1.9f, 0.6f, 0.05f}, {0, 2.05f, 2.41f}, {0.55f, 0.75f, 0.9f, 1});
  for (int i = 0; i < 4; ++i) {
    // Bit 0 of i picks the side and bit 1 the axle: i = 2 gives x -1.05 and z 1.6, a front wheel.
    float x = (i & 1) ? 1.05f : -1.05f, z = (i & 2) ? 1.6f : -1.7f;
    auto& w = part(rt, v, "Wheel", MeshShape::Cylinder, {1.0f, 0.45f, 1.0f}, {x, 0.5f, z}, {0.1f, 0.1f, 0.1f, 1});
    // Turning by 90 degrees about z lays the cylinder's axis along x, so its height of 0.45
    // becomes the tyre's width. With a diameter of 1 and its centre at 0.5, the wheel just touches
    // the ground.
    w.object().transform().setLocalEulerAngles({0, 0, 90});
    w.segments = 14;
  }
  if (lampBar) {
    part(rt, v, "LampBar", MeshShape::Box, {1.4f, 0.15f, 0.3f}, {0, 2.6f, 1.6f}, {0.15f, 0.15f, 0.15f, 1});
    const Color colours[2] = {{1, 0.1f, 0.1f, 1}, {0.15f, 0.3f, 1, 1}};
    for (int i = 0; i < 2; ++i) {
      auto& lamp = part(rt, v, i ? "BlueLamp" : "RedLamp", MeshShape::Sphere, {0.3f, 0.3f, 0.3f},
                        {i ? 0.5f : -0.5f, 2.75f, 1.6f}, colours[i]);
      // Emission colours the lamp itself, while the point light on the same object tints what lies
      // around it.
      lamp.material.emission = colours[i];
      auto& light = lamp.object().add<PointLight>();
      light.color = colours[i];
      light.range = 5;
      light.intensity = 1.2f;
    }
  }
  return v;
}

}  // namespace

DemoSceneInfo buildDemoScene(Runtime& rt, int extraMeshes) {
  DemoSceneInfo info;
  SceneObject& world = rt.create("World");
  world.add<Environment>();
  SceneObject& sun = rt.create("Sun", &world);
  sun.transform().setLocalEulerAngles({45, 65, 0});
  sun.add<SunLight>();

  SceneObject& cam = rt.create("Main Camera");
  cam.transform().setLocalPosition({-7, 7, -16});
  cam.transform().lookAt({0, 1, 4});
  cam.add<Camera>().farClip = 500;
  info.camera = &cam;

  auto& grass = part(rt, world, "Grass", MeshShape::Plane, {900, 0, 900}, {0, 0, 0}, Color::white(),
                     TexturePattern::Grass);
  grass.material.tiling = {6, 6};
  // The flat surfaces lie at slightly different heights, from grass at 0 through sand, road and
  // water to the finish line at 0.04. At equal heights, overlapping ones would flicker through
  // each other.
  auto& road = part(rt, world, "Road", MeshShape::Plane, {10, 0, 900}, {0, 0.02f, 0}, Color::white(),
                    TexturePattern::Asphalt);
  road.material.tiling = {10, 12};
  auto& finish = part(rt, world, "Finish", MeshShape::Plane, {10, 0, 2}, {0, 0.04f, 26}, Color::white(),
                      TexturePattern::Checker);
  finish.material.tiling = {2.5f, 2};
  auto& sand = part(rt, world, "Sand", MeshShape::Plane, {14, 0, 20}, {16, 0.01f, 10}, Color::white(),
                    TexturePattern::Sand);
  sand.material.tiling = {5, 5};
  auto& water = part(rt, world, "Water", MeshShape::Plane, {30, 0, 30}, {-28, 0.03f, 30}, Color::white(),
                     TexturePattern::Water);
  water.material.tiling = {8, 8};
  water.castShadows = false;

  vehicle(rt, "ArmyTruck", {-2.3f, 0, 2}, 0, Color::white(), TexturePattern::Camouflage, true);
  vehicle(rt, "CargoTruck", {2.4f, 0, 9}, 180, {0.85f, 0.2f, 0.15f, 1}, TexturePattern::None, false);
  vehicle(rt, "Tractor", {-2.2f, 0, 16}, 0, {0.95f, 0.75f, 0.15f, 1}, TexturePattern::None, false);

  auto& ramp = part(rt, world, "Ramp", MeshShape::Wedge, {4, 1.2f, 5}, {9, 0.6f, 4}, Color::white(),
                    TexturePattern::Concrete);
  ramp.material.tiling = {2, 2};
  auto& barrier = part(rt, world, "Barrier", MeshShape::Box, {6, 0.8f, 0.4f}, {8, 0.4f, 18}, Color::white(),
                       TexturePattern::Stripes);
  barrier.material.tiling = {2, 2};
  part(rt, world, "Tank", MeshShape::Capsule, {1.6f, 4, 1.6f}, {-9, 2, 8}, {0.75f, 0.78f, 0.8f, 1});
  part(rt, world, "Dome", MeshShape::Sphere, {3, 3, 3}, {-10, 0.5f, 16}, {0.35f, 0.6f, 0.3f, 1});

  auto& marker = part(rt, world, "Marker", MeshShape::Box, {1.2f, 1.2f, 1.2f}, {5.5f, 0.6f, -2}, kDemoMarkerColor);
  // Unlit, so that sun and shadow do not shift the colour a test looks for.
  marker.material.unlit = true;
  info.marker = &marker.object();

  // Crates in rows along both verges, for load tests.
  for (int i = 0; i < extraMeshes; ++i) {
    // Fifty crates make a row and rows alternate between the verges, each further pair 1.6 further
    // out. Crate 120 is in row 2, column 20, and stands at x -(7 + 1.6) = -8.6 and z -20 + 48 =
    // 28.
    int row = i / 50, col = i % 50;
    float side = (row % 2) ? 1.0f : -1.0f;
    Vec3 at{side * (7.0f + (row / 2) * 1.6f), 0.5f, -20.0f + col * 2.4f};
    part(rt, world, "Crate", MeshShape::Box, {1, 1, 1}, at, {0.62f, 0.45f, 0.25f, 1});
  }
  return info;
}

Vec2 projectToScreen(const SceneObject& cameraObject, Vec3 world, int width, int height) {
  const Camera* cam = cameraObject.get<Camera>();
  // Without a camera or with an empty screen the answer is {-1, -1}, which lies outside the
  // picture, so check for it before indexing pixels.
  if (!cam || width <= 0 || height <= 0) return {-1, -1};
  Mat4 vp = cam->projection(static_cast<float>(width) / height) * cam->view();
  Vec3 ndc = transformHomogeneous(vp, world);
  // Maps -1..1 to pixels and flips y, which points up before and down after. On 800 x 600, {0.5,
  // 0.5} becomes {600, 150}.
  return {(ndc.x * 0.5f + 0.5f) * width, (1 - (ndc.y * 0.5f + 0.5f)) * height};
}

}  // namespace ih
