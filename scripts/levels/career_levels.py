#!/usr/bin/env python3
"""Writes Career level prefabs (assets/prefabs/levels/CareerN.json).

    scripts/levels/career_levels.py 6 7 8 9

writes the levels named on the command line. A level with a layout in
LAYOUTS gets it; any other gets the stand-in: a short fenced road to a
finish pad, so the Career never dead-ends on a level still being built.
Only the levels named are written, so one engineer's level is never
overwritten by another's run. Run from the repository root; the output is
checked in.
"""
import json
import math
import random
import sys

MAT_ROAD = {"color": [0.55, 0.55, 0.58, 1], "texture": "asphalt", "tiling": [10, 10]}
MAT_BARRIER = {"color": [0.82, 0.82, 0.8, 1], "texture": "concrete", "tiling": [2, 1]}
MAT_LINE = {"color": [0.95, 0.95, 0.92, 1]}
GRASS = {"color": [0.42, 0.58, 0.32, 1], "texture": "grass", "tiling": [8, 8]}



def box(name, pos, size, material, rot=0, collider=True, surface=None, shadows=False, tag=None, trigger=False):
    comps = []
    if collider:
        f = {"size": size}
        if surface is not None:
            f["surface"] = surface
        if trigger:
            f["isTrigger"] = True
        comps.append({"class": "BoxCollider", "fields": f})
    if material is not None:
        comps.append({"class": "MeshRenderer",
                      "fields": {"shape": "Box", "size": size, "material": material, "castShadows": shadows}})
    o = {"name": name, "position": [round(v, 3) for v in pos], "rotation": [0, round(rot, 3), 0], "components": comps}
    if tag:
        o["tag"] = tag
    return o


def placeholder(n, bay=False):
    """A short straight road between crash barriers to a finish pad (or a parking bay)."""
    rnd = random.Random(n * 104729)
    kids = [
        {**box("Ground", [0, -0.5, 30], [240, 1, 240], GRASS, surface="grass"),
         "children": [{"name": "World Edge", "position": [0, 0.5, 0],
                       "components": [{"class": "WorldBounds", "fields": {"size": [220, 220]}}]}]},
        {**box("Road", [0, 0.02, 28], [10, 0.04, 84], MAT_ROAD),
         "children": [{"name": "Line", "position": [0, 0.025, 0], "components": [{"class": "MeshRenderer", "fields": {
             "shape": "Box", "size": [0.22, 0.01, 70], "material": MAT_LINE, "castShadows": False}}]}]},
        box("Crash Barrier L", [-5.4, 0.45, 28], [0.5, 0.9, 84], MAT_BARRIER),
        box("Crash Barrier R", [5.4, 0.45, 28], [0.5, 0.9, 84], MAT_BARRIER),
        box("Crash Barrier Start", [0, 0.45, -14], [11.3, 0.9, 0.5], MAT_BARRIER),
        box("Crash Barrier End", [0, 0.45, 70], [11.3, 0.9, 0.5], MAT_BARRIER),
        {"prefab": "kit/ParkingBay", "name": "Parking Bay", "position": [0, 0, 62]} if bay else
        {"prefab": "kit/FinishPad", "name": "Finish Zone", "position": [0, 0, 62]},
    ]
    for i in range(24):
        side = -1 if i % 2 else 1
        x = side * rnd.uniform(12, 80)
        z = rnd.uniform(-30, 100)
        kids.append({"prefab": f"kit/{rnd.choice(['Tree', 'Pine', 'Rock'])}", "name": f"Scatter {i}",
                     "position": [round(x, 2), 0, round(z, 2)], "rotation": [0, round(rnd.uniform(0, 360), 1), 0]})
    kids += [
        {"prefab": "vehicles/ArmyTruck", "name": "Player Truck", "position": [0, 0.2, -8], "rotation": [0, 0, 0],
         "components": [{"class": "GameController"}]},
        {"name": "Route", "children": [{"name": "M0", "position": [0, 0, -8]}, {"name": "M1", "position": [0, 0, 62]}]},
        {"name": "Autopilot", "components": [{"class": "Autopilot", "fields": {
            "route": "Route", "vehicle": "Player Truck", "cruiseKmh": 30, "cornerKmh": 12}}]},
        {"name": "Main Camera", "position": [0, 6, -18], "components": [
            {"class": "Camera", "fields": {"fieldOfView": 58, "depth": 0}},
            {"class": "ChaseCamera", "fields": {"target": "Player Truck", "followDistance": 12, "height": 5}}]},
    ]
    return {"name": f"Career {n}", "children": kids}


LAYOUTS = {}


def main(argv):
    if not argv:
        print(__doc__)
        return 2
    for arg in argv:
        n = int(arg)
        data = LAYOUTS[n]() if n in LAYOUTS else placeholder(n)
        path = f"assets/prefabs/levels/Career{n}.json"
        with open(path, "w") as f:
            json.dump(data, f, indent=1)
            f.write("\n")
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
