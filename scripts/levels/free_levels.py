#!/usr/bin/env python3
"""Writes the Free ride level prefabs (assets/prefabs/levels/FreeN.json).

Each level is a route of points the truck drives; some points carry a
checkpoint gate, the last one the finish pad. Stretches marked "road" get
asphalt with bends at the joints; the rest is driven on the level's ground.
The pieces come from the level kit (assets/prefabs/kit). Run from the
repository root after changing a level; the output is checked in.
"""
import json
import math
import random
import sys

MAT_ROAD = {"color": [0.55, 0.55, 0.58, 1], "texture": "asphalt", "tiling": [10, 10]}


def box(name, pos, size, material, rot=0, collider=True, surface=None, shadows=False, tag=None):
    comps = []
    if collider:
        f = {"size": size}
        if surface:
            f["surface"] = surface
        comps.append({"class": "BoxCollider", "fields": f})
    comps.append({"class": "MeshRenderer",
                  "fields": {"shape": "Box", "size": size, "material": material, "castShadows": shadows}})
    o = {"name": name, "position": pos, "rotation": [0, rot, 0], "components": comps}
    if tag:
        o["tag"] = tag
    return o


def heading(a, b):
    return math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))


def checkpoint_gate(name, pos, rot, guide=False):
    """A gate the chain counts (CheckpointFree) or the arrow's guide (Checkpoint)."""
    trigger = {"class": "BoxCollider", "fields": {"size": [11, 5, 3], "isTrigger": True, "center": [0, 2.5, 0]}}
    if guide:
        return {"name": name, "position": pos, "rotation": [0, rot, 0],
                "components": [{"class": "Checkpoint"}, trigger]}
    return {"prefab": "kit/Checkpoint", "name": name, "tag": "checkpoint", "position": pos,
            "rotation": [0, rot, 0], "components": [{"class": "CheckpointFree"}]}


def level(n, layout):
    rnd = random.Random(n * 7919)
    pts = layout["route"]
    kids = []
    g = layout["ground"]
    kids.append(box("Ground", [0, -0.5, 150], [900, 1, 900],
                    {"color": g["color"], "texture": g["texture"], "tiling": [8, 8]}, surface=g["surface"]))
    # Roads between consecutive points flagged as road.
    for i in range(len(pts) - 1):
        a, b = pts[i], pts[i + 1]
        if not layout["road"][i]:
            continue
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        mid = [(a[0] + b[0]) / 2, 0.02, (a[1] + b[1]) / 2]
        kids.append(box(f"Road {i}", mid, [10, 0.04, length + 2], MAT_ROAD, rot=round(heading(a, b), 3)))
        if i + 1 < len(pts) - 1 and layout["road"][i + 1]:
            kids.append({"name": f"Bend {i}", "position": [b[0], 0.02, b[1]], "components": [
                {"class": "CylinderCollider", "fields": {"radius": 5.0, "height": 0.04}},
                {"class": "MeshRenderer", "fields": {"shape": "Cylinder", "size": [10, 0.038, 10],
                                                     "material": MAT_ROAD, "castShadows": False}}]})
    # Checkpoint chain and the arrow's guides, at the flagged points.
    gates, guides = [], []
    for k, i in enumerate(layout["checkpoints"]):
        p = pts[i]
        nxt = pts[min(i + 1, len(pts) - 1)]
        rot = round(heading(pts[i - 1], nxt), 3)
        gates.append(checkpoint_gate(f"Checkpoint {k}", [p[0], 0, p[1]], rot))
        guides.append(checkpoint_gate(f"Guide {k}", [p[0], 0, p[1]], rot, guide=True))
    kids.append({"name": "Guides", "components": [{"class": "CheckpointController", "fields": {
        "CheckpointsList": [f"Guides/Guide {k}" for k in range(len(guides))], "Arrow": "Player Truck/Arrow"}}],
        "children": guides})
    kids.append({"name": "Checkpoints", "components": [{"class": "CheckpointManager", "fields": {
        "checkpoints": [f"Checkpoints/Checkpoint {k}" for k in range(len(gates))]}}], "children": gates})
    end = pts[-1]
    kids.append({"prefab": "kit/FinishPad", "name": "Parking_B", "tag": "Finish", "position": [end[0], 0, end[1]]})
    # Scenery away from the route.
    placed = 0
    tries = 0
    while placed < layout["scatter"] and tries < 5000:
        tries += 1
        x, z = rnd.uniform(-150, 250), rnd.uniform(-60, 360)
        if min(seg_dist((x, z), pts[j], pts[j + 1]) for j in range(len(pts) - 1)) < 14:
            continue
        kind = rnd.choice(layout["scenery"])
        s = round(rnd.uniform(0.8, 1.5), 3)
        kids.append({"prefab": f"kit/{kind}", "name": f"Scatter {placed}", "position": [round(x, 2), 0, round(z, 2)],
                     "rotation": [0, round(rnd.uniform(0, 360), 1), 0], "scale": [s, s, s]})
        placed += 1
    for extra in layout.get("extras", []):
        kids.append(extra)
    kids.extend(start_props(pts))
    # The player's truck, with the arrow over it and a headlight key.
    kids.append({"prefab": "vehicles/ArmyTruck", "name": "Player Truck", "position": [pts[0][0], 0.2, pts[0][1] - 5],
                 "rotation": [0, round(heading(pts[0], pts[1]), 3), 0],
                 "components": [{"class": "GameControllerFree"},
                                {"class": "EntityByButton", "fields": {"key": "L", "target": "Player Truck/Headlights"}}],
                 "children": [
                     {"name": "Arrow", "position": [0, 5.2, 0], "components": [{"class": "LookAtTargetController"}],
                      "children": [{"name": "Shape", "components": [{"class": "MeshRenderer", "fields": {
                          "shape": "Wedge", "size": [1.2, 0.5, 2.2],
                          "material": {"color": [1, 0.8, 0.1, 1], "emission": [0.4, 0.3, 0, 1]},
                          "castShadows": False}}]}]},
                     {"name": "Headlights", "active": False, "children": [
                         lamp("Lamp L", [-0.8, 1.1, 3.3]), lamp("Lamp R", [0.8, 1.1, 3.3])]}]})
    kids.append({"name": "Route", "children": [{"name": f"M{i}", "position": [p[0], 0, p[1]]}
                                                for i, p in enumerate([(pts[0][0], pts[0][1] - 5)] + pts)]})
    kids.append({"name": "Autopilot", "components": [{"class": "Autopilot", "fields": dict(
        {"route": "Route", "vehicle": "Player Truck"}, **layout.get("autopilot", {}))}]})
    kids.append({"name": "Main Camera", "position": [pts[0][0], 6, pts[0][1] - 18], "components": [
        {"class": "Camera", "fields": {"fieldOfView": 58}},
        {"class": "ChaseCamera", "fields": {"target": "Player Truck", "followDistance": 13, "height": 5.5}}]})
    return {"name": f"Free {n}", "children": kids}


