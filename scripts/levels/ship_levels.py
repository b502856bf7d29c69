#!/usr/bin/env python3
"""Writes the ship and the two Career levels played with it.

    scripts/levels/ship_levels.py

writes kit/ShipHull.json (the look and the decks of the ship),
vehicles/Ship.json (that hull afloat, driven by the boat controller),
props/DeckCargo.json (the vehicles it carries), and the level prefabs
Career10.json (the harbour: the army truck drives up the ramp and parks on
the moored ship's deck) and Career11.json (open water: the ship, loaded,
sails a buoyed channel between breakwaters to the far harbour). What the
level manager points at stays in GamePlay.json. Run from the repository
root; the output is checked in.
"""
import json
import math
import random

CONCRETE = {"color": [0.62, 0.62, 0.6, 1], "texture": "concrete", "tiling": [8, 8]}
ASPHALT = {"color": [0.5, 0.5, 0.53, 1], "texture": "asphalt", "tiling": [10, 10]}
GRASS = {"color": [0.42, 0.58, 0.32, 1], "texture": "grass", "tiling": [20, 20]}
SAND = {"color": [0.86, 0.78, 0.56, 1], "texture": "sand", "tiling": [30, 4]}
ROCK = {"color": [0.52, 0.5, 0.47, 1], "texture": "concrete", "tiling": [12, 1]}
HULL = {"color": [0.3, 0.36, 0.34, 1], "texture": "camouflage", "tiling": [3, 1]}
DECK = {"color": [0.46, 0.47, 0.45, 1], "texture": "concrete", "tiling": [2, 4]}
WHITE = {"color": [0.9, 0.9, 0.88, 1]}
RED = {"color": [0.7, 0.15, 0.12, 1]}
GLASS = {"color": [0.12, 0.18, 0.25, 1], "emission": [0.05, 0.1, 0.15, 1]}
STRIPES = {"color": [0.95, 0.8, 0.15, 1], "texture": "stripes", "tiling": [1, 1]}

# The ship, in its own axes: bow to +Z, the waterline at y = 1 (the boat
# controller's buoyancy points sit at y = 0, `floatDepth` under it).
HULL_LENGTH, HULL_WIDTH = 22, 8
DECK_TOP = 2.5          # the vehicle deck's surface
STERN_Z = -12           # the stern, where the ramp is
DECK_END_Z = 4          # the vehicle deck runs from the stern to here


def r3(v):
    return [round(x, 3) for x in v]


def mesh(shape, size, material, shadows=True):
    return {"class": "MeshRenderer", "fields": {"shape": shape, "size": r3(size), "material": material,
                                                 "castShadows": shadows}}


def part(name, pos, shape, size, material, collider=False, rot=None, shadows=True, extra=None):
    comps = [mesh(shape, size, material, shadows)]
    if collider:
        comps.insert(0, {"class": "BoxCollider", "fields": {"size": r3(size)}})
    o = {"name": name, "position": r3(pos), "components": comps + (extra or [])}
    if rot:
        o["rotation"] = r3(rot)
    return o


def solid(name, pos, size, material, rot=0, surface=None, shadows=False):
    f = {"size": r3(size)}
    if surface is not None:
        f["surface"] = surface
    return {"name": name, "position": r3(pos), "rotation": [0, round(rot, 3), 0],
            "components": [{"class": "BoxCollider", "fields": f}, mesh("Box", size, material, shadows)]}


