#!/usr/bin/env python3
"""Writes Career levels 12 to 15 (assets/prefabs/levels/Career12..15.json).

The four parking missions at the end of the Career: a far harbour lot full
of crates, an old town's lanes, a hillside switchback and the long haul.
Each is a route the vehicle drives between crash barriers (or the walls of a
lot) to a marked bay named "Parking_B"; staying on it, nearly stopped, runs
the level manager's parking countdown.

    scripts/levels/career_parking.py          # all four
    scripts/levels/career_parking.py 13       # one

Run from the repository root; the output is checked in. What the level
manager points at (the start marker, the completion camera) is in
assets/scenes/GamePlay.json under "Levels/Level N".
"""
import json
import math
import random
import sys

MAT_ROAD = {"color": [0.55, 0.55, 0.58, 1], "texture": "asphalt", "tiling": [10, 10]}
MAT_BARRIER = {"color": [0.82, 0.82, 0.8, 1], "texture": "concrete", "tiling": [2, 1]}
MAT_LINE = {"color": [0.95, 0.95, 0.92, 1]}
MAT_CRATE = {"color": [1, 1, 1, 1], "texture": "planks", "tiling": [1.1, 1.1]}
MAT_PAINT = {"color": [0.98, 0.85, 0.15, 1], "emission": [0.25, 0.2, 0, 1]}

# The HUD the player vehicle's status reports to, as level 0 wires it.
HUD = {"healthbar": "Canvas/GameUI/Health", "healthDialog": "Canvas/Health Dialog"}

# The parking spot behaviour on the bay's zone: it runs the level manager's
# parking countdown while the player's vehicle stands in the zone.
PARKING_SPOT = "ParkingSpot"


def r3(v):
    return [round(x, 3) for x in v]


def renderer(shape, size, material, shadows=False):
    return {"class": "MeshRenderer", "fields": {"shape": shape, "size": r3(size), "material": material,
                                                "castShadows": shadows}}


def box(name, pos, size, material, rot=0, pitch=0, collider=True, surface=None, shadows=False, tag=None):
    comps = []
    if collider:
        f = {"size": r3(size)}
        if surface is not None:
            f["surface"] = surface
        comps.append({"class": "BoxCollider", "fields": f})
    if material is not None:
        comps.append(renderer("Box", size, material, shadows))
    o = {"name": name, "position": r3(pos), "rotation": [round(pitch, 3), round(rot, 3), 0], "components": comps}
    if tag:
        o["tag"] = tag
    return o


def heading(a, b):
    return math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))


def dist(a, b):
    return math.hypot(b[0] - a[0], b[1] - a[1])


def offset_line(pts, d):
    """The polyline `pts` moved sideways by d (right of the driving direction
    for d > 0), mitred at the joints so neighbouring pieces meet."""
    out = []
    n = len(pts)
    for i in range(n):
        dirs = []
        if i > 0:
            dirs.append(norm(sub(pts[i], pts[i - 1])))
        if i < n - 1:
            dirs.append(norm(sub(pts[i + 1], pts[i])))
        nx = [d_[1] for d_ in dirs]
        nz = [-d_[0] for d_ in dirs]
        rx, rz = sum(nx) / len(nx), sum(nz) / len(nz)
        ln = math.hypot(rx, rz)
        rx, rz = rx / ln, rz / ln
        # mitre: the offset along the averaged normal grows as the joint turns
        cos_half = rx * nx[0] + rz * nz[0]
        k = d / max(cos_half, 0.35)
        out.append((pts[i][0] + rx * k, pts[i][1] + rz * k))
    return out


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1])


def norm(v):
    ln = math.hypot(*v)
    return (v[0] / ln, v[1] / ln)


def wall(prefix, pts, material=MAT_BARRIER, height=0.9, thick=0.5, y=0.0, closed=False):
    """Barrier pieces along a polyline (slightly overlapping at the joints)."""
    pts = list(pts) + ([pts[0]] if closed else [])
    out = []
    for i in range(len(pts) - 1):
        a, b = pts[i], pts[i + 1]
        ln = dist(a, b)
        if ln < 0.05:
            continue
        mid = [(a[0] + b[0]) / 2, y + height / 2, (a[1] + b[1]) / 2]
        out.append(box(f"{prefix} {i}", mid, [thick, height, ln + thick * 0.6], material, rot=heading(a, b)))
    return out


def road(prefix, pts, width=10, material=MAT_ROAD, line=True, y=0.02):
    """Asphalt legs between the points with a disc at each bend and a lane line."""
    out = []
    for i in range(len(pts) - 1):
        a, b = pts[i], pts[i + 1]
        ln = dist(a, b)
        o = box(f"{prefix} {i}", [(a[0] + b[0]) / 2, y, (a[1] + b[1]) / 2], [width, 0.04, ln], material,
                rot=heading(a, b))
        if line and ln > 8:
            o["children"] = [{"name": "Line", "position": [0, 0.025, 0], "components": [
                renderer("Box", [0.22, 0.01, ln - 6], MAT_LINE)]}]
        out.append(o)
        if i > 0:
            out.append({"name": f"{prefix} Bend {i}", "position": r3([a[0], y, a[1]]), "components": [
                {"class": "CylinderCollider", "fields": {"radius": width / 2, "height": 0.04}},
                renderer("Cylinder", [width, 0.038, width], material)]})
    return out


