#!/usr/bin/env python3
"""Writes the Free ride level prefabs (assets/prefabs/levels/FreeN.json).

Each level is a route of points the truck drives; some points carry a
checkpoint gate, the last one the finish pad. Stretches marked "road" get
asphalt with bends at the joints; the rest is driven on the level's ground.
The pieces come from the level kit (assets/prefabs/kit). Level 6 is flown:
rings in the air over a valley, the helicopter (vehicles/Helicopter) and its
on-screen flight buttons; the ring (kit/Ring) and the helicopter are written
here too. Run from the repository root after changing a level; the output is
checked in.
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
    if "corridor" in layout:
        kids.append(corridor(pts, layout["corridor"]))
    kids.extend(start_props(pts))
    # The player's truck, with the arrow over it and a headlight key.
    kids.append({"prefab": "vehicles/ArmyTruck", "name": "Player Truck", "position": [pts[0][0], 0.2, pts[0][1] - 5],
                 "rotation": [0, round(heading(pts[0], pts[1]), 3), 0],
                 "components": [{"class": "GameControllerFree", "fields": {"bonus": "/Canvas/Bonus Free"}},
                                {"class": "EntityByButton", "fields": {"key": "L", "target": "Player Truck/Headlights"}}],
                 "children": [
                     {"name": "Arrow", "position": [0, 5.2, 0], "components": [{"class": "LookAtTargetController"}],
                      "children": [{"name": "Shape", "components": [{"class": "MeshRenderer", "fields": {
                          "shape": "Wedge", "size": [1.2, 0.5, 2.2],
                          "material": {"color": [1, 0.8, 0.1, 1], "emission": [0.4, 0.3, 0, 1]},
                          "castShadows": False}}]}]},
                     {"name": "Headlights", "active": False, "children": [
                         lamp("Lamp L", [-0.8, 1.1, 3.3]), lamp("Lamp R", [0.8, 1.1, 3.3])]}]
                 + ([{"name": "Hitch", "position": [0, 0.9, -3.9], "components": [
                     {"class": "BoxCollider", "fields": {"size": [1.6, 1.2, 1.2], "isTrigger": True}},
                     {"class": "TrailerConnector"}]}] if layout.get("hitch") else [])})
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


def offset_line(pts, side, gap):
    """The route's polyline moved `gap` to one side (+1 right, -1 left), its
    corners mitred so that walls along it meet without a gap."""
    def normal(a, b):
        dx, dz = b[0] - a[0], b[1] - a[1]
        l = math.hypot(dx, dz)
        return side * dz / l, -side * dx / l
    out = []
    for i, p in enumerate(pts):
        ns = [normal(pts[j], pts[j + 1]) for j in (i - 1, i) if 0 <= j < len(pts) - 1]
        nx, nz = sum(n[0] for n in ns), sum(n[1] for n in ns)
        l = math.hypot(nx, nz)
        nx, nz = nx / l, nz / l
        # The mitre: the corner point lies gap / cos(half the turn) out, held to
        # three gaps on a hairpin.
        cos_half = max(nx * ns[0][0] + nz * ns[0][1], 1 / 3)
        out.append((p[0] + nx * gap / cos_half, p[1] + nz * gap / cos_half))
    return out


def corridor(pts, c):
    """Walls on both sides of the whole route, closed behind the start and past
    the finish: the gates are driven in order, not cut across open ground."""
    back, past = c.get("back", 12), c.get("past", 12)
    a, b = pts[0], pts[1]
    l = math.hypot(b[0] - a[0], b[1] - a[1])
    start = (a[0] - (b[0] - a[0]) * back / l, a[1] - (b[1] - a[1]) * back / l)
    y, z = pts[-2], pts[-1]
    l = math.hypot(z[0] - y[0], z[1] - y[1])
    end = (z[0] + (z[0] - y[0]) * past / l, z[1] + (z[1] - y[1]) * past / l)
    line = [start] + list(pts[1:-1]) + [end]
    h, t = c["height"], c.get("thickness", 0.6)
    walls = []

    def wall(name, a, b):
        length = math.hypot(b[0] - a[0], b[1] - a[1]) + t
        mid = [round((a[0] + b[0]) / 2, 3), h / 2, round((a[1] + b[1]) / 2, 3)]
        walls.append(box(name, mid, [t, h, round(length, 3)], c["material"], rot=round(heading(a, b), 3)))

    for side, tag in ((1, "R"), (-1, "L")):
        o = offset_line(line, side, c["gap"])
        for i in range(len(o) - 1):
            wall(f"Wall {tag}{i}", o[i], o[i + 1])
    for k, (p, name) in enumerate(((0, "Wall Start"), (-1, "Wall End"))):
        wall(name, offset_line(line, 1, c["gap"])[p], offset_line(line, -1, c["gap"])[p])
    return {"name": "Walls", "children": walls}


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
        "extras": [water("Stream", 30, 125, 26, 12), police_car("Police Car", 107, 150, -90),
                   # A gun parked behind the start: back onto it and the truck's hitch tows it along.
                   {"prefab": "vehicles/Howitzer", "name": "Parked Gun", "position": [0, 0.9, -20]}],
        "hitch": True,
        # A log fence through the trees; behind the start it takes in the parked gun.
        "corridor": {"gap": 9, "height": 1.3, "back": 28, "material": {"color": [0.42, 0.3, 0.18, 1]}},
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
    # Low sandstone walls: the sand between the gates is the track, not a short cut.
    "corridor": {"gap": 9, "height": 1.4, "thickness": 1.2, "material": {"color": [0.78, 0.64, 0.44, 1]}},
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
    # Dry-stone walls between the fields keep the jumps on the way.
    "corridor": {"gap": 9, "height": 1.3, "thickness": 0.9, "material": {"color": [0.6, 0.6, 0.56, 1]}},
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
    # Concrete barriers along the streets, clear of the parked police car: the
    # gaps between the blocks are not a way through.
    "corridor": {"gap": 11, "height": 1.1, "thickness": 0.6, "material": {"color": [0.82, 0.82, 0.8, 1]}},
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
    # The course's own blast walls: its corners are driven, not cut over the sand.
    "corridor": {"gap": 9, "height": 1.6, "thickness": 1.0, "material": {"color": [0.62, 0.56, 0.4, 1]}},
}


# ---- Level 6: the helicopter over a valley ----------------------------------------------

def mesh(name, pos, shape, size, color, rot=None, emission=None, texture=None, shadows=True, **extra):
    mat = {"color": color}
    if emission:
        mat["emission"] = emission
    if texture:
        mat["texture"], mat["tiling"] = texture, [1, 1]
    mat.update(extra)
    o = {"name": name, "position": pos, "components": [{"class": "MeshRenderer", "fields": {
        "shape": shape, "size": size, "material": mat, "castShadows": shadows}}]}
    if rot:
        o["rotation"] = rot
    return o


def ring_prefab(radius=6.0, parts=16):
    """A ring hanging in the air, facing along its +Z: the Free ride chain's checkpoint for a flyer."""
    segs = []
    seg_len = round(2 * math.pi * radius / parts * 1.1, 3)
    for i in range(parts):
        a = 2 * math.pi * i / parts
        segs.append(mesh(f"Segment {i}", [round(radius * math.cos(a), 3), round(radius * math.sin(a), 3), 0], "Box",
                         [seg_len, 0.7, 0.7], [1, 0.55, 0.1, 1], rot=[0, 0, round(math.degrees(a) + 90, 2)],
                         emission=[0.55, 0.25, 0, 1], shadows=False))
    return {"name": "Ring", "tag": "checkpoint", "components": [
        {"class": "BoxCollider", "fields": {"size": [10, 10, 3], "isTrigger": True}}], "children": segs}


