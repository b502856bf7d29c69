// Ground a level is built on: rolling terrain and the roads across it.
//
//   Terrain  a heightfield (collider and drawn mesh) of `size` metres made of
//            `resolution` cells a side, hills `hillHeight` high and about
//            `hillSize` across from `seed`; flat (at its own height 0) inside
//            `flatAreas` and along `roads`, rising to the hills over `blend`
//            metres. Coloured grass, sand in the dips, rock on steep slopes.
//            Drawn in pieces of 16x16 cells, each with coarser drawings for
//            far away, so the renderer culls what is out of view and spares
//            detail nobody could see.
//   Road     a smooth road through `points` (Catmull-Rom), flat across,
//            `width` metres of tarmac with painted lines for `lanes` lanes,
//            `verge` metres of gravel each side, optional kerbs and concrete
//            barriers; its colliders meet the wheels exactly. An Autopilot
//            whose `road` names it drives it from the first point to the last.
//
// Both build their pieces once, when first created; the numbers they take
// are checked when the file is read (a resolution of 0, a size of a million
// metres, a road of fewer than two points refuse the file with one line).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/behaviour.hpp"
#include "platform/core/ref.hpp"
#include "platform/vehicle/autopilot.hpp"

namespace ih {

struct MeshData;

// A road's centre line: the smooth curve through the control points, one
// sample about every `step` metres, with the direction it runs in.
struct RoadLine {
  std::vector<Vec3> points;
  std::vector<Vec3> forward;  // unit, horizontal
  float length = 0;
};
RoadLine roadLine(const std::vector<Vec3>& controls, float step);

class Road : public Behaviour, public RouteSource {
 public:
  IH_COMPONENT(Road)
  std::vector<Vec3> points;  // control points in the road object's space
  float width = 8;
  float verge = 1.5f;
  int32_t lanes = 2;
  bool markings = true;
  bool kerbs = false;
  bool barriers = false;
  float step = 2;  // metres between samples of the curve
  std::string surface;  // of the tarmac, for the tyres ("" is a made road)

  template <class D>
  static void describe(D& d) {
    d.field("points", &Road::points).atLeast(2).within(-20000, 20000);
    d.field("width", &Road::width).within(1, 60);
    d.field("verge", &Road::verge).within(0, 20);
    d.field("lanes", &Road::lanes).within(1, 8);
    d.field("markings", &Road::markings);
    d.field("kerbs", &Road::kerbs);
    d.field("barriers", &Road::barriers);
    d.field("step", &Road::step).within(0.25, 20);
    d.field("surface", &Road::surface);
  }

  void onCreate() override;

  // The centre line in world space.
  RoadLine worldLine() const;
  // From the first control point to the last, a point about every 4 m.
  std::vector<Vec3> routePoints() const override;
  // Half the width the road takes, verges and barriers included.
  float halfFootprint() const;
  bool built() const { return built_; }

 private:
  bool built_ = false;
  // routePoints' last answer and what it was made from.
  struct KeptRoute {
    std::vector<Vec3> controls;
    float step;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    std::vector<Vec3> points;
  };
  mutable std::optional<KeptRoute> route_;
};

class Terrain : public Behaviour {
 public:
  IH_COMPONENT(Terrain)
  Vec2 size{400, 400};
  int32_t resolution = 96;
  float hillHeight = 6;
  float hillSize = 120;
  int32_t seed = 1;
  std::vector<Vec3> flatAreas;  // world x, world z, radius
  std::vector<Ref<Road>> roads;
  float blend = 14;
  std::string surface = "grass";
  float sandBelow = -0.8f;  // metres under the flat height where dips turn to sand
  float rockSlope = 30;     // degrees of slope where grass gives way to rock
  Color grassColor{0.42f, 0.62f, 0.26f, 1};
  Color sandColor{0.80f, 0.72f, 0.52f, 1};
  Color rockColor{0.50f, 0.48f, 0.45f, 1};

  template <class D>
  static void describe(D& d) {
    d.field("size", &Terrain::size).within(8, 4000);
    d.field("resolution", &Terrain::resolution).within(1, 256);
    d.field("hillHeight", &Terrain::hillHeight).within(0, 300);
    d.field("hillSize", &Terrain::hillSize).within(4, 4000);
    d.field("seed", &Terrain::seed);
    d.field("flatAreas", &Terrain::flatAreas).within(-20000, 20000);
    d.field("roads", &Terrain::roads);
    d.field("blend", &Terrain::blend).within(0, 500);
    d.field("surface", &Terrain::surface);
    d.field("sandBelow", &Terrain::sandBelow);
    d.field("rockSlope", &Terrain::rockSlope).within(1, 90);
    d.field("grassColor", &Terrain::grassColor);
    d.field("sandColor", &Terrain::sandColor);
    d.field("rockColor", &Terrain::rockColor);
  }

  void onCreate() override;

  // Height of the built ground at a world point (x, z), in world metres, as
  // the collider has it; false outside the terrain or before it is built.
  bool heightAt(float x, float z, float& y) const;
  int chunkCount() const { return chunks_; }

 private:
  std::vector<float> heights_;
  int samples_ = 0;
  Vec2 spacing_{1, 1};
  int chunks_ = 0;
};

}  // namespace ih