def back_off(pts, metres):
    """The polyline with its first point moved back: room behind the start."""
    (ax, az), (bx, bz) = pts[0], pts[1]
    ln = dist(pts[0], pts[1])
    return [(ax - (bx - ax) / ln * metres, az - (bz - az) / ln * metres)] + list(pts[1:])


def fenced_road(prefix, pts, width=10, cap_start=True, material=MAT_BARRIER):
    """A road with crash barriers on both sides, closed 8 m behind the start."""
    pts = back_off(pts, 8)
    d = width / 2 + 0.45
    left, right = offset_line(pts, -d), offset_line(pts, d)
    out = road(prefix, pts, width)
    out += wall(f"Crash Barrier {prefix} L", left, material)
    out += wall(f"Crash Barrier {prefix} R", right, material)
    if cap_start:
        out += wall(f"Crash Barrier {prefix} Start", [left[0], right[0]], material)
    return out, left, right


def parking_bay(x, z, rot, w=4.2, l=8.0, stay_w=None, y=0):
    """The bay the level ends on: painted edges and the zone, named "Parking_B"
    (the parking arrow's target)."""
    stay_w = stay_w or w
    paint = []
    for i, (px, pz, sx, sz) in enumerate([(-w / 2, 0, 0.2, l), (w / 2, 0, 0.2, l), (0, l / 2, w + 0.2, 0.2),
                                          (0, -l / 2, w + 0.2, 0.2)]):
        paint.append({"name": f"Paint {i}", "position": r3([px, 0.06, pz]), "components": [
            renderer("Box", [sx, 0.01, sz], MAT_PAINT)]})
    paint.append({"name": "Letter", "position": [0, 0.061, 0], "components": [
        renderer("Box", [w - 0.8, 0.008, l - 0.8], {"color": [0.3, 0.45, 0.75, 1], "texture": "checker",
                                                     "tiling": [2, 4]})]})
    return {"name": "Parking_B", "position": r3([x, y, z]), "rotation": [0, round(rot, 3), 0], "components": [
        {"class": "BoxCollider", "fields": {"size": r3([stay_w, 3, l]), "center": [0, 1.5, 0], "isTrigger": True}},
        {"class": PARKING_SPOT}], "children": paint}


def arrow():
    """The arrow over the vehicle that points at the bay."""
    return {"name": "Arrow", "position": [0, 5.2, 0], "components": [{"class": "CarArrow"}], "children": [
        {"name": "Shape", "components": [renderer("Wedge", [1.2, 0.5, 2.2], {
            "color": [1, 0.8, 0.1, 1], "emission": [0.4, 0.3, 0, 1]})]}]}


def player(prefab, name, pos, rot, fuel=None):
    """The player's vehicle. It goes in the scene's level object, not the
    level's prefab: its status reports to the HUD, which a prefab's paths
    cannot reach."""
    o = {"prefab": prefab, "name": name, "position": r3(pos), "rotation": [0, round(rot, 3), 0],
         "components": [{"class": "GameController", "fields": dict(HUD)}], "children": [arrow()]}
    if fuel is not None:
        o["overrides"] = [{"path": ".", "class": "VehicleController", "fields": {"fuel": fuel}}]
    return o


def drive(route, cruise, corner, stop=1.2, **extra):
    # no vehicle named: the autopilot drives the active player vehicle, which
    # lives in the scene (see player())
    f = {"route": "Route", "cruiseKmh": cruise, "cornerKmh": corner, "stopRadius": stop}
    f.update(extra)
    return [{"name": "Route", "children": [{"name": f"M{i}", "position": r3([p[0], p[2] if len(p) > 2 else 0, p[1]])}
                                           for i, p in enumerate(route)]},
            {"name": "Autopilot", "components": [{"class": "Autopilot", "fields": f}]}]


def chase_camera(pos, follow=12, height=5):
    # without a target it follows the vehicle being driven
    return {"name": "Main Camera", "position": r3(pos), "components": [
        {"class": "Camera", "fields": {"fieldOfView": 58, "depth": 0}},
        {"class": "ChaseCamera", "fields": {"followDistance": follow, "height": height}}]}


def ground(size, center, material, surface="", bounds=None, bounds_at=(0, 0)):
    o = box("Ground", [center[0], -0.5, center[1]], [size[0], 1, size[1]], material, surface=surface)
    o["children"] = [{"name": "World Edge", "position": [bounds_at[0], 0.5, bounds_at[1]], "components": [
        {"class": "WorldBounds", "fields": {"size": bounds or [size[0] - 20, size[1] - 20]}}]}]
    return o


def kit(kind, name, x, z, rot=0, scale=None, y=0, **extra):
    o = {"prefab": f"kit/{kind}", "name": name, "position": r3([x, y, z]), "rotation": [0, round(rot, 1), 0]}
    if scale:
        o["scale"] = scale if isinstance(scale, list) else [scale, scale, scale]
    o.update(extra)
    return o