def ship_hull():
    """Hull, vehicle deck with bulwarks, the bridge house forward, funnel and mast."""
    mid_z = STERN_Z + HULL_LENGTH / 2
    kids = [
        # One collider for the hull: its top is the deck vehicles drive on.
        {"name": "Hull", "position": [0, (DECK_TOP - 1.0) / 2, mid_z],
         "components": [{"class": "BoxCollider", "fields": {"size": [HULL_WIDTH, DECK_TOP + 1.0, HULL_LENGTH]}},
                        mesh("Box", [HULL_WIDTH, DECK_TOP + 1.0 - 0.02, HULL_LENGTH], HULL)]},
        part("Boot Topping", [0, 1.05, mid_z], "Box", [HULL_WIDTH + 0.04, 0.35, HULL_LENGTH + 0.04], RED, shadows=False),
        part("Sheer Line", [0, DECK_TOP - 0.12, mid_z], "Box", [HULL_WIDTH + 0.05, 0.14, HULL_LENGTH + 0.05], WHITE,
             shadows=False),
        # The bow: a square turned half a right angle, its back half inside the hull.
        part("Bow", [0, (DECK_TOP - 1.0) / 2, STERN_Z + HULL_LENGTH], "Box",
             [HULL_WIDTH / math.sqrt(2), DECK_TOP + 1.0 - 0.02, HULL_WIDTH / math.sqrt(2)], HULL, collider=True,
             rot=[0, 45, 0]),
        part("Bow Boot Topping", [0, 1.05, STERN_Z + HULL_LENGTH], "Box",
             [HULL_WIDTH / math.sqrt(2) + 0.04, 0.35, HULL_WIDTH / math.sqrt(2) + 0.04], RED, rot=[0, 45, 0],
             shadows=False),
        part("Vehicle Deck", [0, DECK_TOP + 0.01, (STERN_Z + DECK_END_Z) / 2], "Box",
             [HULL_WIDTH - 0.7, 0.02, DECK_END_Z - STERN_Z], DECK, shadows=False),
        part("Bulwark L", [-HULL_WIDTH / 2 + 0.15, DECK_TOP + 0.45, mid_z], "Box", [0.3, 0.9, HULL_LENGTH], HULL,
             collider=True),
        part("Bulwark R", [HULL_WIDTH / 2 - 0.15, DECK_TOP + 0.45, mid_z], "Box", [0.3, 0.9, HULL_LENGTH], HULL,
             collider=True),
        part("Rail L", [-HULL_WIDTH / 2 + 0.15, DECK_TOP + 1.0, mid_z], "Box", [0.34, 0.1, HULL_LENGTH], STRIPES,
             shadows=False),
        part("Rail R", [HULL_WIDTH / 2 - 0.15, DECK_TOP + 1.0, mid_z], "Box", [0.34, 0.1, HULL_LENGTH], STRIPES,
             shadows=False),
        # Bridge house: two storeys, the upper one with its wheelhouse windows all round.
        part("Deckhouse", [0, DECK_TOP + 1.5, 7.0], "Box", [6.4, 3.0, 5.6], WHITE, collider=True),
        part("Wheelhouse", [0, DECK_TOP + 3.9, 7.4], "Box", [5.2, 1.8, 3.8], WHITE, collider=True),
        part("Windows", [0, DECK_TOP + 4.1, 7.4], "Box", [5.26, 0.7, 3.86], GLASS, shadows=False),
        part("Bridge Wings", [0, DECK_TOP + 3.05, 8.6], "Box", [7.6, 0.15, 1.2], WHITE),
        part("Funnel", [0, DECK_TOP + 5.4, 5.4], "Cylinder", [1.3, 2.6, 1.6], {"color": [0.2, 0.22, 0.2, 1]}),
        part("Funnel Band", [0, DECK_TOP + 6.0, 5.4], "Cylinder", [1.34, 0.45, 1.64], RED, shadows=False),
        part("Mast", [0, DECK_TOP + 6.6, 8.4], "Cylinder", [0.2, 3.6, 0.2], {"color": [0.85, 0.85, 0.82, 1]}),
        part("Yard", [0, DECK_TOP + 7.6, 8.4], "Box", [2.4, 0.12, 0.12], {"color": [0.85, 0.85, 0.82, 1]}),
        part("Mast Light", [0, DECK_TOP + 8.5, 8.4], "Sphere", [0.3, 0.3, 0.3],
             {"color": [1, 1, 0.9, 1], "emission": [1, 1, 0.8, 1]}, shadows=False),
        part("Port Light", [-3.85, DECK_TOP + 3.3, 9.1], "Box", [0.15, 0.3, 0.3],
             {"color": [1, 0.1, 0.1, 1], "emission": [0.9, 0.05, 0.05, 1]}, shadows=False),
        part("Starboard Light", [3.85, DECK_TOP + 3.3, 9.1], "Box", [0.15, 0.3, 0.3],
             {"color": [0.1, 1, 0.2, 1], "emission": [0.05, 0.8, 0.1, 1]}, shadows=False),
        part("Stern Post L", [-2.9, DECK_TOP + 1.2, STERN_Z + 0.3], "Box", [0.4, 2.4, 0.4], STRIPES),
        part("Stern Post R", [2.9, DECK_TOP + 1.2, STERN_Z + 0.3], "Box", [0.4, 2.4, 0.4], STRIPES),
    ]
    for i, z in enumerate([STERN_Z + 1.2, DECK_END_Z - 1.0]):
        for side in (-1, 1):
            kids.append(part(f"Bollard {i}{'LR'[side > 0]}", [side * 3.2, DECK_TOP + 0.3, z], "Cylinder",
                             [0.35, 0.6, 0.35], {"color": [0.15, 0.15, 0.15, 1]}))
    return {"name": "Ship Hull", "children": kids}