OLIVE = [0.34, 0.4, 0.24, 1]
DARK = [0.16, 0.18, 0.16, 1]
GLASS = [0.14, 0.22, 0.32, 1]


def helicopter_prefab():
    """Body, canopy, tail boom and fin, skids, a main rotor and a tail rotor that spin with the engine force."""
    def skid(side):
        x = 1.15 * side
        return [mesh(f"Skid {'L' if side < 0 else 'R'}", [x, 0.1, 0.3], "Cylinder", [0.18, 4.6, 0.18], DARK, rot=[90, 0, 0]),
                mesh(f"Strut F{'L' if side < 0 else 'R'}", [x * 0.9, 0.55, 1.3], "Box", [0.14, 0.95, 0.14], DARK,
                     rot=[0, 0, -12 * side]),
                mesh(f"Strut B{'L' if side < 0 else 'R'}", [x * 0.9, 0.55, -0.8], "Box", [0.14, 0.95, 0.14], DARK,
                     rot=[0, 0, -12 * side])]
    blades_main = [mesh("Hub", [0, 0, 0], "Cylinder", [0.55, 0.3, 0.55], DARK),
                   mesh("Blade A", [0, 0.1, 0], "Box", [0.4, 0.06, 11.5], [0.12, 0.12, 0.12, 1], shadows=True),
                   mesh("Blade B", [0, 0.1, 0], "Box", [11.5, 0.06, 0.4], [0.12, 0.12, 0.12, 1], shadows=True),
                   mesh("Tip A", [0, 0.11, 5.6], "Box", [0.42, 0.07, 0.4], [0.95, 0.85, 0.2, 1]),
                   mesh("Tip B", [0, 0.11, -5.6], "Box", [0.42, 0.07, 0.4], [0.95, 0.85, 0.2, 1])]
    blades_tail = [mesh("Hub", [0, 0, 0], "Cylinder", [0.3, 0.2, 0.3], DARK, rot=[0, 0, 90]),
                   mesh("Blade A", [0.08, 0, 0], "Box", [0.05, 2.4, 0.22], [0.12, 0.12, 0.12, 1]),
                   mesh("Blade B", [0.08, 0, 0], "Box", [0.05, 0.22, 2.4], [0.12, 0.12, 0.12, 1]),
                   mesh("Tip", [0.09, 1.15, 0], "Box", [0.06, 0.2, 0.24], [0.95, 0.85, 0.2, 1])]
    arrow = {"name": "Arrow", "position": [0, 5.2, 1.0], "components": [{"class": "LookAtTargetController"}],
             "children": [{"name": "Shape", "components": [{"class": "MeshRenderer", "fields": {
                 "shape": "Wedge", "size": [1.4, 0.6, 2.6],
                 "material": {"color": [1, 0.8, 0.1, 1], "emission": [0.4, 0.3, 0, 1]}, "castShadows": False}}]}]}
    return {
        "name": "Helicopter", "tag": "Player",
        "components": [
            {"class": "RigidBody", "fields": {"mass": 1500, "drag": 0.6, "angularDrag": 2.5}},
            {"class": "AudioSource", "fields": {"clip": "rotor", "loop": True, "playOnShow": True, "volume": 0.7}},
            {"class": "ControlPanel"},
            {"class": "MobileHelicopterController", "fields": {
                "HelicopterSound": ".", "ControlPanel": ".", "HelicopterModel": ".",
                "MainRotorController": "Main Rotor", "SubRotorController": "Tail Rotor"}},
            {"class": "GameControllerFree", "fields": {"bonus": "/Canvas/Bonus Free"}},
        ],
        "children": [
            {"name": "Hull", "components": [{"class": "BoxCollider", "fields": {"size": [2.6, 2.6, 5.2], "center": [0, 1.3, 0.2]}}]},
            mesh("Body", [0, 1.6, 0.2], "Sphere", [2.4, 2.3, 4.8], OLIVE),
            mesh("Canopy", [0, 1.85, 1.75], "Sphere", [2.0, 1.6, 2.2], GLASS),
            mesh("Belly Stripe", [0, 0.95, 0.4], "Box", [2.0, 0.25, 3.2], DARK),
            mesh("Engine", [0, 2.75, -0.3], "Box", [1.3, 0.7, 2.2], [0.28, 0.33, 0.2, 1]),
            mesh("Exhaust L", [-0.5, 2.8, -1.5], "Cylinder", [0.3, 0.5, 0.3], DARK, rot=[90, 0, 0]),
            mesh("Exhaust R", [0.5, 2.8, -1.5], "Cylinder", [0.3, 0.5, 0.3], DARK, rot=[90, 0, 0]),
            mesh("Mast", [0, 3.25, 0], "Cylinder", [0.25, 0.5, 0.25], DARK),
            mesh("Tail Boom", [0, 2.05, -4.6], "Cylinder", [0.55, 6.2, 0.55], OLIVE, rot=[90, 0, 0]),
            mesh("Tail Fin", [0, 2.75, -7.5], "Box", [0.16, 1.7, 1.1], OLIVE, rot=[-15, 0, 0]),
            mesh("Stabiliser", [0, 2.05, -6.9], "Box", [2.3, 0.1, 0.7], OLIVE),
            mesh("Star L", [-1.21, 1.6, 0.0], "Box", [0.02, 0.6, 0.6], [0.95, 0.95, 0.95, 1], rot=[0, 0, 0]),
            mesh("Star R", [1.21, 1.6, 0.0], "Box", [0.02, 0.6, 0.6], [0.95, 0.95, 0.95, 1]),
            *skid(-1), *skid(1),
            {"name": "Main Rotor", "position": [0, 3.55, 0], "components": [
                {"class": "HeliRotorController", "fields": {"RotateAxis": "Y"}}], "children": blades_main},
            {"name": "Tail Rotor", "position": [0.35, 2.75, -7.65], "components": [
                {"class": "HeliRotorController", "fields": {"RotateAxis": "X"}}], "children": blades_tail},
            {"name": "Camera Point", "position": [0, 4.6, -19]},
            {"name": "Cockpit Camera", "active": False, "position": [0, 2.0, 2.3], "components": [
                {"class": "Camera", "fields": {"fieldOfView": 70, "nearClip": 0.1}},
                # From the seat the main blades would sweep across the whole view.
                {"class": "CockpitView", "fields": {"hide": [
                    "Main Rotor/Blade A", "Main Rotor/Blade B", "Main Rotor/Tip A", "Main Rotor/Tip B"]}}]},
            arrow,
        ],
    }