def container(name, x, z, rot, color, stack=1):
    kids = []
    for s in range(stack):
        kids.append({"name": f"Box {s}", "position": [0, 1.3 + s * 2.6, 0], "components": [
            renderer("Box", [2.6, 2.6, 6], {"color": color, "texture": "stripes", "tiling": [0.4, 2.6]},
                     shadows=s == stack - 1)]})
    h = 2.6 * stack
    return {"name": name, "position": r3([x, 0, z]), "rotation": [0, rot, 0], "components": [
        {"class": "BoxCollider", "fields": {"size": [2.6, h, 6], "center": [0, h / 2, 0]}}], "children": kids}


def water(name, x, z, w, d, y=-0.6):
    return {"name": name, "position": r3([x, y, z]), "components": [
        renderer("Box", [w, 0.05, d], {"color": [0.25, 0.45, 0.62, 1], "texture": "water", "tiling": [w / 40, d / 40]}),
        {"class": "waterMove", "fields": {"scrollX": 0.02, "scrollY": 0.015}}]}


def parked_truck(name, x, z, rot, color=(0.36, 0.4, 0.26, 1)):
    """A parked lorry: cab and box, solid."""
    return {"name": name, "position": r3([x, 0, z]), "rotation": [0, round(rot, 3), 0], "components": [
        {"class": "BoxCollider", "fields": {"size": [2.5, 3.2, 8], "center": [0, 1.6, 0]}}], "children": [
        {"name": "Cab", "position": [0, 1.35, 2.9], "components": [renderer("Box", [2.4, 2.3, 2.0], {
            "color": list(color), "texture": "camouflage", "tiling": [1, 1]}, True)]},
        {"name": "Box", "position": [0, 1.75, -1.0], "components": [renderer("Box", [2.5, 2.9, 5.8], {
            "color": [0.5, 0.48, 0.4, 1], "texture": "stripes", "tiling": [0.3, 1]}, True)]},
        {"name": "Wheels", "position": [0, 0.45, 0], "components": [renderer("Box", [2.6, 0.9, 6.8], {
            "color": [0.1, 0.1, 0.1, 1]})]}]}


def police_car(name, x, z, rot):
    """A parked police car with a light bar and siren (H switches them)."""
    def bar_lamp(n, dx, color):
        return {"name": n, "position": [dx, 1.86, -0.3], "components": [
            {"class": "PointLight", "fields": {"color": color, "range": 8, "intensity": 2, "glowSize": 0.3}}]}
    return {"prefab": "garage/MilitaryPolice", "name": name, "position": r3([x, 0, z]), "rotation": [0, rot, 0],
            "components": [{"class": "BoxCollider", "fields": {"size": [2, 1.8, 5], "center": [0, 0.9, 0]}},
                           {"class": "AudioSource", "fields": {"clip": "siren", "loop": True, "volume": 0.3,
                                                               "playOnShow": True}},
                           {"class": "PoliceLights", "fields": {
                               "lightsMode": "Active",
                               "RedLights": [f"{name}/Red L", f"{name}/Red R"],
                               "BlueLights": [f"{name}/Blue L", f"{name}/Blue R"]}}],
            "children": [bar_lamp("Red L", -0.45, [1, 0.1, 0.1, 1]), bar_lamp("Red R", -0.25, [1, 0.1, 0.1, 1]),
                         bar_lamp("Blue L", 0.25, [0.15, 0.3, 1, 1]), bar_lamp("Blue R", 0.45, [0.15, 0.3, 1, 1])]}


def scatter(rnd, count, kinds, area, avoid, clearance=14, prefix="Scatter"):
    """Trees and rocks away from the roads (`avoid` are polylines)."""
    out = []
    tries = 0
    while len(out) < count and tries < 6000:
        tries += 1
        x, z = rnd.uniform(area[0], area[1]), rnd.uniform(area[2], area[3])
        if any(seg_dist((x, z), line[j], line[j + 1]) < clearance for line in avoid for j in range(len(line) - 1)):
            continue
        s = round(rnd.uniform(0.8, 1.5), 3)
        out.append(kit(rnd.choice(kinds), f"{prefix} {len(out)}", round(x, 2), round(z, 2),
                       round(rnd.uniform(0, 360), 1), [s, s, s]))
    return out


def beside(pts, i, t, side, gap):
    """A point beside leg i of a route: share t along it, side +1 right, -1 left."""
    a, b = pts[i], pts[i + 1]
    dx, dz = b[0] - a[0], b[1] - a[1]
    ln = math.hypot(dx, dz)
    return round(a[0] + dx * t + side * gap * dz / ln, 2), round(a[1] + dz * t - side * gap * dx / ln, 2)


def seg_dist(p, a, b):
    dx, dz = b[0] - a[0], b[1] - a[1]
    t = max(0, min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dz) / (dx * dx + dz * dz or 1)))
    return math.hypot(p[0] - (a[0] + t * dx), p[1] - (a[1] + t * dz))


# ---- 12: far harbour lot ----------------------------------------------------------