def lamp(name, pos):
    return {"name": name, "position": pos, "components": [{"class": "PointLight", "fields": {
        "color": [1, 0.95, 0.8, 1], "range": 14, "intensity": 1.2, "glowSize": 0.3}}]}


def start_props(pts):
    """Tire smoke at the start line that clears after 1.5 s, and barrels that topple as the level starts."""
    s = pts[0]
    puffs = []
    for i, dx in enumerate([-1.1, 1.1, 0]):
        puffs.append({"name": f"Puff {i}", "position": [dx, 0.5, -7.5], "components": [{"class": "MeshRenderer", "fields": {
            "shape": "Sphere", "size": [1.6, 1.2, 1.6],
            "material": {"color": [0.85, 0.85, 0.85, 0.55], "unlit": True}, "castShadows": False}}]})
    line = {"name": "Start Line", "position": [0, 0.03, -3], "components": [{"class": "MeshRenderer", "fields": {
        "shape": "Box", "size": [10, 0.01, 0.6], "material": {"color": [0.95, 0.95, 0.95, 1], "texture": "checker",
                                                               "tiling": [1, 1]}, "castShadows": False}}]}
    out = [{"name": "Tire Smoke", "position": [s[0], 0, s[1]], "components": [{"class": "TurnOffTireSmoke"}],
            "children": puffs + [line]}]
    for i in range(3):
        out.append({"prefab": "kit/Barrel", "name": f"Toppling Barrel {i}", "position": [s[0] + 7.5, 0.62, s[1] + 4 + i * 1.3],
                    "components": [{"class": "ForceOnStart", "fields": {"force": [0, 0, 0], "relativeForce": [-2500, 0, 0]}}]})
    return out


def seg_dist(p, a, b):
    ax, az = a
    bx, bz = b
    dx, dz = bx - ax, bz - az
    t = max(0, min(1, ((p[0] - ax) * dx + (p[1] - az) * dz) / (dx * dx + dz * dz)))
    return math.hypot(p[0] - (ax + t * dx), p[1] - (az + t * dz))