def ship():
    """The hull afloat: a rigid body with the boat controller; the stern ramp raised for sea."""
    return {"name": "Ship", "tag": "Player", "components": [
        {"class": "RigidBody", "fields": {"mass": 20000, "angularDrag": 0.5}},
        {"class": "BoatController", "fields": {"hullLength": HULL_LENGTH + 3, "hullWidth": HULL_WIDTH,
                                               "floatDepth": 1.0, "waterHeight": 0}}],
        "children": [{"prefab": "kit/ShipHull", "name": "Hull"},
                     part("Stern Ramp", [0, DECK_TOP + 0.8, STERN_Z - 0.1], "Box", [5.2, 1.6, 0.25], STRIPES)]}


def vehicle_look(name, pos, length, width, height, body_color, cab=True):
    """A parked vehicle drawn from boxes: no physics of its own, it rides on what carries it."""
    x, y, z = pos
    paint = {"color": body_color}
    bed = length - (1.8 if cab else 0)
    kids = [part("Body", [0, 0.9 + height / 2, -0.9 if cab else 0], "Box", [width, height, bed], paint)]
    if cab:
        # The canvas over the bed, arched like the real truck's.
        canvas = {"color": [round(c * 1.25, 3) for c in body_color[:3]] + [1]}
        kids.append(part("Canvas", [0, 0.9 + height, -0.9], "Cylinder", [width, bed, width * 0.8], canvas,
                         rot=[90, 0, 0]))
        kids.append(part("Cab", [0, 1.5, length / 2 - 0.9], "Box", [width, 1.6, 1.8], paint))
        kids.append(part("Windscreen", [0, 1.9, length / 2 + 0.01], "Box", [width - 0.3, 0.6, 0.02], GLASS,
                         shadows=False))
    for i, wz in enumerate([-length / 2 + 1.0, length / 2 - 1.0]):
        for side in (-1, 1):
            kids.append(part(f"Wheel {i}{'LR'[side > 0]}", [side * (width / 2 - 0.1), 0.5, wz], "Cylinder",
                             [1.0, 0.4, 1.0], {"color": [0.08, 0.08, 0.08, 1]}, rot=[0, 0, 90]))
    return {"name": name, "position": r3([x, y, z]), "children": kids}


def deck_cargo():
    """What the ship carries across: the army truck and a jeep, lashed on the vehicle deck."""
    olive = [0.42, 0.48, 0.3, 1]
    sand = [0.62, 0.56, 0.4, 1]
    return {"name": "Deck Cargo", "children": [
        vehicle_look("Truck", [-1.6, 0, -7.0], 7.0, 2.4, 1.9, olive),
        vehicle_look("Jeep", [1.7, 0, -1.5], 4.2, 1.9, 0.9, sand),
        part("Lashing 0", [-1.6, 0.05, -7.0], "Box", [2.9, 0.06, 0.12], STRIPES, shadows=False),
        part("Lashing 1", [1.7, 0.05, -1.5], "Box", [2.4, 0.06, 0.12], STRIPES, shadows=False),
    ]}


def sea(name, centre, size, tiling):
    """Water that moves: the texture drifts with `waterMove`."""
    return {"name": name, "position": r3(centre), "components": [
        mesh("Box", size, {"color": [0.16, 0.36, 0.52, 1], "texture": "water", "tiling": tiling}, shadows=False),
        {"class": "waterMove", "fields": {"scrollX": 0.012, "scrollY": 0.02}}]}