def level12():
    """A quay road into a container lot, between stacks and loose crates, out
    onto a pier; the bay is on the point at its tip, sea on three sides."""
    rnd = random.Random(12)
    pts = [(0, -8), (0, 40), (22, 62), (22, 92), (-8, 104), (-30, 118), (-30, 138), (10, 146), (30, 146), (30, 160)]
    kids = [ground([140, 205], (15, 57.5), {"color": [0.6, 0.6, 0.58, 1], "texture": "concrete", "tiling": [10, 14]},
                   bounds=[130, 240], bounds_at=(0, 22.5))]
    # the sea beyond the quay's edges, with a far shore and moored ship for a horizon
    kids.append({"name": "Sea", "position": [0, -1.6, 0], "components": [
        renderer("Box", [1400, 1, 1400], {"color": [0.2, 0.4, 0.55, 1], "texture": "water", "tiling": [30, 30]}),
        {"class": "waterMove", "fields": {"scrollX": 0.01, "scrollY": 0.008}}]})
    road_, left, right = fenced_road("Quay", pts)
    kids += road_
    # the pier: a narrow jetty into the sea with the point at its end
    kids.append(box("Pier", [30, -0.5, 178], [12, 1, 36], {"color": [0.45, 0.42, 0.38, 1], "texture": "concrete",
                                                           "tiling": [2, 6]}))
    kids += wall("Pier Rail L", [(23.6, 160), (23.6, 196), (36.4, 196), (36.4, 160)], height=1.0)
    kids += road("Pier Deck", [(30, 160), (30, 192)], width=7, line=False, y=0.03)
    kids.append(parking_bay(30, 190, 0, w=4.6, l=8.5))
    # the quay walls close the lot; the road's barriers run into them
    kids += wall("Quay Wall", [(-50, -20), (-50, 160), (23.6, 160)], height=1.2)
    kids += wall("Quay Wall E", [(36.4, 160), (80, 160), (80, -20), (-50, -20)], height=1.2)
    # the container stacks of the lot, in rows either side of the way
    colours = [[0.2, 0.5, 0.3, 1], [0.15, 0.35, 0.6, 1], [0.7, 0.2, 0.15, 1], [0.8, 0.6, 0.15, 1], [0.55, 0.55, 0.6, 1]]
    n = 0
    for x0, z0, rows, cols in [(-40, 0, 3, 6), (-40, 70, 3, 5), (40, 0, 3, 5), (50, 70, 4, 5), (-30, 120, 3, 3),
                               (55, 120, 3, 4), (-22, -5, 2, 9), (11, -5, 2, 8), (34, 40, 2, 6), (-22, 60, 2, 4),
                               (-10, 120, 2, 2), (40, 100, 2, 5)]:
        for r in range(rows):
            for c in range(cols):
                x, z = x0 + r * 3.4, z0 + c * 7.5
                # clear of the road and its barriers (a stack is 6 m long)
                if min(seg_dist((x, z), pts[j], pts[j + 1]) for j in range(len(pts) - 1)) < 9.5:
                    continue
                kids.append(container(f"Container {n}", x, z, 0, colours[(r * 7 + c * 3) % 5], 1 + (r + c) % 3))
                n += 1
    # loose crates: on the road beside the lane (hurdles) and stacked behind the barriers
    for i in range(1, len(pts) - 2):
        x, z = beside(pts, i, 0.5, 1 if i % 2 else -1, 3.0)
        kids.append(kit("Crate", f"Crate {i}", x, z, rnd.uniform(0, 90), y=0.55))
    for i in range(0, len(pts) - 2, 2):
        x, z = beside(pts, i, 0.3, -1 if i % 4 else 1, 7.6)
        # stacked ones stay put: solid boxes, not loose bodies, which cost physics time
        for k in range(3):
            kids.append(box(f"Stacked Crate {i} {k}", [x + (k == 2) * 0.55, 0.55 + (k == 2) * 1.1, z + (k == 1) * 1.15],
                            [1.1, 1.1, 1.1], MAT_CRATE, shadows=True))
    # cranes along the quay and a moored ship off the point for the skyline
    for i, (x, z) in enumerate([(-44, 40), (-44, 110), (74, 40), (74, 110)]):
        kids.append({"name": f"Crane {i}", "position": [x, 0, z], "children": [
            {"name": "Leg A", "position": [0, 12, -3], "components": [renderer("Box", [1.2, 24, 1.2], {
                "color": [0.9, 0.7, 0.1, 1]}, True)]},
            {"name": "Leg B", "position": [0, 12, 3], "components": [renderer("Box", [1.2, 24, 1.2], {
                "color": [0.9, 0.7, 0.1, 1]}, True)]},
            {"name": "Jib", "position": [8 if x < 0 else -8, 24, 0], "components": [renderer("Box", [26, 1.2, 1.4], {
                "color": [0.9, 0.7, 0.1, 1]}, True)]}]})
    kids.append({"name": "Moored Ship", "position": [75, 0, 200], "children": [
        {"name": "Hull", "position": [0, 1.5, 0], "components": [renderer("Box", [14, 6, 70], {
            "color": [0.25, 0.28, 0.3, 1]}, True)]},
        {"name": "Bridge", "position": [0, 8, -25], "components": [renderer("Box", [12, 8, 10], {
            "color": [0.9, 0.9, 0.88, 1]}, True)]}]})
    for i, (x, z) in enumerate([(-18, 40), (45, 40), (-18, 140)]):
        kids.append(kit("StreetLight", f"Lamp {i}", x, z, 90))
    route = pts + [(30, 172), (30, 190)]
    scene = [player("vehicles/ArmyTruck", "Player Truck", [0, 0.2, -8], 0)]
    kids += drive(route, 28, 10, stop=1.2)
    kids.append(chase_camera([0, 6, -20]))
    return {"name": "Career 12", "children": kids}, scene


