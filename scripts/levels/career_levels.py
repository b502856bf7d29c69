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



# ---- pieces ---------------------------------------------------------------------------

MAT_SAND = {"color": [0.86, 0.78, 0.58, 1], "texture": "sand", "tiling": [30, 60]}
MAT_CONCRETE = {"color": [0.66, 0.66, 0.64, 1], "texture": "concrete", "tiling": [6, 6]}
MAT_WATER = {"color": [0.25, 0.47, 0.7, 1], "texture": "water", "tiling": [40, 80]}
MAT_FENCE = {"color": [0.45, 0.5, 0.45, 1], "texture": "stripes", "tiling": [4, 1]}


def heading(a, b):
    return math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))


def look(cam, target):
    """Euler degrees [pitch, yaw, 0] of a camera at `cam` looking at `target` (x, y, z)."""
    dx, dy, dz = target[0] - cam[0], target[1] - cam[1], target[2] - cam[2]
    return [round(math.degrees(math.atan2(-dy, math.hypot(dx, dz))), 2), round(math.degrees(math.atan2(dx, dz)), 2), 0]


def seg_dist(p, a, b):
    dx, dz = b[0] - a[0], b[1] - a[1]
    t = max(0, min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dz) / (dx * dx + dz * dz)))
    return math.hypot(p[0] - (a[0] + t * dx), p[1] - (a[1] + t * dz))


def route_dist(p, pts):
    return min(seg_dist(p, pts[j], pts[j + 1]) for j in range(len(pts) - 1))


def wall(name, a, b, height=0.9, thick=0.5, material=MAT_BARRIER):
    """A straight barrier from a to b (x, z) on the ground."""
    length = math.hypot(b[0] - a[0], b[1] - a[1])
    return box(name, [(a[0] + b[0]) / 2, height / 2, (a[1] + b[1]) / 2], [thick, height, round(length + thick * 0.5, 3)],
               material, rot=heading(a, b))


def offset_line(pts, off):
    """The polyline `off` metres to the right of pts (mitred at the joints)."""
    out = []
    for i, p in enumerate(pts):
        normals = []
        segs = []
        if i > 0:
            segs.append((pts[i - 1], p))
        if i + 1 < len(pts):
            segs.append((p, pts[i + 1]))
        for a, b in segs:
            dx, dz = b[0] - a[0], b[1] - a[1]
            l = math.hypot(dx, dz)
            normals.append((dz / l, -dx / l))
        nx = sum(n[0] for n in normals) / len(normals)
        nz = sum(n[1] for n in normals) / len(normals)
        nl = math.hypot(nx, nz)
        nx, nz = nx / nl, nz / nl
        cos = nx * normals[0][0] + nz * normals[0][1]
        k = off / max(cos, 0.3)
        out.append((p[0] + nx * k, p[1] + nz * k))
    return out


def road(prefix, pts, width=10, barriers=True, start_cap=True, end_cap=True, skip=(), material=MAT_ROAD, line=True):
    """Asphalt legs with a disc at each bend, a lane line, and crash barriers on both edges.

    `skip` lists (side, leg) pairs with no barrier: side -1 left, +1 right."""
    out = []
    for i in range(len(pts) - 1):
        a, b = pts[i], pts[i + 1]
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        leg = box(f"{prefix} {i}", [(a[0] + b[0]) / 2, 0.02, (a[1] + b[1]) / 2], [width, 0.04, round(length, 3)],
                  material, rot=heading(a, b))
        if line and length > 12:
            leg["children"] = [{"name": "Line", "position": [0, 0.025, 0], "components": [{"class": "MeshRenderer", "fields": {
                "shape": "Box", "size": [0.22, 0.01, round(length - 8, 3)], "material": MAT_LINE, "castShadows": False}}]}]
        out.append(leg)
        if 0 < i:
            out.append({"name": f"{prefix} Bend {i}", "position": [a[0], 0.02, a[1]], "components": [
                {"class": "CylinderCollider", "fields": {"radius": width / 2, "height": 0.04}},
                {"class": "MeshRenderer", "fields": {"shape": "Cylinder", "size": [width, 0.038, width],
                                                     "material": material, "castShadows": False}}]})
    if barriers:
        for side, tag in ((-1, "L"), (1, "R")):
            line_pts = offset_line(pts, side * (width / 2 + 0.4))
            for i in range(len(line_pts) - 1):
                if (side, i) in skip:
                    continue
                out.append(wall(f"{prefix} Barrier {tag}{i}", line_pts[i], line_pts[i + 1]))
        for cap, at, nxt in (("Start", 0, 1), ("End", -1, -2)):
            if (cap == "Start" and not start_cap) or (cap == "End" and not end_cap):
                continue
            a, b = pts[at], pts[nxt]
            h = math.radians(heading(b, a))
            c = (a[0] + math.sin(h) * 0.4, a[1] + math.cos(h) * 0.4)
            out.append(box(f"{prefix} Barrier {cap}", [c[0], 0.45, c[1]], [width + 1.3, 0.9, 0.5], MAT_BARRIER,
                           rot=heading(b, a)))
    return out