def container(name, x, z, rot=0, color=(0.7, 0.25, 0.15), stack=1, y0=0):
    kids = []
    for k in range(stack):
        c = [round(color[0] * (1 - 0.12 * k), 3), round(color[1] * (1 + 0.2 * k), 3), round(color[2] * (1 + 0.3 * k), 3), 1]
        kids.append(part(f"Box {k}", [0, y0 + 1.3 + 2.6 * k, 0], "Box", [2.5, 2.6, 6.1],
                         {"color": c, "texture": "stripes", "tiling": [0.2, 2]}, collider=True))
    return {"name": name, "position": r3([x, 0, z]), "rotation": [0, rot, 0], "children": kids}


def crane(name, x, z, rot=0):
    y = {"color": [0.92, 0.7, 0.12, 1]}
    return {"name": name, "position": [x, 0, z], "rotation": [0, rot, 0], "children": [
        part("Leg A", [-3, 9, -3], "Box", [0.9, 18, 0.9], y, collider=True),
        part("Leg B", [3, 9, -3], "Box", [0.9, 18, 0.9], y, collider=True),
        part("Leg C", [-3, 9, 3], "Box", [0.9, 18, 0.9], y, collider=True),
        part("Leg D", [3, 9, 3], "Box", [0.9, 18, 0.9], y, collider=True),
        part("Boom", [0, 18.5, 8], "Box", [1.2, 1.2, 30], y),
        part("Cabin", [0, 16.6, 3], "Box", [2.4, 2.0, 2.4], WHITE),
        part("Cable", [0, 13, 17], "Box", [0.08, 11, 0.08], {"color": [0.1, 0.1, 0.1, 1]}, shadows=False),
    ]}


def bollard(name, x, z):
    return part(name, [x, 0.35, z], "Cylinder", [0.5, 0.7, 0.5], {"color": [0.12, 0.12, 0.12, 1]}, collider=True)


def lamp(name, x, z, rot=0):
    return {"prefab": "kit/StreetLight", "name": name, "position": [x, 0, z], "rotation": [0, rot, 0]}


def route(points):
    return {"name": "Route", "children": [{"name": f"M{i}", "position": r3(p)} for i, p in enumerate(points)]}


def scatter(rnd, kinds, count, area, keep_out, prefix="Scatter"):
    out = []
    tries = 0
    while len(out) < count and tries < 4000:
        tries += 1
        x, z = rnd.uniform(area[0], area[1]), rnd.uniform(area[2], area[3])
        if any(keep(x, z) for keep in keep_out):
            continue
        s = round(rnd.uniform(0.8, 1.4), 2)
        out.append({"prefab": f"kit/{rnd.choice(kinds)}", "name": f"{prefix} {len(out)}",
                    "position": [round(x, 2), 0, round(z, 2)], "rotation": [0, round(rnd.uniform(0, 360), 1), 0],
                    "scale": [s, s, s]})
    return out


# ---------------------------------------------------------------- level 10

QUAY_EDGE = 40.0       # the quay ends here; water beyond
WATER_TOP = -0.5       # the harbour's water surface
MOORED_Y = 1.0 - DECK_TOP  # hull placed so its deck is 1 m above the quay
SHIP_Z = QUAY_EDGE + 8 - STERN_Z  # stern 8 m off the quay, bridged by the ramp