def police_car(name, x, z, rot):
    """A parked police car whose light bar and siren H switches."""
    def bar_lamp(n, dx, color):
        return {"name": n, "position": [dx, 1.86, -0.3], "components": [
            {"class": "PointLight", "fields": {"color": color, "range": 8, "intensity": 2, "glowSize": 0.3}}]}
    return {"prefab": "garage/MilitaryPolice", "name": name, "position": [x, 0, z], "rotation": [0, rot, 0],
            "components": [{"class": "BoxCollider", "fields": {"size": [2, 1.8, 5], "center": [0, 0.9, 0]}},
                           {"class": "AudioSource", "fields": {"clip": "siren", "loop": True, "playOnShow": True}},
                           {"class": "PoliceLights", "fields": {
                               "RedLights": [f"{name}/Red L", f"{name}/Red R"],
                               "BlueLights": [f"{name}/Blue L", f"{name}/Blue R"]}}],
            "children": [bar_lamp("Red L", -0.45, [1, 0.1, 0.1, 1]), bar_lamp("Red R", -0.25, [1, 0.1, 0.1, 1]),
                         bar_lamp("Blue L", 0.25, [0.15, 0.3, 1, 1]), bar_lamp("Blue R", 0.45, [0.15, 0.3, 1, 1])]}


def water(name, x, z, w, d):
    return {"name": name, "position": [x, 0.03, z], "components": [
        {"class": "MeshRenderer", "fields": {"shape": "Box", "size": [w, 0.02, d], "material": {
            "color": [0.35, 0.55, 0.8, 1], "texture": "water", "tiling": [6, 6]}, "castShadows": False}},
        {"class": "waterMove", "fields": {"scrollX": 0.05, "scrollY": 0.03}}]}


def ramp(name, a, b, t, length=12, angle=6):
    """A ramp on the stretch a-b at share t of it, rising along the way: a small jump."""
    x, z = a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t
    h = heading(a, b)
    rise = length / 2 * math.sin(math.radians(angle))
    return {"name": name, "position": [round(x, 2), round(rise - 0.15, 3), round(z, 2)], "rotation": [-angle, round(h, 3), 0],
            "components": [{"class": "BoxCollider", "fields": {"size": [7, 0.3, length]}},
                           {"class": "MeshRenderer", "fields": {"shape": "Box", "size": [7, 0.3, length], "material": {
                               "color": [0.75, 0.62, 0.3, 1], "texture": "stripes", "tiling": [2, 2]}}}]}


def mound(name, x, z, w, h, d, color):
    return {"name": name, "position": [x, -h * 0.3, z], "components": [{"class": "MeshRenderer", "fields": {
        "shape": "Sphere", "size": [w, h, d], "material": {"color": color, "texture": "sand", "tiling": [20, 20]},
        "castShadows": False}}]}


def kit(kind, name, x, z, rot=0, scale=None, **extra):
    o = {"prefab": f"kit/{kind}", "name": name, "position": [x, 0, z], "rotation": [0, rot, 0]}
    if scale:
        o["scale"] = scale if isinstance(scale, list) else [scale, scale, scale]
    o.update(extra)
    return o


def beside(pts, i, t, side, gap=7.5):
    """A point beside the stretch i of the route: share t along it, `side` +1 right, -1 left."""
    a, b = pts[i], pts[i + 1]
    dx, dz = b[0] - a[0], b[1] - a[1]
    l = math.hypot(dx, dz)
    return round(a[0] + dx * t + side * gap * dz / l, 2), round(a[1] + dz * t - side * gap * dx / l, 2)


FOREST = {"color": [0.4, 0.55, 0.3, 1], "texture": "grass", "surface": "grass"}

LEVELS = {
    1: {  # forest tracks: six gates, two stretches off the road
        "ground": FOREST,
        "route": [(0, 0), (0, 45), (20, 85), (55, 100), (90, 125), (95, 165), (70, 200), (60, 240)],
        "road": [True, True, False, False, True, True, False],
        "checkpoints": [1, 2, 3, 4, 5, 6],
        "scatter": 90, "scenery": ["Pine", "Pine", "Pine", "Tree", "Rock"],
        "autopilot": {"cruiseKmh": 38, "cornerKmh": 16},
        "extras": [water("Stream", 30, 125, 26, 12), police_car("Police Car", 107, 150, -90)],
    },
}

DESERT = {"color": [0.86, 0.74, 0.5, 1], "texture": "sand", "surface": "sand"}
HILLS = {"color": [0.45, 0.6, 0.33, 1], "texture": "grass", "surface": "grass"}
CITY = {"color": [0.62, 0.62, 0.6, 1], "texture": "concrete", "surface": ""}
BASE = {"color": [0.66, 0.6, 0.45, 1], "texture": "sand", "surface": "gravel"}