def kit(kind, name, x, z, rot=0, scale=None, y=0):
    o = {"prefab": f"kit/{kind}", "name": name, "position": [round(x, 2), y, round(z, 2)], "rotation": [0, round(rot, 2), 0]}
    if scale:
        o["scale"] = scale if isinstance(scale, list) else [scale, scale, scale]
    return o


def beside(pts, i, t, side, gap):
    """A point beside leg i of pts: share t along it, `side` +1 right, -1 left, `gap` metres off."""
    a, b = pts[i], pts[i + 1]
    dx, dz = b[0] - a[0], b[1] - a[1]
    l = math.hypot(dx, dz)
    return a[0] + dx * t + side * gap * dz / l, a[1] + dz * t - side * gap * dx / l


def along(pts, i, t):
    a, b = pts[i], pts[i + 1]
    return a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t


def scatter(rnd, count, kinds, area, avoid, clear=12, prefix="Scatter", keep_out=()):
    """Props spread over `area` (x0, z0, x1, z1), `clear` metres off the polylines in `avoid`."""
    out, tries = [], 0
    while len(out) < count and tries < count * 60:
        tries += 1
        x, z = rnd.uniform(area[0], area[2]), rnd.uniform(area[1], area[3])
        if any(route_dist((x, z), pts) < clear for pts in avoid):
            continue
        if any(k[0] <= x <= k[2] and k[1] <= z <= k[3] for k in keep_out):
            continue
        s = round(rnd.uniform(0.8, 1.4), 2)
        out.append(kit(rnd.choice(kinds), f"{prefix} {len(out)}", x, z, rnd.uniform(0, 360), s))
    return out


def ground(size, centre, material, surface, bounds):
    return {**box("Ground", [centre[0], -0.5, centre[1]], [size[0], 1, size[1]], material, surface=surface),
            "children": [{"name": "World Edge", "position": [0, 0.5, 0],
                          "components": [{"class": "WorldBounds", "fields": {"size": bounds}}]}]}


def flat_box(name, x, z, w, d, material, y=0.01, rot=0):
    """A visual patch on the ground (no collider)."""
    return box(name, [x, y, z], [w, 0.02, d], material, rot=rot, collider=False)


def water(name, x, z, w, d):
    return {"name": name, "position": [x, 0.04, z], "components": [
        {"class": "MeshRenderer", "fields": {"shape": "Box", "size": [w, 0.02, d], "material": MAT_WATER, "castShadows": False}},
        {"class": "waterMove", "fields": {"scrollX": 0.02, "scrollY": 0.035}}]}


def parked_truck(name, x, z, rot=0, color=(0.32, 0.38, 0.26)):
    """A parked lorry: solid boxes, no engine (never a vehicle the player could be given)."""
    c = list(color) + [1]
    cam = {"color": c, "texture": "camouflage", "tiling": [1, 1]}
    dark = {"color": [0.12, 0.12, 0.12, 1]}
    kids = [box("Chassis", [0, 0.75, 0], [2.4, 0.9, 6.6], cam, collider=False, shadows=True),
            box("Cab", [0, 1.8, 2.2], [2.3, 1.3, 1.8], cam, collider=False, shadows=True),
            box("Windscreen", [0, 2.05, 3.12], [2.0, 0.6, 0.05], {"color": [0.2, 0.28, 0.35, 1]}, collider=False),
            box("Canvas Top", [0, 1.9, -1.1], [2.35, 1.5, 4.2], {"color": [0.42, 0.45, 0.33, 1]}, collider=False, shadows=True)]
    for i, (wx, wz) in enumerate([(-1.1, 2.1), (1.1, 2.1), (-1.1, -2.1), (1.1, -2.1)]):
        kids.append({"name": f"Wheel {i}", "position": [wx, 0.5, wz], "rotation": [0, 0, 90], "components": [
            {"class": "MeshRenderer", "fields": {"shape": "Cylinder", "size": [1.0, 0.4, 1.0], "material": dark}}]})
    return {"name": name, "position": [round(x, 2), 0, round(z, 2)], "rotation": [0, rot, 0], "components": [
        {"class": "BoxCollider", "fields": {"size": [2.5, 2.7, 6.8], "center": [0, 1.35, 0]}}], "children": kids}