def career10():
    rnd = random.Random(1010)
    kids = []
    kids.append({**solid("Quay", [0, -0.5, -30], [100, 1, 140], CONCRETE, surface=""),
                 "children": [{"name": "World Edge", "position": [0, 0.5, 20],
                               "components": [{"class": "WorldBounds", "fields": {"size": [90, 200]}}]}]})
    kids.append(part("Quay Edge", [0, -0.3, QUAY_EDGE - 0.3], "Box", [100, 0.6, 0.6],
                     {"color": [0.45, 0.45, 0.43, 1]}, shadows=False))
    # Kerbs along the quay's edge, open only where the ramp lands.
    for side in (-1, 1):
        kids.append(part(f"Kerb {'LR'[side > 0]}", [side * 27, 0.15, QUAY_EDGE - 0.6], "Box", [46, 0.3, 0.5], STRIPES,
                         collider=True, shadows=False))
    kids.append(sea("Harbour", [0, WATER_TOP - 0.5, 160], [400, 1, 300], [40, 30]))
    # Under the surface: whatever falls in fails the level.
    kids.append({"name": "Harbour Water", "position": [0, WATER_TOP - 1.0, 120],
                 "components": [{"class": "BoxCollider", "fields": {"size": [100, 1, 160], "surface": "water"}},
                                {"class": "levelFailedTrigger"}]})
    # The lane through the yard: a slalom between container stacks.
    lane = [(0, -74), (0, -52), (16, -38), (16, -20), (0, -8), (0, 4), (-11, 16), (-11, 24), (0, 33), (0, QUAY_EDGE)]
    for i in range(len(lane) - 1):
        a, b = lane[i], lane[i + 1]
        ln = math.hypot(b[0] - a[0], b[1] - a[1])
        rot = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
        kids.append(solid(f"Lane {i}", [(a[0] + b[0]) / 2, 0.02, (a[1] + b[1]) / 2], [7, 0.04, ln + 2], ASPHALT,
                          rot=rot))
        if 0 < i:
            kids.append({"name": f"Lane Bend {i}", "position": [a[0], 0.02, a[1]], "components": [
                {"class": "CylinderCollider", "fields": {"radius": 3.5, "height": 0.04}},
                mesh("Cylinder", [7, 0.038, 7], ASPHALT, shadows=False)]})
    palette = [(0.7, 0.25, 0.15), (0.15, 0.35, 0.6), (0.2, 0.5, 0.3), (0.75, 0.6, 0.15)]
    stacks = [(7, -2, 0, 2), (-7, -6, 0, 1), (-11, 3, 0, 3), (8, 14, 0, 2), (-20, 22, 0, 2),
              (-8, 34, 90, 1), (9, 30, 0, 3), (-22, 6, 90, 2), (22, 2, 90, 2), (24, 26, 0, 3), (-26, 32, 90, 1),
              (-7, -44, 0, 2), (9, -56, 0, 1), (25, -32, 0, 2), (-6, -24, 90, 1), (24, -12, 90, 2),
              (-20, -40, 0, 3), (-22, -60, 90, 1)]
    # Two rows end to end across the yard, each up to the lane where it swings
    # aside: the slalom is the only way to the ramp, not a dash up the middle.
    stacks += [(round(x, 2), -29, 90, 2) for x in (9.0 - 6.2 * k for k in range(10))]
    stacks += [(round(x, 2), 20, 90, 2) for x in (-4.0 + 6.2 * k for k in range(9))]
    for i, (x, z, rot, h) in enumerate(stacks):
        kids.append(container(f"Container {i}", x, z, rot, palette[i % len(palette)], h))
    kids.append(crane("Crane", -22, 36, 0))
    for i, x in enumerate([-30, -18, -8, 8, 18, 30]):
        kids.append(bollard(f"Bollard {i}", x, QUAY_EDGE - 1.4))
    for i, (x, z) in enumerate([(-5, -64), (21, -30), (-5, -4), (5, 10), (-5, 28), (5, 38)]):
        kids.append(lamp(f"Lamp {i}", x, z, 180 if x > 0 else 0))
    # Hurdles stay well back from the water: anything that falls in fails the level.
    kids.append({"prefab": "kit/Cone", "name": "Cone 0", "position": [2.8, 0.41, 0]})
    kids.append({"prefab": "kit/Cone", "name": "Cone 2", "position": [13.2, 0.41, -28]})
    kids.append({"prefab": "kit/Barrel", "name": "Barrel 1", "position": [-2.6, 0.62, -60]})
    kids.append({"prefab": "kit/Cone", "name": "Cone 1", "position": [-13.8, 0.41, 27]})
    kids.append({"prefab": "kit/Barrel", "name": "Barrel 0", "position": [-14.5, 0.62, 20]})
    # The ramp from the quay up to the ship's stern.
    rise = MOORED_Y + DECK_TOP
    length = SHIP_Z + STERN_Z - QUAY_EDGE + 0.6
    angle = math.degrees(math.atan2(rise, length))
    kids.append({"name": "Ramp", "position": [0, 0, QUAY_EDGE - 0.3], "components": [
        {"class": "MeshCollider", "fields": {"generator": "ramp", "width": 4.2, "length": round(length, 3),
                                             "angle": round(angle, 3)}}],
        "children": [part("Look", [0, rise / 2, length / 2], "Wedge", [4.2, rise, length], STRIPES),
                     part("Side L", [-2.2, rise / 2 + 0.1, length / 2], "Box", [0.15, 0.3, length],
                          {"color": [0.2, 0.2, 0.2, 1]}, rot=[angle, 0, 0], shadows=False),
                     part("Side R", [2.2, rise / 2 + 0.1, length / 2], "Box", [0.15, 0.3, length],
                          {"color": [0.2, 0.2, 0.2, 1]}, rot=[angle, 0, 0], shadows=False)]})
    kids.append({"prefab": "kit/ShipHull", "name": "Moored Ship", "position": [0, MOORED_Y, SHIP_Z]})
    for i, (sx, qx) in enumerate([(-3.6, -8), (3.6, 8)]):
        z0 = SHIP_Z + STERN_Z + 1.2
        dx, dz = qx - sx, (QUAY_EDGE - 1.4) - z0
        ln = math.hypot(dx, dz)
        kids.append(part(f"Mooring Line {i}", [(sx + qx) / 2, 0.7, (z0 + QUAY_EDGE - 1.4) / 2], "Box", [0.08, 0.08, ln],
                         {"color": [0.8, 0.75, 0.6, 1]}, rot=[0, math.degrees(math.atan2(dx, dz)), 0], shadows=False))
    deck_y = MOORED_Y + DECK_TOP
    bay_z = SHIP_Z + STERN_Z + 6.5
    kids.append({"prefab": "kit/ParkingBay", "name": "Deck Bay", "position": [0, round(deck_y, 3), bay_z]})
    # Across the water: the far side of the harbour, so the view has a horizon.
    kids.append(solid("Far Quay", [0, -0.5, 250], [400, 1.6, 40], CONCRETE, surface=""))
    kids += scatter(rnd, ["Building"], 10, (-150, 150, 240, 265), [lambda x, z: abs(x) < 8], "Far Building")
    for k in kids[-10:]:
        k["scale"] = [round(rnd.uniform(8, 16), 1), round(rnd.uniform(6, 22), 1), round(rnd.uniform(8, 14), 1)]
    kids += scatter(rnd, ["Tree", "Pine"], 18, (-48, 48, -150, -102), [], "Tree")
    kids.append(route([(0, 0, -70), (0, 0, -52), (16, 0, -38), (16, 0, -20), (0, 0, -8), (0, 0, 4), (-11, 0, 16), (-11, 0, 24), (0, 0, 33), (0, 0, QUAY_EDGE - 2),
                       (0, round(deck_y, 3), bay_z + 1.0)]))
    kids.append({"name": "Autopilot", "components": [{"class": "Autopilot", "fields": {
        "route": "Route", "cruiseKmh": 20, "cornerKmh": 8, "stopRadius": 2}}]})
    kids.append({"name": "Main Camera", "position": [0, 6, -80], "components": [
        {"class": "Camera", "fields": {"fieldOfView": 58, "depth": 0}},
        {"class": "ChaseCamera", "fields": {"followDistance": 11, "height": 4.8}}]})
    return {"name": "Career 10", "children": kids}