# ---- 13: old town -----------------------------------------------------------------

MAT_STONE = {"color": [0.72, 0.66, 0.56, 1], "texture": "concrete", "tiling": [3, 1]}
MAT_COBBLE = {"color": [0.56, 0.5, 0.44, 1], "texture": "concrete", "tiling": [2, 6]}


def level13():
    """Narrow lanes between the town's houses, right-angle corners and a
    police car at the square; the bay is at the end of a lane between parked cars."""
    rnd = random.Random(13)
    pts = [(0, -8), (0, 30), (28, 30), (28, 62), (8, 62), (8, 96), (-16, 96), (-16, 128), (20, 128), (20, 150),
           (44, 150), (44, 178)]
    kids = [ground([200, 260], (15, 85), {"color": [0.62, 0.56, 0.48, 1], "texture": "concrete", "tiling": [12, 14]},
                   bounds=[180, 240])]
    lane_pts = back_off(pts, 6)
    kids += road("Lane", lane_pts, width=7, material=MAT_COBBLE, line=False)
    d = 3.5 + 0.45
    left, right = offset_line(lane_pts, -d), offset_line(lane_pts, d)
    kids += wall("Kerb Wall L", left, MAT_STONE, height=1.1, thick=0.6)
    kids += wall("Kerb Wall R", right, MAT_STONE, height=1.1, thick=0.6)
    kids += wall("Kerb Wall Start", [left[0], right[0]], MAT_STONE, height=1.1, thick=0.6)
    kids += wall("Kerb Wall End", [left[-1], right[-1]], MAT_STONE, height=1.1, thick=0.6)
    # the houses: a row along each side of every lane, set back behind the walls
    n = 0
    for i in range(len(pts) - 1):
        a, b = pts[i], pts[i + 1]
        ln = dist(a, b)
        ux, uz = (b[0] - a[0]) / ln, (b[1] - a[1]) / ln
        for side in (-1, 1):
            t = 4.0
            while t < ln - 4:
                w = rnd.uniform(7, 10)
                depth = rnd.uniform(7, 10)
                off = 3.5 + 1.2 + depth / 2
                x = a[0] + ux * (t + w / 2) + side * uz * off
                z = a[1] + uz * (t + w / 2) - side * ux * off
                clear = all(seg_dist((x, z), pts[j], pts[j + 1]) > off - 0.5 for j in range(len(pts) - 1))
                if clear:
                    h = round(rnd.uniform(6, 14), 2)
                    kids.append(kit("Building", f"House {n}", round(x, 2), round(z, 2), heading(a, b),
                                    [round(w - 0.6, 2), h, round(depth, 2)]))
                    n += 1
                t += w
    # old-town look: lamps at the corners, a church tower by the square, a fountain
    for i in range(len(pts) - 1):
        x, z = beside(pts, i, 0.5, 1 if i % 2 else -1, 4.4)
        kids.append(kit("StreetLight", f"Lamp {i}", x, z, heading(pts[i], pts[i + 1]) + (90 if i % 2 else -90)))
    kids.append({"name": "Church Tower", "position": [-22, 0, 60], "children": [
        {"name": "Tower", "position": [0, 11, 0], "components": [renderer("Box", [7, 22, 7], MAT_STONE, True)]},
        {"name": "Spire", "position": [0, 25, 0], "components": [renderer("Cylinder", [5, 6, 5], {
            "color": [0.35, 0.3, 0.3, 1]}, True)]}]})
    # the square by the second corner, where the police car stands behind the wall, lights going
    kids.append(police_car("Police Car", 37, 24, -90))
    kids.append(box("Square", [40, 0.015, 24], [14, 0.03, 12], MAT_COBBLE, collider=False))
    # the street's end: cars parked nose-in either side of the bay, barrels in the lanes
    for i, x in enumerate([39.6, 48.4]):
        kids.append({"name": f"Parked Car {i}", "position": [x, 0, 173], "components": [
            {"class": "BoxCollider", "fields": {"size": [1.8, 1.5, 4.2], "center": [0, 0.75, 0]}}], "children": [
            {"name": "Body", "position": [0, 0.6, 0], "components": [renderer("Box", [1.8, 0.7, 4.2], {
                "color": [[0.6, 0.15, 0.12, 1], [0.2, 0.3, 0.55, 1]][i]}, True)]},
            {"name": "Roof", "position": [0, 1.2, -0.2], "components": [renderer("Box", [1.6, 0.55, 2.2], {
                "color": [0.85, 0.88, 0.9, 1]}, True)]}]})
    kids.append(parking_bay(44, 173, 0, w=3.0, l=5.6))
    for i in range(1, len(pts) - 2, 2):
        x, z = beside(pts, i, 0.35, -1 if i % 4 == 1 else 1, 2.3)
        kids.append(kit("Barrel", f"Barrel {i}", x, z))
    route = pts[:-1] + [(44, 164), (44, 173.5)]
    scene = [player("vehicles/Jeep", "Player Car", [0, 0.2, -8], 0)]
    kids += drive(route, 22, 8, stop=1.0)
    kids.append(chase_camera([0, 5, -17], follow=9, height=4))
    return {"name": "Career 13", "children": kids}, scene