def paint_bay(name, x, z, rot=0, w=4.0, d=9.0):
    """Painted lines of a bay that is not the goal."""
    white = {"color": [0.92, 0.92, 0.88, 1]}
    return {"name": name, "position": [round(x, 2), 0, round(z, 2)], "rotation": [0, rot, 0], "children": [
        box("Line L", [-w / 2, 0.05, 0], [0.16, 0.012, d], white, collider=False),
        box("Line R", [w / 2, 0.05, 0], [0.16, 0.012, d], white, collider=False),
        box("Line End", [0, 0.05, d / 2], [w + 0.16, 0.012, 0.16], white, collider=False)]}


def route(pts, reverse=()):
    kids = []
    for i, p in enumerate(pts):
        m = {"name": f"M{i}", "position": [round(p[0], 2), p[2] if len(p) > 2 else 0, round(p[1], 2)]}
        if i in reverse:
            m["components"] = [{"class": "RouteMarker", "fields": {"reverse": True}}]
        kids.append(m)
    return {"name": "Route", "children": kids}


def autopilot(**fields):
    return {"name": "Autopilot", "components": [{"class": "Autopilot", "fields": dict({"route": "Route"}, **fields)}]}


def chase_camera(start, follow=13, height=5.5):
    return {"name": "Main Camera", "position": [start[0], 6, start[1] - 12], "components": [
        {"class": "Camera", "fields": {"fieldOfView": 58, "depth": 0}},
        {"class": "ChaseCamera", "fields": {"followDistance": follow, "height": height}}]}


# ---- what each level keeps in the scene ------------------------------------------------
# The level manager's references and the HUD the vehicle reports to reach only
# objects of the scene file, so the driven vehicle, the placement marker, the
# completion camera (and level 6's cameras) stay there.

HUD = {"healthbar": "Canvas/GameUI/Health", "healthDialog": "Canvas/Health Dialog"}


def player(prefab, name, pos, rot=0, fuel=None, children=None):
    o = {"prefab": prefab, "name": name, "position": [pos[0], 0.2, pos[1]], "rotation": [0, rot, 0],
         "components": [{"class": "GameController", "fields": dict(HUD)}]}
    if fuel is not None:
        o["overrides"] = [{"path": ".", "class": "VehicleController", "fields": {"fuel": fuel}}]
    if children:
        o["children"] = children
    return o


def marker(pos, rot=0):
    return {"name": "Start Marker", "position": [pos[0], 0.2, pos[1]], "rotation": [0, rot, 0]}


def complete_camera(cam, target):
    return {"name": "Complete Camera", "active": False, "position": list(cam), "rotation": look(cam, target),
            "components": [{"class": "Camera", "fields": {"depth": 1}}]}



# ---- level 6: the coast road to the depot ----------------------------------------------
# The loaded cargo truck, nearly out of fuel, on a winding road between the
# sea and the rocks: a fuel station a third of the way, tighter bends later,
# and a loading bay at the depot to park in.

R6 = [(0, -8), (0, 110), (-22, 190), (-22, 300), (8, 380), (8, 470), (-18, 550), (-18, 640), (15, 720), (15, 800),
      (15, 851)]
STATION6 = along(R6, 2, 0.4)       # on the straight after the first bend
RESTART6 = along(R6, 2, 0.58)      # where the refuel puts the truck back