def flight_button(name, x, y, size, anchor, down, up, icon=None, text=None, target="Helicopter",
                  component="MobileHelicopterController"):
    kids = []
    if icon:
        kids.append({"name": "Icon", "components": [
            {"class": "UiRect", "fields": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "anchoredPosition": [0, 0],
                                           "sizeDelta": [size * 0.5, size * 0.5]}},
            {"class": "Image", "fields": {"color": [1, 1, 1, 0.9], "sprite": icon, "takesPointer": False}}]})
    if text:
        kids.append({"name": "Label", "components": [
            {"class": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0],
                                           "sizeDelta": [0, 0]}},
            {"class": "Label", "fields": {"text": text, "fontSize": 36, "color": [1, 1, 1, 0.95], "bold": True,
                                          "alignment": "MiddleCenter", "wrap": True, "takesPointer": False}}]})
    ev = {"slideOver": True,
          "onPointerDown": [{"object": target, "component": component, "method": down}]}
    if up:
        ev["onPointerUp"] = [{"object": target, "component": component, "method": up}]
    return {"name": name, "components": [
        {"class": "UiRect", "fields": {"anchorMin": anchor, "anchorMax": anchor, "anchoredPosition": [x, y],
                                       "sizeDelta": [size, size]}},
        {"class": "Image", "fields": {"color": [0.08, 0.12, 0.2, 0.55], "sprite": "circle"}},
        {"class": "PointerEvents", "fields": ev}], "children": kids}