# ---------------------------------------------------------------- level 11

# The channel's centre line, from the home harbour's mouth to the far one.
CHANNEL = [(0, 0), (0, 70), (45, 140), (45, 215), (0, 285), (0, 345)]
CHANNEL_HALF = 22      # breakwaters this far either side of the centre line
FAR_QUAY = 372.0


def offset_line(pts, d):
    """The line d metres to the right of pts (mitred at the joints)."""
    out = []
    for i, p in enumerate(pts):
        dirs = []
        if i > 0:
            dirs.append((p[0] - pts[i - 1][0], p[1] - pts[i - 1][1]))
        if i < len(pts) - 1:
            dirs.append((pts[i + 1][0] - p[0], pts[i + 1][1] - p[1]))
        nx = nz = 0
        for dx, dz in dirs:
            ln = math.hypot(dx, dz)
            nx += dz / ln
            nz += -dx / ln
        ln = math.hypot(nx, nz)
        nx, nz = nx / ln, nz / ln
        # mitre: stretch so the offset legs stay parallel to the centre legs
        if len(dirs) == 2:
            dx, dz = dirs[0]
            c = (nx * dz - nz * dx) / math.hypot(dx, dz)
            nx, nz = nx / c, nz / c
        out.append((p[0] + nx * d, p[1] + nz * d))
    return out