def level6():
    rnd = random.Random(6)
    pts = R6
    kids = [ground((700, 1100), (-60, 420), {"color": [0.55, 0.6, 0.38, 1], "texture": "grass", "tiling": [30, 50]},
                   "grass", [680, 1080]),
            flat_box("Beach", -57, 420, 36, 1000, MAT_SAND, y=0.015),
            water("Sea", -285, 420, 420, 1100)]
    kids += road("Coast Road", [(0, -16)] + pts[1:-1] + [(15, 858)])
    kids.append(kit("FuelStation", "Fuel Station", STATION6[0], STATION6[1], heading(pts[2], pts[3])))
    # Hurdles on the shoulders, more of them further on.
    for i, (leg, t, side) in enumerate([(0, 0.5, 1), (1, 0.6, -1), (3, 0.3, 1), (4, 0.5, -1), (5, 0.5, 1), (6, 0.4, -1),
                                        (6, 0.7, 1), (7, 0.5, -1), (8, 0.4, 1), (8, 0.75, -1)]):
        x, z = beside(pts, leg, t, side, 3.6)
        kids.append(kit("Cone" if i % 3 else "Barrel", f"Hurdle {i}", x, z, y=0 if i % 3 else 0.62))
    # Rocks and pines inland, a lighthouse on the point.
    kids += scatter(rnd, 60, ["Rock", "Rock", "Pine", "Pine", "Tree"], (-40, -60, 220, 900), [pts], clear=13,
                    keep_out=[(-10, 790, 60, 900)])
    kids += scatter(rnd, 14, ["Rock"], (-72, -40, -40, 880), [pts], clear=12, prefix="Shore Rock")
    kids.append({"name": "Lighthouse", "position": [-62, 0, 330], "children": [
        {"name": "Tower", "position": [0, 9, 0], "components": [{"class": "MeshRenderer", "fields": {
            "shape": "Cylinder", "size": [3.2, 18, 3.2], "material": {"color": [0.95, 0.95, 0.92, 1], "texture": "stripes",
                                                                      "tiling": [1, 3]}}}]},
        {"name": "Lantern", "position": [0, 19, 0], "components": [
            {"class": "MeshRenderer", "fields": {"shape": "Cylinder", "size": [2.2, 2, 2.2],
                                                 "material": {"color": [1, 0.9, 0.5, 1], "emission": [0.8, 0.6, 0.2, 1]}}},
            {"class": "PointLight", "fields": {"color": [1, 0.9, 0.6, 1], "range": 30, "intensity": 1.5, "glowSize": 1.2}}]},
        {"name": "Cap", "position": [0, 20.6, 0], "components": [{"class": "MeshRenderer", "fields": {
            "shape": "Cylinder", "size": [2.8, 1.2, 2.8], "material": {"color": [0.75, 0.12, 0.1, 1]}}}]}]})
    # The depot: a yard at the road's end, sheds on both sides, the loading bay before the dock.
    kids.append(flat_box("Depot Yard", 15, 840, 60, 50, MAT_CONCRETE, y=0.012))
    for i, (x, z, w, h, d) in enumerate([(-8, 835, 22, 9, 34), (38, 835, 22, 11, 34), (15, 872, 46, 12, 14)]):
        kids.append(kit("Building", f"Depot Shed {i}", x, z, 0, [w, h, d]))
    kids.append(kit("ParkingBay", "Loading Bay", 15, 851, 0))
    kids.append(kit("FlagPole", "Depot Flag", 28, 814))
    kids.append(kit("StreetLight", "Depot Lamp 0", 8.5, 820, 90))
    kids.append(kit("StreetLight", "Depot Lamp 1", 21.5, 830, -90))
    for i, z in enumerate([812, 816, 820]):
        kids.append(kit("Crate", f"Depot Crate {i}", 32 + (i % 2), z, y=0.55))
    kids.append(route([pts[0]] + pts[1:]))
    kids.append(autopilot(cruiseKmh=46, cornerKmh=16, stopRadius=2))
    return {"name": "Career 6", "children": kids}


LAYOUTS = {6: level6}
SCENE = {
    6: [marker(RESTART6, heading(R6[2], R6[3])),
        complete_camera([-4, 10, 826], (15, 0, 852)),
        player("vehicles/CargoTruck", "Player Truck", R6[0], 0, fuel=16),
        {"name": "Start Camera", "position": [-16, 9, -24], "rotation": look([-16, 9, -24], (-4, 1, 40)),
         "components": [{"class": "Camera", "fields": {"fieldOfView": 55, "depth": 2}}]},
        {"name": "Follow Camera", "active": False, "position": [0, 6, -20], "components": [
            {"class": "Camera", "fields": {"fieldOfView": 58, "depth": 0}},
            {"class": "ChaseCamera", "fields": {"target": "Levels/Level 6/Player Truck", "followDistance": 14, "height": 6}}]}],
}