def flight_controls():
    """The eight flight inputs and the camera switch, for two thumbs: moving on the left, up, down and turning on the right."""
    L, R = [0, 0], [1, 0]
    s = 170
    pad = [
        flight_button("Forward", 300, 440, s, L, "MyForwardPointerDown", "MyForwardPointerUp", icon="icon_up"),
        flight_button("Back", 300, 110, s, L, "MyBackPointerDown", "MyBackPointerUp", icon="icon_down"),
        flight_button("Left", 120, 275, s, L, "MyLeftPointerDown", "MyLeftPointerUp", icon="icon_left"),
        flight_button("Right", 480, 275, s, L, "MyRightPointerDown", "MyRightPointerUp", icon="icon_right"),
        flight_button("Up", -300, 440, s, R, "MyUpPointerDown", "MyUpPointerUp", text="UP"),
        flight_button("Down", -300, 110, s, R, "MyDownPointerDown", "MyDownPointerUp", text="DOWN"),
        flight_button("Turn Left", -480, 275, s, R, "TurnLeftDown", "TurnLeftUp", text="TURN L",
                      target="Flight Controls", component="FlightPad"),
        flight_button("Turn Right", -120, 275, s, R, "TurnRightDown", "TurnRightUp", text="TURN R",
                      target="Flight Controls", component="FlightPad"),
        flight_button("Camera", -120, 640, 130, R, "SwitchCamera", None, text="CAM",
                      target="Flight Controls", component="FlightPad"),
    ]
    return {"name": "Flight Controls", "components": [
        {"class": "Canvas", "fields": {"sortOrder": 3}},
        {"class": "FlightPad", "fields": {"helicopter": "Helicopter", "pad": "Flight Controls/Pad", "cameras": "Cameras"}}],
        "children": [{"name": "Pad", "active": False, "components": [
            {"class": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0],
                                           "sizeDelta": [0, 0]}},
            {"class": "SafeArea"}], "children": pad}]}