# ---- 14: hillside switchback --------------------------------------------------------

MAT_EARTH = {"color": [0.45, 0.52, 0.32, 1], "texture": "grass", "tiling": [6, 6]}
MAT_ROCK = {"color": [0.5, 0.47, 0.42, 1], "texture": "concrete", "tiling": [4, 4]}


def slope_leg(name, a, b, h0, h1, width=10, shoulder=22):
    """A straight climb from a (height h0) to b (h1): an embankment with the
    road on top and crash barriers on both edges."""
    ln = dist(a, b)
    rot = heading(a, b)
    ang = math.degrees(math.atan2(h1 - h0, ln))
    slope_len = math.hypot(ln, h1 - h0)
    ux, uz = (b[0] - a[0]) / ln, (b[1] - a[1]) / ln
    mx, mz = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
    out = []
    if h0 > 0:
        out.append(box(f"{name} Bank", [mx, h0 / 2, mz], [shoulder, h0, ln], MAT_EARTH, rot=rot))
    out.append({"name": f"{name} Climb", "position": r3([a[0], h0, a[1]]), "rotation": [0, round(rot, 3), 0],
                "components": [{"class": "MeshCollider", "fields": {"generator": "ramp", "width": shoulder,
                                                                     "length": round(ln, 3), "angle": round(ang, 4)}}],
                "children": [{"name": "Look", "position": r3([0, (h1 - h0) / 2, ln / 2]), "components": [
                    renderer("Wedge", [shoulder, h1 - h0, ln], MAT_EARTH)]}]})
    hm = (h0 + h1) / 2
    road_ = box(f"{name} Road", [mx, hm + 0.03, mz], [width, 0.04, slope_len], MAT_ROAD, rot=rot, pitch=-ang,
                collider=False)
    road_["children"] = [{"name": "Line", "position": [0, 0.025, 0], "components": [
        renderer("Box", [0.22, 0.01, slope_len - 6], MAT_LINE)]}]
    out.append(road_)
    for side, tag in ((-1, "L"), (1, "R")):
        d = width / 2 + 0.45
        x, z = mx + side * uz * d, mz - side * ux * d
        out.append(box(f"{name} Barrier {tag}", [x, hm + 0.45, z], [0.5, 0.9, slope_len + 0.4], MAT_BARRIER,
                       rot=rot, pitch=-ang))
    return out


def landing(name, x0, x1, z0, z1, h, material=MAT_EARTH):
    o = box(name, [(x0 + x1) / 2, h / 2, (z0 + z1) / 2], [x1 - x0, h, z1 - z0], material)
    return o


def level14():
    """A valley road past a fuel station, then three climbs joined by hairpin
    landings up a terraced hillside to a lot on the top."""
    rnd = random.Random(14)
    kids = [ground([420, 300], (20, 30), {"color": [0.42, 0.56, 0.32, 1], "texture": "grass", "tiling": [14, 10]},
                   surface="grass", bounds=[400, 280])]
    valley = [(-110, 0), (0, 0)]
    road_, left, right = fenced_road("Valley", valley)
    kids += road_
    kids.append(kit("FuelStation", "Fuel Station", -60, 0, 90))
    # climbs along x, hairpins at alternate ends; each terrace 22 m deep
    legs = [((0, 0), (60, 0), 0, 6), ((60, 22), (0, 22), 6, 12), ((0, 44), (60, 44), 12, 18)]
    for i, (a, b, h0, h1) in enumerate(legs):
        kids += slope_leg(f"Climb {i}", a, b, h0, h1)
    kids.append(landing("Hairpin A", 60, 86, -11, 33, 6))
    kids.append(box("Hairpin A Road", [73, 6.03, 11], [24, 0.04, 34], MAT_ROAD, collider=False))
    kids.append(landing("Hairpin B", -26, 0, 11, 55, 12))
    kids.append(box("Hairpin B Road", [-13, 12.03, 33], [24, 0.04, 34], MAT_ROAD, collider=False))
    kids.append(landing("Top", 60, 124, 33, 92, 18))
    kids.append(box("Top Lot", [92, 18.03, 62], [60, 0.04, 56], {"color": [0.6, 0.6, 0.58, 1], "texture": "concrete",
                                                                "tiling": [6, 6]}, collider=False))
    # the hairpins' and the lot's edges
    kids += wall("Hairpin A Edge", [(60, -5.45), (60, -10.5), (85.5, -10.5), (85.5, 32.5), (60, 32.5), (60, 27.45)],
                 y=6)
    kids += wall("Hairpin A Inner", [(60, 16.55), (60, 5.45)], y=6)
    kids += wall("Hairpin B Edge", [(0, 16.55), (0, 11.5), (-25.5, 11.5), (-25.5, 54.5), (0, 54.5), (0, 49.45)],
                 y=12)
    kids += wall("Hairpin B Inner", [(0, 38.55), (0, 27.45)], y=12)
    kids += wall("Top Edge", [(60, 49.45), (60, 91.5), (123.5, 91.5), (123.5, 33.5), (60, 33.5), (60, 38.55)], y=18)
    # on top: a lot with a watchtower, parked trucks and the bay by the edge
    kids.append(kit("Watchtower", "Lookout", 116, 40, 0, y=18))
    kids.append(kit("FlagPole", "Flag", 70, 86, 0, y=18))
    for i, (x, z) in enumerate([(105, 80), (113, 80)]):
        kids.append(parked_truck(f"Parked Truck {i}", x, z, 180))
    kids.append(parking_bay(104, 62, 90, w=4.6, l=8.5, y=18))
    for i, (x, z) in enumerate([(96, 57), (96, 67)]):
        kids.append(kit("Cone", f"Cone {i}", x, z, y=18))
    # rocks on the terraces beside the track and trees in the valley
    for i, (x, z, sc, y) in enumerate([(30, 12.5, 1.6, 9), (45, 34, 2.0, 16.5), (15, 54, 2.4, 13.5),
                                       (118, 45, 1.8, 18), (-23, 51, 1.8, 12)]):
        kids.append(kit("Rock", f"Terrace Rock {i}", x, z, rnd.uniform(0, 360), [sc, sc, sc], y=y))
    kids += scatter(rnd, 70, ["Tree", "Pine", "Pine", "Rock"], (-190, 200, -130, 170),
                    [valley + [(130, 0)], [(-30, 0), (130, 0), (130, 95), (-30, 95), (-30, 0)]], clearance=12)
    # hills behind, for a horizon
    for i, (x, z, w, h, d) in enumerate([(40, 160, 220, 60, 60), (-150, 110, 120, 45, 90), (190, 100, 90, 50, 160)]):
        kids.append({"name": f"Far Hill {i}", "position": [x, -h * 0.3, z], "components": [renderer("Sphere", [w, h, d], {
            "color": [0.38, 0.5, 0.3, 1], "texture": "grass", "tiling": [10, 10]})]})
    route = [(-110, 0, 0), (-60, 0, 0), (-20, 0, 0), (0, 0, 0), (60, 0, 6), (72, 1, 6), (79, 11, 6), (72, 21, 6),
             (60, 22, 6), (0, 22, 12), (-12, 23, 12), (-19, 33, 12), (-12, 43, 12), (0, 44, 12), (60, 44, 18),
             (78, 44, 18), (88, 58, 18), (95, 62, 18), (104.5, 62, 18)]
    scene = [player("vehicles/ArmyTruck", "Player Truck", [-110, 0.2, 0], 90, fuel=10)]
    kids += drive(route, 26, 9, stop=1.2)
    kids.append(chase_camera([-122, 6, 0]))
    return {"name": "Career 14", "children": kids}, scene