# ---- level 7: the depot, a marked bay --------------------------------------------------
# Through the depot's gate into the yard and into the one bay with the
# yellow fill; cones stand around it, lorries in the bays along the wall.

R7 = [(0, -8), (0, 40), (-20, 62), (-20, 88), (10, 108), (10, 122), (26, 134), (26, 146)]
YARD7 = (-2, 118, 58, 156)     # x0, z0, x1, z1 of the fenced yard


def fenced_yard(prefix, yard, gate_x, gate_w):
    """Concrete yard with a fence on all four sides, open `gate_w` wide at gate_x on the south side."""
    x0, z0, x1, z1 = yard
    out = [flat_box(f"{prefix} Yard", (x0 + x1) / 2, (z0 + z1) / 2, x1 - x0, z1 - z0, MAT_CONCRETE, y=0.012)]
    f = dict(height=1.6, thick=0.3, material=MAT_FENCE)
    out += [wall(f"{prefix} Fence W", (x0, z0), (x0, z1), **f), wall(f"{prefix} Fence E", (x1, z0), (x1, z1), **f),
            wall(f"{prefix} Fence N", (x0, z1), (x1, z1), **f),
            wall(f"{prefix} Fence S0", (x0, z0), (gate_x - gate_w / 2, z0), **f),
            wall(f"{prefix} Fence S1", (gate_x + gate_w / 2, z0), (x1, z0), **f)]
    return out