R2 = [(0, 0), (10, 40), (45, 70), (80, 60), (115, 85), (120, 125), (95, 160), (110, 200), (100, 240)]
LEVELS[2] = {  # desert: seven gates over sand with less grip, between dunes
    "ground": DESERT, "route": R2,
    "road": [True, False, False, False, True, False, False, False],
    "checkpoints": [1, 2, 3, 4, 5, 6, 7],
    "scatter": 50, "scenery": ["Rock", "Rock", "Crate"],
    "autopilot": {"cruiseKmh": 34, "cornerKmh": 14},
    "extras": [mound(f"Dune {i}", x, z, w, h, d, [0.88, 0.76, 0.52, 1]) for i, (x, z, w, h, d) in enumerate(
        [(-40, 60, 60, 14, 40), (60, 20, 50, 10, 30), (160, 60, 70, 18, 50), (50, 130, 50, 12, 45),
         (170, 170, 60, 16, 40), (40, 220, 70, 15, 40), (150, 260, 60, 12, 40)])]
    + [{"name": "Oasis", "position": [0, 0, 0], "children": [water("Pool", 70, 110, 18, 14)]}],
}

R3 = [(0, 0), (0, 50), (30, 90), (75, 100), (110, 130), (110, 175), (80, 205), (40, 215), (20, 255), (40, 290)]
LEVELS[3] = {  # hills: eight gates, ramps to jump on the way
    "ground": HILLS, "route": R3,
    "road": [True, True, True, False, True, True, False, True, True],
    "checkpoints": [1, 2, 3, 4, 5, 6, 7, 8],
    "scatter": 70, "scenery": ["Tree", "Pine", "Rock"],
    "autopilot": {"cruiseKmh": 38, "cornerKmh": 15},
    "extras": [ramp("Ramp 0", R3[0], R3[1], 0.45), ramp("Ramp 1", R3[4], R3[5], 0.5), ramp("Ramp 2", R3[7], R3[8], 0.5)]
    + [mound(f"Hill {i}", x, z, w, h, d, [0.42, 0.56, 0.34, 1]) for i, (x, z, w, h, d) in enumerate(
        [(-60, 80, 90, 40, 70), (170, 70, 100, 50, 80), (170, 220, 90, 45, 70), (-50, 240, 80, 35, 70)])],
}

R4 = [(0, 0), (0, 40), (30, 40), (30, 80), (0, 80), (0, 120), (40, 120), (40, 160), (80, 160), (80, 200)]
LEVELS[4] = {  # city: eight gates through right-angle turns between blocks, cones at the corners
    "ground": CITY, "route": R4,
    "road": [True] * 9,
    "checkpoints": [1, 2, 3, 4, 5, 6, 7, 8],
    "scatter": 0, "scenery": ["Building"],
    "autopilot": {"cruiseKmh": 28, "cornerKmh": 10},
    "extras": [kit("Building", f"Block {i}", x, z, 0, scale=[12, 8 + (i * 5) % 13, 12]) for i, (x, z) in enumerate(
        [(-18, 20), (15, 18), (48, 60), (15, 60), (-18, 100), (20, 100), (58, 140), (20, 140), (60, 180), (98, 180),
         (-18, 60), (58, 100), (98, 140), (-18, 140)])]
    + [kit("Cone", f"Cone {i}", x, z) for i, (x, z) in enumerate(
        [(-4.5, 44), (34.5, 36), (34.5, 84), (-4.5, 76), (-4.5, 124), (44.5, 116), (44.5, 164), (84.5, 156)])]
    + [kit("StreetLight", f"Street Light {i}", x, z) for i, (x, z) in enumerate([(6, 20), (24, 60), (6, 100), (46, 140), (74, 180)])]
    + [police_car("Police Car", -9, 5, 0)],
}

R5 = [(0, 0), (0, 35), (25, 55), (25, 90), (55, 100), (85, 90), (95, 120), (70, 145), (45, 150), (40, 185), (70, 205), (100, 225)]
LEVELS[5] = {  # base obstacle course: ten gates, narrow passages between sandbags
    "ground": BASE, "route": R5,
    "road": [True, False, True, False, True, True, False, True, False, True, True],
    "checkpoints": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10],
    "scatter": 30, "scenery": ["Sandbags", "Crate", "Barrel"],
    "autopilot": {"cruiseKmh": 30, "cornerKmh": 12},
    "extras": [kit("Sandbags", f"Passage {i}", *beside(R5, j, t, side, 6.2), round(heading(R5[j], R5[j + 1]), 3))
               for i, (j, t, side) in enumerate([(2, 0.5, 1), (2, 0.5, -1), (6, 0.5, 1), (6, 0.5, -1), (8, 0.5, 1), (8, 0.5, -1)])]
    + [kit("Watchtower", "Tower 0", -20, 40), kit("Watchtower", "Tower 1", 120, 150), kit("Barracks", "Barracks 0", -30, 110, 90),
       kit("Barracks", "Barracks 1", 130, 60, 0), kit("FlagPole", "Flag", 110, 230)],
}


def main():
    for n, layout in LEVELS.items():
        path = f"assets/prefabs/levels/Free{n}.json"
        with open(path, "w") as f:
            json.dump(level(n, layout), f, indent=1)
            f.write("\n")
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