def helipad(name, x, z, finish=False):
    kids = [mesh("Pad", [0, 0.06, 0], "Cylinder", [14, 0.12, 14], [0.35, 0.37, 0.38, 1], texture="concrete", shadows=False),
            mesh("Edge", [0, 0.05, 0], "Cylinder", [14.6, 0.1, 14.6], [0.95, 0.85, 0.2, 1], shadows=False),
            mesh("H Left", [-1.6, 0.14, 0], "Box", [0.8, 0.02, 5], [0.97, 0.97, 0.97, 1], shadows=False),
            mesh("H Right", [1.6, 0.14, 0], "Box", [0.8, 0.02, 5], [0.97, 0.97, 0.97, 1], shadows=False),
            mesh("H Bar", [0, 0.14, 0], "Box", [2.6, 0.02, 0.8], [0.97, 0.97, 0.97, 1], shadows=False)]
    for i in range(8):
        a = 2 * math.pi * i / 8
        kids.append({"name": f"Lamp {i}", "position": [round(7.6 * math.cos(a), 2), 0.3, round(7.6 * math.sin(a), 2)],
                     "components": [{"class": "MeshRenderer", "fields": {"shape": "Sphere", "size": [0.35, 0.35, 0.35],
                                     "material": {"color": [0.3, 1, 0.4, 1], "emission": [0.2, 0.9, 0.3, 1]},
                                     "castShadows": False}}]})
    o = {"name": name, "position": [x, 0, z], "children": kids}
    if finish:
        # Flying into the air over the pad ends the run: no landing needed.
        o["tag"] = "Finish"
        o["components"] = [{"class": "BoxCollider", "fields": {"size": [16, 14, 16], "center": [0, 7, 0], "isTrigger": True}}]
    return o


# Ring centres (x, height, z), in flying order, and the landing pad.
RINGS6 = [(0, 14, 45), (14, 20, 100), (46, 26, 148), (90, 30, 180), (138, 24, 196),
          (180, 18, 228), (196, 24, 282), (176, 32, 334), (132, 26, 364), (84, 18, 384)]
PAD6 = (44, 404)