def level7():
    rnd = random.Random(7)
    pts = R7
    kids = [ground((420, 420), (15, 70), GRASS, "grass", [400, 400])]
    kids.append(flat_box("Depot Apron", 15, 90, 130, 150, MAT_CONCRETE, y=0.006))
    kids += road("Depot Road", [(0, -16)] + pts[1:5] + [(10, 119)], end_cap=False)
    kids += fenced_yard("Depot", YARD7, 10, 11)
    kids.append(kit("Gate", "Depot Gate", 10, 114, 0))
    # The bays along the north fence; the goal is the yellow one, cones around it.
    for i, x in enumerate([2, 8, 14, 20, 32, 38, 44, 50]):
        kids.append(paint_bay(f"Bay {i}", x, 146))
        if i in (0, 2, 5, 7):
            kids.append(parked_truck(f"Parked Lorry {i}", x, 146.5, 180 if i % 2 else 0))
    kids.append(kit("ParkingBay", "Goal Bay", 26, 146, 0))
    for i, (x, z) in enumerate([(23.4, 141), (28.6, 141), (23.4, 146), (28.6, 146), (23.4, 151), (28.6, 151)]):
        kids.append(kit("Cone", f"Bay Cone {i}", x, z))
    for i, (leg, t, side) in enumerate([(1, 0.5, 1), (2, 0.5, -1), (3, 0.4, 1), (3, 0.8, -1)]):
        x, z = beside(pts, leg, t, side, 3.6)
        kids.append(kit("Barrel", f"Hurdle {i}", x, z, y=0.62))
    for i, (x, z, w, h, d, r) in enumerate([(-30, 130, 20, 8, 30, 0), (75, 135, 24, 10, 36, 0), (28, 172, 60, 9, 16, 0),
                                            (-40, 30, 18, 7, 28, 0), (40, 40, 26, 9, 30, 0)]):
        kids.append(kit("Building", f"Depot Shed {i}", x, z, r, [w, h, d]))
    kids += [kit("Watchtower", "Tower", 62, 112), kit("FlagPole", "Flag", 6, 102),
             kit("StreetLight", "Lamp 0", 4.5, 20, 90), kit("StreetLight", "Lamp 1", -25.5, 75, 90),
             kit("StreetLight", "Lamp 2", 15.5, 100, -90)]
    for i in range(6):
        kids.append(kit("Crate", f"Crate Stack {i}", 50 + (i % 3) * 1.2, 124 + (i // 3) * 1.2, y=0.55))
    kids += scatter(rnd, 40, ["Tree", "Pine", "Rock"], (-180, -120, 200, 240), [pts], clear=16,
                    keep_out=[(-60, 10, 100, 190)])
    kids.append(route(pts))
    kids.append(autopilot(cruiseKmh=30, cornerKmh=10, stopRadius=2))
    kids.append(chase_camera(pts[0], 12, 5))
    return {"name": "Career 7", "children": kids}


LAYOUTS[7] = level7
SCENE[7] = [marker(R7[0]), complete_camera([12, 9, 128], (26, 0, 147)),
            player("vehicles/ArmyTruck", "Player Truck", R7[0], 0)]


# ---- level 9: the city, the soldier dropped at the command post -----------------------
# Right-angle junctions between blocks, the side streets closed by barriers;
# the soldier riding in the back gets off when he reaches the command post's
# "Done" zone, then the truck parks in the post's bay.

def chamfer(pts, c):
    """Each inner corner cut back `c` metres along both legs: a junction the truck can take."""
    out = [pts[0]]
    for i in range(1, len(pts) - 1):
        for a, b in ((pts[i - 1], pts[i]), (pts[i + 1], pts[i])):
            l = math.hypot(b[0] - a[0], b[1] - a[1])
            k = (l - c) / l
            out.append((round(a[0] + (b[0] - a[0]) * k, 2), round(a[1] + (b[1] - a[1]) * k, 2)))
    out.append(pts[-1])
    return out


C9 = [(0, -8), (0, 60), (44, 60), (44, 130), (-8, 130), (-8, 196), (36, 196), (36, 226)]
R9 = chamfer(C9, 6)
BAY9 = (36, 226)
POST9 = (45, 228)


def rider():
    """The soldier in the back: ExitingCar starts his walk to the post when he reaches the "Done" zone."""
    soldier = json.load(open("assets/prefabs/props/Soldier.json"))
    figure = next(c for c in soldier["children"] if c["name"] == "Figure")
    figure = dict(figure, rotation=[0, 90, 0], position=[1.6, 0, 0.5], scale=[0.01, 0.01, 0.01])
    steps = [[t, a, 0, 0] for t, a in ((0.2, 0), (0.5, 25), (0.8, -25), (1.1, 25), (1.4, -25), (1.7, 25), (2.0, -25),
                                       (2.3, 0))]
    legs = [{"target": "Figure/Leg L", "rotation": steps},
            {"target": "Figure/Leg R", "rotation": [[t, -a, y, z] for t, a, y, z in steps]}]
    clip = {"name": "Leave", "tracks": [
        {"target": "Figure", "position": [[0, 1.6, 0, 0.5], [0.2, 1.8, 0, 0.5], [2.3, 7.5, 0, 0.5], [2.6, 8.2, 0, 0.5]],
         "scale": [[0, 0.01, 0.01, 0.01], [0.2, 1, 1, 1], [2.3, 1, 1, 1], [2.6, 0.01, 0.01, 0.01]]}] + legs}
    return {"name": "Rider", "position": [0, 0.2, 0], "components": [
        {"class": "BoxCollider", "fields": {"isTrigger": True, "size": [0.6, 1.8, 0.6], "center": [0, 1.6, -2]}},
        {"class": "ExitingCar"},
        {"class": "Animator", "enabled": False, "fields": {"clips": [clip]}}], "children": [figure]}


def level9():
    rnd = random.Random(9)
    pts = R9
    kids = [ground((420, 420), (18, 110), {"color": [0.6, 0.6, 0.58, 1], "texture": "concrete", "tiling": [40, 40]},
                   "", [400, 400])]
    kids += road("Street", [(0, -16)] + pts[1:-1] + [(36, 233)])
    # Side streets at the junctions, closed by the main road's barriers.
    for i, (x, z, rot, l) in enumerate([(0, 82, 0, 34), (66, 60, 90, 34), (44, 152, 0, 34), (-30, 130, 90, 34),
                                        (-8, 218, 0, 34), (12, 92, 90, 44)]):
        kids.append(box(f"Side Street {i}", [x, 0.015, z], [10, 0.04, l], MAT_ROAD, rot=rot, collider=False))
    # Blocks between the streets, taller towards the centre.
    blocks = [(-24, 20, 26, 50), (24, 24, 26, 44), (70, 100, 30, 60), (20, 96, 26, 44), (-34, 96, 30, 50),
              (18, 163, 34, 42), (-34, 170, 30, 60), (70, 165, 30, 50), (-30, 230, 30, 40), (10, 238, 30, 30),
              (70, 230, 30, 40), (-24, -30, 26, 30), (24, -30, 26, 30)]
    for i, (x, z, w, d) in enumerate(blocks):
        if abs(x - POST9[0]) < 20 and abs(z - POST9[1]) < 20:
            continue
        h = round(10 + rnd.uniform(0, 26) * (1 - abs(z - 110) / 200), 1)
        kids.append(kit("Building", f"Block {i}", x, z, 0, [w - 4, h, d - 4]))
    # Street lights along the way, barrels and cones on the shoulders.
    for i, (leg, t, side) in enumerate([(0, 0.3, 1), (0, 0.8, -1), (2, 0.5, 1), (4, 0.5, -1), (6, 0.5, 1), (8, 0.5, -1),
                                        (10, 0.5, 1), (12, 0.5, -1)]):
        x, z = beside(pts, leg, t, side, 6.6)
        kids.append(kit("StreetLight", f"Lamp {i}", x, z, heading(pts[leg], pts[leg + 1]) + (90 if side < 0 else -90)))
    for i, (leg, t, side) in enumerate([(2, 0.3, -1), (4, 0.7, 1), (6, 0.3, -1), (8, 0.6, 1), (10, 0.3, -1)]):
        x, z = beside(pts, leg, t, side, 3.6)
        kids.append(kit("Cone" if i % 2 else "Barrel", f"Hurdle {i}", x, z, y=0 if i % 2 else 0.62))
    # The command post: sandbags, a flag, the bay in front and the "Done" zone over its mouth.
    px, pz = POST9
    kids += [kit("Barracks", "Command Post", px + 6, pz, -90), kit("FlagPole", "Post Flag", px + 2, pz - 9),
             kit("Sandbags", "Post Sandbags 0", px + 1, pz - 6, 90), kit("Sandbags", "Post Sandbags 1", px + 1, pz + 6, 90),
             kit("Watchtower", "Post Tower", px + 14, pz - 14)]
    kids.append(kit("ParkingBay", "Post Bay", BAY9[0], BAY9[1], 0))
    kids.append({"name": "Drop Off", "tag": "Done", "position": [BAY9[0], 0, BAY9[1] - 2], "components": [
        {"class": "BoxCollider", "fields": {"isTrigger": True, "size": [6, 3, 8], "center": [0, 1.5, 0]}}]})
    kids.append(route(pts))
    kids.append(autopilot(cruiseKmh=32, cornerKmh=10, stopRadius=2))
    kids.append(chase_camera(pts[0], 12, 5.5))
    return {"name": "Career 9", "children": kids}


LAYOUTS[9] = level9
SCENE[9] = [marker(R9[0]), complete_camera([24, 10, 206], (38, 0, 228)),
            player("vehicles/ArmyTruck", "Player Truck", R9[0], 0, children=[rider()])]


# ---- level 8: the depot by night, backing into a bay -----------------------------------
# Past the goal bay along the yard's lane, stop, then back in between two
# parked lorries; concrete barriers close the bay's far end.

BAY8 = (50, 140)
TURN8 = (61, 125)
ARC8 = [(round(60 - 10 * math.sin(math.radians(a)), 2), round(135 - 10 * math.cos(math.radians(a)), 2))
        for a in (20, 40, 60, 75, 90)]
R8 = [(0, -8), (0, 50), (30, 72), (30, 98), (30, 118), (37, 125), TURN8] + ARC8 + [(50, 141.5)]
REV8 = set(range(R8.index(TURN8) + 1, len(R8)))
YARD8 = (0, 104, 72, 158)


def level8():
    rnd = random.Random(8)
    pts = R8
    kids = [ground((420, 420), (30, 70), {"color": [0.32, 0.4, 0.28, 1], "texture": "grass", "tiling": [30, 30]}, "grass",
                   [400, 400]),
            {"name": "Night", "rotation": [38, 140, 0], "components": [
                {"class": "LevelLighting"},
                {"class": "SunLight", "fields": {"color": [0.55, 0.62, 0.85, 1], "intensity": 0.35, "shadowStrength": 0.3}},
                {"class": "Environment", "fields": {"ambient": 0.3, "skyTop": [0.03, 0.05, 0.14, 1],
                                                    "skyHorizon": [0.16, 0.2, 0.34, 1], "ground": [0.12, 0.13, 0.12, 1],
                                                    "fogColor": [0.1, 0.12, 0.2, 1], "fogStart": 30, "fogEnd": 220}}]}]
    kids += road("Depot Road", [(0, -16)] + pts[1:4] + [(30, 105)], end_cap=False)
    kids += fenced_yard("Depot", YARD8, 30, 11)
    kids.append(kit("Gate", "Depot Gate", 30, 100, 0))
    # The lane's far side: stacked crates; the bays and their lorries on the near side.
    for i in range(10):
        kids.append(kit("Crate", f"Lane Crate {i}", 38 + i * 3.2, 113, y=0.55, scale=2.2))
    for i, x in enumerate([28, 33.5, 39, 44.5, 55.5, 61, 66.5]):
        kids.append(paint_bay(f"Bay {i}", x, 140))
    for i, x in enumerate([44.5, 55.5, 33.5]):
        kids.append(parked_truck(f"Parked Lorry {i}", x, 140.5, 180, color=(0.3, 0.34, 0.3)))
    kids.append(kit("ParkingBay", "Goal Bay", BAY8[0], BAY8[1], 0))
    kids.append(box("Bay Barrier", [BAY8[0], 0.45, 146.2], [5, 0.9, 0.6], MAT_BARRIER))
    # Lamps make the night readable: the yard, the lane and the goal.
    for i, (x, z, r) in enumerate([(5.5, 30, 90), (24.5, 80, -90), (35.5, 95, 90), (36, 131, 180), (50, 131, 180),
                                   (64, 131, 180), (20, 130, 90)]):
        kids.append(kit("StreetLight", f"Lamp {i}", x, z, r))
    kids.append({"name": "Goal Light", "position": [BAY8[0], 4, BAY8[1]], "components": [
        {"class": "PointLight", "fields": {"color": [1, 0.85, 0.4, 1], "range": 12, "intensity": 1.6, "glowSize": 0.4}}]})
    for i, (x, z, w, h, d) in enumerate([(-25, 130, 22, 9, 34), (95, 130, 24, 11, 40), (36, 176, 70, 10, 16),
                                         (-35, 40, 20, 7, 30), (45, 40, 26, 8, 30)]):
        kids.append(kit("Building", f"Depot Shed {i}", x, z, 0, [w, h, d]))
    kids += [kit("Watchtower", "Tower", 76, 100)]
    for i, (leg, t, side) in enumerate([(1, 0.5, 1), (2, 0.4, -1)]):
        x, z = beside(pts, leg, t, side, 3.6)
        kids.append(kit("Cone", f"Hurdle {i}", x, z))
    kids += scatter(rnd, 40, ["Pine", "Pine", "Rock"], (-180, -120, 220, 250), [pts], clear=16,
                    keep_out=[(-50, 0, 120, 200)])
    kids.append(route(pts, reverse=REV8))
    kids.append(autopilot(cruiseKmh=28, cornerKmh=9, stopRadius=1.5, reverseKmh=5))
    kids.append(chase_camera(pts[0], 12, 6))
    return {"name": "Career 8", "children": kids}


LAYOUTS[8] = level8
SCENE[8] = [marker(R8[0]), complete_camera([34, 10, 124], (50, 0, 141)),
            player("vehicles/ArmyTruck", "Player Truck", R8[0], 0)]


def scene_line(n, kids):
    return json.dumps({"name": f"Level {n}", "active": False, "components": [
        {"class": "LevelContent", "fields": {"prefab": f"levels/Career{n}"}}], "children": kids})


def write_scene_levels(numbers):
    """Rewrites the one line of each numbered level in scenes/GamePlay.json."""
    path = "assets/scenes/GamePlay.json"
    lines = open(path).read().split("\n")
    for n in numbers:
        starts = [i for i, l in enumerate(lines) if l.lstrip().startswith('{"name": "Level %d",' % n)]
        if len(starts) != 1:
            raise SystemExit(f"{path}: no single line for Level {n}")
        i = starts[0]
        indent = lines[i][:len(lines[i]) - len(lines[i].lstrip())]
        comma = "," if lines[i].rstrip().endswith(",") else ""
        lines[i] = indent + scene_line(n, SCENE[n]) + comma
    open(path, "w").write("\n".join(lines))
    print(path)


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
    write_scene_levels([int(a) for a in argv if int(a) in SCENE])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