def career11():
    rnd = random.Random(1111)
    kids = []
    kids.append(sea("Open Water", [0, -0.52, 200], [900, 1, 1000], [90, 100]))
    kids.append({"name": "World Edge", "position": [0, 0, 170],
                 "components": [{"class": "WorldBounds", "fields": {"size": [260, 520], "wallHeight": 10}}]})
    # Home harbour behind the ship: quay, sheds, the crane that loaded her.
    kids.append(solid("Home Quay", [0, -0.2, -40], [260, 1.6, 52], CONCRETE, surface=""))
    kids.append(part("Home Quay Edge", [0, 0.35, -14.3], "Box", [260, 0.5, 0.6], STRIPES, shadows=False))
    kids.append(crane("Crane", -16, -24, 0))
    for i, (x, z, rot, h) in enumerate([(12, -24, 0, 2), (18, -24, 0, 3), (-30, -30, 90, 2), (30, -36, 90, 1),
                                        (-40, -22, 0, 3)]):
        kids.append(container(f"Container {i}", x, z, rot, [(0.7, 0.25, 0.15), (0.15, 0.35, 0.6),
                                                            (0.2, 0.5, 0.3)][i % 3], h, y0=0.6))
    for k in kids[-5:]:
        k["position"][1] = 0
    # Breakwaters either side of the channel, with a red and a green buoy
    # pair at each turn and between, lit on top.
    for side, name in ((-1, "Port"), (1, "Starboard")):
        line = offset_line(CHANNEL, side * CHANNEL_HALF)
        for i in range(len(line) - 1):
            a, b = line[i], line[i + 1]
            ln = math.hypot(b[0] - a[0], b[1] - a[1])
            rot = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
            kids.append(solid(f"Breakwater {name} {i}", [(a[0] + b[0]) / 2, 0.4, (a[1] + b[1]) / 2],
                              [5, 3.0, ln + 5], ROCK, rot=rot, shadows=True))
    buoys = 0
    for i in range(len(CHANNEL) - 1):
        a, b = CHANNEL[i], CHANNEL[i + 1]
        for t in (0.25, 0.75):
            p = (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
            dx, dz = b[0] - a[0], b[1] - a[1]
            ln = math.hypot(dx, dz)
            nx, nz = dz / ln, -dx / ln  # to the right
            for side, col, glow in ((-1, [0.85, 0.1, 0.08, 1], [0.9, 0.1, 0.05, 1]),
                                    (1, [0.1, 0.6, 0.2, 1], [0.1, 0.9, 0.2, 1])):
                x, z = p[0] + nx * side * 14, p[1] + nz * side * 14
                kids.append({"name": f"Buoy {buoys}", "position": r3([x, 0, z]), "components": [
                    {"class": "CylinderCollider", "fields": {"radius": 0.8, "height": 3}}],
                    "children": [
                        part("Float", [0, 0.3, 0], "Cylinder", [1.6, 1.2, 1.6], {"color": col}),
                        part("Band", [0, 0.75, 0], "Cylinder", [1.64, 0.25, 1.64], WHITE, shadows=False),
                        part("Top", [0, 1.5, 0], "Cylinder", [0.5, 1.4, 0.5], {"color": col}),
                        part("Lamp", [0, 2.35, 0], "Sphere", [0.45, 0.45, 0.45],
                             {"color": glow, "emission": glow}, shadows=False)]})
                buoys += 1
    # Rocks and islands outside the breakwaters.
    for i in range(9):
        side = -1 if i % 2 else 1
        z = rnd.uniform(20, 330)
        cx = 45 if 120 < z < 235 else 0
        x = cx + side * rnd.uniform(45, 110)
        w = rnd.uniform(14, 40)
        kids.append(part(f"Island {i}", [round(x, 1), -1.2, round(z, 1)], "Sphere", [w, rnd.uniform(6, 12), w * 0.8],
                         {"color": [0.45, 0.55, 0.3, 1], "texture": "grass", "tiling": [4, 4]}, shadows=False))
        kids.append(part(f"Island Beach {i}", [round(x, 1), -0.9, round(z, 1)], "Sphere", [w * 1.15, 2.4, w * 0.95],
                         SAND, shadows=False))
    # The far shore: a beach either side of the harbour and the quay the ship berths at.
    kids.append(solid("Far Beach", [0, -0.4, FAR_QUAY + 10], [900, 1.2, 20], SAND, surface="sand"))
    kids.append(solid("Far Land", [0, -0.1, FAR_QUAY + 120], [900, 1.6, 200], GRASS, surface="grass"))
    kids.append(solid("Far Quay", [0, 0.1, FAR_QUAY + 6], [60, 1.2, 14], CONCRETE, surface=""))
    kids.append(part("Far Quay Edge", [0, 0.75, FAR_QUAY - 0.7], "Box", [60, 0.5, 0.6], STRIPES, shadows=False))
    kids.append({"name": "Lighthouse", "position": [-34, 0, FAR_QUAY - 6], "children": [
        part("Tower", [0, 8, 0], "Cylinder", [3, 16, 3], WHITE, collider=True),
        part("Band 0", [0, 5, 0], "Cylinder", [3.06, 2, 3.06], RED, shadows=False),
        part("Band 1", [0, 11, 0], "Cylinder", [3.06, 2, 3.06], RED, shadows=False),
        part("Lantern", [0, 17, 0], "Cylinder", [2.2, 2, 2.2], {"color": [1, 0.95, 0.6, 1], "emission": [1, 0.9, 0.5, 1]},
             shadows=False),
        part("Cap", [0, 18.4, 0], "Sphere", [2.6, 1.4, 2.6], RED)]})
    for i, x in enumerate([-22, 22]):
        kids.append(crane(f"Far Crane {i}", x, FAR_QUAY + 16, 180))
    for i in range(14):
        x = rnd.choice([-1, 1]) * rnd.uniform(40, 260)
        kids.append({"prefab": "kit/Building", "name": f"Far Building {i}",
                     "position": [round(x, 1), 0.7, round(rnd.uniform(FAR_QUAY + 30, FAR_QUAY + 90), 1)],
                     "scale": [round(rnd.uniform(10, 20), 1), round(rnd.uniform(6, 24), 1), round(rnd.uniform(8, 14), 1)]})
    kids += scatter(rnd, ["Pine", "Tree"], 30, (-250, 250, FAR_QUAY + 25, FAR_QUAY + 110),
                    [lambda x, z: abs(x) < 35], "Far Tree")
    for k in kids[-30:]:
        k["position"][1] = 0.7
    # The berth: arriving in it completes the level.
    kids.append({"name": "Berth", "tag": "Finish", "position": [0, 0, FAR_QUAY - 18], "components": [
        {"class": "BoxCollider", "fields": {"size": [26, 8, 14], "isTrigger": True, "center": [0, 2, 0]}}],
        "children": [
            part("Post L", [-13, 3, 0], "Box", [0.8, 6, 0.8], STRIPES),
            part("Post R", [13, 3, 0], "Box", [0.8, 6, 0.8], STRIPES),
            part("Banner", [0, 6.4, 0], "Box", [27, 1.2, 0.3], {"color": [0.95, 0.95, 0.95, 1], "texture": "checker",
                                                                "tiling": [12, 1]})]})
    kids.append(route([(0, 0, 40)] + [(x, 0, z) for x, z in CHANNEL[1:-1]] + [(0, 0, FAR_QUAY - 14)]))
    kids.append({"name": "Autopilot", "components": [{"class": "Autopilot", "fields": {
        "route": "Route", "cruiseKmh": 28, "cornerKmh": 12, "stopRadius": 6}}]})
    kids.append({"name": "Main Camera", "position": [0, 14, -30], "components": [
        {"class": "Camera", "fields": {"fieldOfView": 58, "depth": 0, "farClip": 900}},
        {"class": "ChaseCamera", "fields": {"followDistance": 30, "height": 12}}]})
    return {"name": "Career 11", "children": kids}


def write(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")
    print(path)


def main():
    write("assets/prefabs/kit/ShipHull.json", ship_hull())
    write("assets/prefabs/vehicles/Ship.json", ship())
    write("assets/prefabs/props/DeckCargo.json", deck_cargo())
    write("assets/prefabs/levels/Career10.json", career10())
    write("assets/prefabs/levels/Career11.json", career11())


if __name__ == "__main__":
    main()