def heli_level():
    rnd = random.Random(6 * 7919)
    kids = [box("Ground", [100, -0.5, 200], [900, 1, 900],
                {"color": [0.42, 0.57, 0.3, 1], "texture": "grass", "tiling": [10, 10]}, surface="grass")]
    path = [(0, 0)] + [(x, z) for x, _, z in RINGS6] + [PAD6]
    # The valley: a river on its floor, ridges either side, trees on the slopes.
    for i in range(len(path) - 1):
        a, b = path[i], path[i + 1]
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        ox, oz = beside(path, i, 0.5, 1, 18)
        kids.append({"name": f"River {i}", "position": [ox, 0.03, oz], "rotation": [0, round(heading(a, b), 3), 0],
                     "components": [{"class": "MeshRenderer", "fields": {"shape": "Box", "size": [9, 0.02, length + 9],
                                     "material": {"color": [0.33, 0.52, 0.78, 1], "texture": "water", "tiling": [2, 8]},
                                     "castShadows": False}},
                                    {"class": "waterMove", "fields": {"scrollX": 0.0, "scrollY": 0.06}}]})
        for side in (-1, 1):
            x, z = beside(path, i, 0.5, side, 95 + rnd.uniform(-10, 15))
            w, h = rnd.uniform(70, 110), rnd.uniform(45, 75)
            kids.append(mound(f"Ridge {i}{'L' if side < 0 else 'R'}", round(x, 1), round(z, 1), round(w, 1), round(h, 1),
                              round(length + 60, 1), [0.4, 0.5, 0.3, 1]))
    placed, tries = 0, 0
    while placed < 120 and tries < 6000:
        tries += 1
        x, z = rnd.uniform(-120, 320), rnd.uniform(-60, 470)
        d = min(seg_dist((x, z), path[j], path[j + 1]) for j in range(len(path) - 1))
        if d < 12 or d > 75:
            continue
        kind = rnd.choice(["Pine", "Pine", "Tree", "Rock"])
        sc = round(rnd.uniform(0.9, 1.6), 3)
        kids.append({"prefab": f"kit/{kind}", "name": f"Scatter {placed}", "position": [round(x, 2), 0, round(z, 2)],
                     "rotation": [0, round(rnd.uniform(0, 360), 1), 0], "scale": [sc, sc, sc]})
        placed += 1
    # The rings, each facing the way from the one before; the arrow's guides at the same places.
    rings, guides, route = [], [], []
    prev = (0, 0)
    for k, (x, y, z) in enumerate(RINGS6):
        rot = round(heading(prev, (x, z)), 3)
        prev = (x, z)
        rings.append({"prefab": "kit/Ring", "name": f"Checkpoint {k}", "position": [x, y, z], "rotation": [0, rot, 0],
                      "components": [{"class": "CheckpointFree"}]})
        guides.append({"name": f"Guide {k}", "position": [x, y, z], "rotation": [0, rot, 0], "components": [
            {"class": "Checkpoint"}, {"class": "BoxCollider", "fields": {"size": [10, 10, 3], "isTrigger": True}}]})
        route.append({"name": f"M{k}", "position": [x, y, z], "rotation": [0, rot, 0]})
    route.append({"name": f"M{len(RINGS6)}", "position": [PAD6[0], 5, PAD6[1]]})
    kids.append({"name": "Guides", "components": [{"class": "CheckpointController", "fields": {
        "CheckpointsList": [f"Guides/Guide {k}" for k in range(len(guides))], "Arrow": "Helicopter/Arrow"}}],
        "children": guides})
    kids.append({"name": "Checkpoints", "components": [{"class": "CheckpointManager", "fields": {
        "checkpoints": [f"Checkpoints/Checkpoint {k}" for k in range(len(rings))]}}], "children": rings})
    kids.append(helipad("Start Pad", 0, 0))
    kids.append(helipad("Parking_B", PAD6[0], PAD6[1], finish=True))
    kids.append(kit("Watchtower", "Tower", -14, 6))
    kids.append(kit("FlagPole", "Flag", 12, -8))
    kids.append({"prefab": "vehicles/Helicopter", "name": "Helicopter", "position": [0, 0, 0], "rotation": [0, 0, 0]})
    kids.append({"name": "Flight Route", "children": route})
    kids.append({"name": "Autopilot", "components": [{"class": "HeliAutopilot", "fields": {
        "route": "Flight Route", "helicopter": "Helicopter"}}]})
    kids.append({"name": "Main Camera", "position": [0, 4.6, -19], "components": [
        {"class": "Camera", "fields": {"fieldOfView": 60}},
        {"class": "FollowTargetCamera", "fields": {"Target": "Helicopter/Camera Point"}}]})
    kids.append({"name": "Cameras", "components": [{"class": "HelicameraController", "fields": {
        "cam1": "Main Camera", "camcockpit2": "Helicopter/Cockpit Camera"}}]})
    kids.append(flight_controls())
    return {"name": "Free 6", "children": kids}


def write(path, obj):
    with open(path, "w") as f:
        json.dump(obj, f, indent=1)
        f.write("\n")
    print(path)


def main():
    for n, layout in LEVELS.items():
        write(f"assets/prefabs/levels/Free{n}.json", level(n, layout))
    write("assets/prefabs/kit/Ring.json", ring_prefab())
    write("assets/prefabs/vehicles/Helicopter.json", helicopter_prefab())
    write("assets/prefabs/levels/Free6.json", heli_level())
    return 0


if __name__ == "__main__":
    sys.exit(main())