# ---- 15: the long haul ---------------------------------------------------------------

MAT_DIRT = {"color": [0.74, 0.64, 0.46, 1], "texture": "sand", "tiling": [30, 30]}


def level15():
    """Across the map: farmland, a desert stretch and a river bridge, three
    checkpoints and a fuel station on the way, a depot at the end with a
    tight bay between parked lorries."""
    rnd = random.Random(15)
    pts = [(0, -8), (0, 120), (60, 200), (60, 320), (-20, 400), (-20, 520), (60, 600), (160, 620), (240, 700),
           (240, 800), (320, 880), (320, 1000), (250, 1070), (250, 1150), (170, 1200), (170, 1245)]
    ex, ez = 170, 1245  # the depot's gate
    kids = [ground([760, 1480], (130, 640), MAT_DIRT, surface="", bounds=[740, 1460])]
    kids.append(box("Farmland", [-40, -0.49, 150], [360, 1, 360], {"color": [0.45, 0.58, 0.32, 1], "texture": "grass",
                                                                    "tiling": [12, 12]}, surface="grass"))
    road_, left, right = fenced_road("Haul", pts)
    kids += road_
    # the river and its bridge on the way (the road crosses on the bridge deck)
    kids.append(water("River", 100, 560, 700, 30, y=0.005))
    kids.append(box("Bridge Deck", [20, 0.03, 560], [13, 0.06, 46], {"color": [0.5, 0.45, 0.4, 1],
                    "texture": "concrete", "tiling": [2, 4]}, rot=heading(pts[5], pts[6]), collider=False))
    # checkpoints: time and fuel on the way, shown one at a time by their
    # chain so that each pays once (backing through a passed one gives nothing)
    gates = []
    for i, k in enumerate([1, 4, 8, 11]):
        a, b = pts[k], pts[k + 1]
        x, z = a[0] + (b[0] - a[0]) * 0.5, a[1] + (b[1] - a[1]) * 0.5
        gates.append({"prefab": "kit/Checkpoint", "name": f"Checkpoint {i}", "tag": "checkpoint",
                      "position": r3([x, 0, z]), "rotation": [0, round(heading(a, b), 3), 0],
                      "components": [{"class": "CheckpointFree"}]})
    kids.append({"name": "Checkpoints", "components": [{"class": "CheckpointManager", "fields": {
        "checkpoints": [f"Checkpoints/{g['name']}" for g in gates]}}], "children": gates})
    # the fuel station half-way, on the road
    kids.append(kit("FuelStation", "Fuel Station", -20, 470, 0))
    # hurdles along the way, off the centre line
    hurd = []
    for i in range(len(pts) - 1):
        a, b = pts[i], pts[i + 1]
        ln = dist(a, b)
        ux, uz = (b[0] - a[0]) / ln, (b[1] - a[1]) / ln
        # one hurdle on every other leg: each loose body costs physics time
        for t in ((0.6,) if i % 2 == 0 else ()):
            side = 1 if (i + int(t * 4)) % 2 else -1
            x, z = a[0] + ux * ln * t + side * uz * 3.3, a[1] + uz * ln * t - side * ux * 3.3
            hurd.append(kit(["Barrel", "Cone", "Crate"][(i + int(t * 4)) % 3], f"Hurdle {len(hurd)}", round(x, 2),
                            round(z, 2), y=0.55 if (i + int(t * 4)) % 3 == 2 else 0))
    kids += hurd
    # the depot: a fenced yard with the bay between two parked lorries, nose in
    kids += wall("Depot Fence", [(ex - 4.55, ez), (ex - 30, ez), (ex - 30, ez + 65), (ex + 30, ez + 65), (ex + 30, ez),
                                 (ex + 4.55, ez)],
                 {"color": [0.4, 0.45, 0.35, 1], "texture": "stripes", "tiling": [4, 1]}, height=2.2, thick=0.3)
    kids.append(box("Depot Yard", [ex, 0.015, ez + 32], [60, 0.03, 65], {"color": [0.6, 0.6, 0.58, 1], "texture": "concrete",
                                                                     "tiling": [6, 6]}, collider=False))
    # lorries either side leave the bay 3.6 m wide for a 2.5 m truck
    for i, side in enumerate([-1, 1]):
        kids.append(parked_truck(f"Parked Lorry {i}", ex + side * 3.05, ez + 50, 180))
    kids.append(parking_bay(ex, ez + 50, 0, w=3.6, l=8.5))
    kids.append(box("Bay Wall", [ex, 1.0, ez + 55.5], [12, 2, 0.5], MAT_BARRIER))
    kids.append(kit("Barracks", "Depot Office", ex + 20, ez + 25, -90))
    kids.append(kit("Watchtower", "Depot Tower", ex - 25, ez + 60, 0))
    kids.append(kit("FlagPole", "Depot Flag", ex - 20, ez + 7, 0))
    # scenery: trees on the farmland, rocks in the desert
    kids += scatter(rnd, 45, ["Tree", "Tree", "Pine"], (-200, 140, -20, 330), [pts], clearance=12)
    kids += scatter(rnd, 35, ["Rock", "Rock", "Rock"], (-150, 400, 330, 1240), [pts], clearance=12, prefix="Desert")
    route = list(pts) + [(ex, ez + 37), (ex, ez + 50.5)]
    scene = [player("vehicles/ArmyTruck", "Player Truck", [0, 0.2, -8], 0, fuel=20)]
    kids += drive(route, 42, 14, stop=1.0)
    kids.append(chase_camera([0, 6, -20]))
    return {"name": "Career 15", "children": kids}, scene


LEVELS = {12: level12, 13: level13, 14: level14, 15: level15}


# What the level manager points at, kept in the scene: the placement marker
# (where a refuel puts the vehicle back) and the completion camera, as
# (position, rotation) pairs.
SCENE = {
    12: {"marker": ([0, 0.2, -8], [0, 0, 0]), "camera": ([18, 9, 176], [26, 40.6, 0])},
    13: {"marker": ([0, 0.2, -8], [0, 0, 0]), "camera": ([34, 7, 162], [25, 42, 0])},
    14: {"marker": ([-48, 0.2, 0], [0, 90, 0]), "camera": ([88, 26, 48], [21, 48.8, 0])},
    15: {"marker": ([-20, 0.2, 482], [0, 0, 0]), "camera": ([158, 9, 1280], [25, 38.7, 0])},
}
SCENE_FILE = "assets/scenes/GamePlay.json"


def scene_entry(n, extra):
    m, c = SCENE[n]["marker"], SCENE[n]["camera"]
    return {"name": f"Level {n}", "active": False,
            "components": [{"class": "LevelContent", "fields": {"prefab": f"levels/Career{n}"}}],
            "children": [{"name": "Start Marker", "position": m[0], "rotation": m[1]},
                         {"name": "Complete Camera", "active": False, "position": c[0], "rotation": c[1],
                          "components": [{"class": "Camera", "fields": {"depth": 1}}]}] + extra}


def write_scene_entry(n, extra):
    """Replaces the level's one line in the scene file, leaving the rest as it is."""
    with open(SCENE_FILE) as f:
        lines = f.read().split("\n")
    head = '{"name": "Level %d",' % n
    for i, line in enumerate(lines):
        if line.strip().startswith(head):
            indent = line[:len(line) - len(line.lstrip())]
            comma = "," if line.rstrip().endswith(",") else ""
            lines[i] = indent + json.dumps(scene_entry(n, extra)) + comma
            break
    else:
        raise SystemExit(f"{SCENE_FILE}: no line for Level {n}")
    with open(SCENE_FILE, "w") as f:
        f.write("\n".join(lines))


def main(argv):
    todo = [int(a) for a in argv] or sorted(LEVELS)
    for n in todo:
        content, scene = LEVELS[n]()
        path = f"assets/prefabs/levels/Career{n}.json"
        with open(path, "w") as f:
            json.dump(content, f, indent=1)
            f.write("\n")
        write_scene_entry(n, scene)
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
