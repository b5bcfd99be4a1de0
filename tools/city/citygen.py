#!/usr/bin/env python3
"""Builds the gameplay scene's city from the route description in layouts.json.

    citygen.py            writes content/scenes/5_gameplay.json
    citygen.py --check    exits 1 when that file differs from what the description gives

Each layout is a list of steps walked by a turtle along the bus's lane: straight road, plain
marked turns (a barrier stands straight on), stations, junctions (straight on, or turning with a
loop of AI cars round the block the bus does not use), crossings with buses, parking zones. The
turtle lays the road, kerbs, pavements, buildings, trees and lamps round what it has placed, and
the route runs on from each layout's last stop to the next layout's depot through empty land.
Standard library only.
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
OUT = os.path.join(ROOT, "content", "scenes", "5_gameplay.json")

LANE = 3.0          # the bus's lane centre lies this far right of the road's centre line
ROAD = 12.0         # road width, two lanes; the junction prefab is built for it
WALK = 4.0          # pavement width
ARC_RIGHT = 9.0     # bus path radius of a right turn
ARC_LEFT = 15.0     # and of a left turn, round the far lane
JUNCTION_ARC_RIGHT = 9.0
JUNCTION_ARC_LEFT = 12.0
ZONE = 18.0         # turn zone length (prefab)
CAR_BLOCK = 44.0    # side of the AI cars' loop
# A junction's approach zone shows the traffic-light indicator. The throttle's steps take hold at
# once, so a bus at the top step stops within what it drives while its driver reacts: the zone
# must start at least that far before the stop line's near face.
TOP_SPEED = 10 * 3.0    # route units a second at the top throttle step
REACTION = 1.0          # seconds
STOP_FACE = 8.5         # from the junction's centre to its stop lines' near face (prefab)
JUNCTION_APPROACH = 40.0  # straight road from the junction step's start to the junction's centre

DIRS = {"N": (0, 1), "E": (1, 0), "S": (0, -1), "W": (-1, 0)}
YAW = {(0, 1): 0, (1, 0): 90, (0, -1): 180, (-1, 0): 270}


def right(d):
    return (d[1], -d[0])


def left(d):
    return (-d[1], d[0])


def add(a, b, k=1.0):
    return (a[0] + b[0] * k, a[1] + b[1] * k)


def num(v):
    v = round(v, 3)
    return int(v) if v == int(v) else v


def pos(p, y=0.0):
    return [num(p[0]), num(y), num(p[1])]


class Box:
    """An axis-aligned rectangle of ground, for overlap tests."""

    def __init__(self, cx, cz, sx, sz):
        self.x0, self.x1 = cx - sx / 2, cx + sx / 2
        self.z0, self.z1 = cz - sz / 2, cz + sz / 2

    def hits(self, o, gap=0.0):
        return self.x0 < o.x1 + gap and o.x0 < self.x1 + gap and self.z0 < o.z1 + gap and o.z0 < self.z1 + gap


class Layout:
    def __init__(self, index, plan, origin, route):
        self.index = index
        self.name = "Level%d" % index
        self.route = route          # shared list of route points (x, z)
        self.p = origin             # the bus's lane point
        self.h = DIRS["N"]
        self.ground = []            # Box list: roads, pavements, stations (kept clear of buildings)
        self.blocked = []           # where no building may stand
        self.roads = []
        self.scenery = []
        self.zones = []
        self.stations = []
        self.waiting = []
        self.leaving = []
        self.traffic = []
        self.junctions = 0
        self.crossings = 0
        self.cars = 0
        self.turns = 0
        self.names = plan.get("names", {})
        self.plan = plan
        self.depot_point = len(route)
        route.append(origin)
        self.straights = []         # (start, end, heading) of the bus lane, for scenery
        self.last_op = ("start",)

    # ---- road pieces ------------------------------------------------------------------------

    def centre(self, p=None, h=None):
        return add(p or self.p, right(h or self.h), -LANE)

    def road(self, a, b, h, width=ROAD, name=None):
        """Asphalt between two centre-line points (inclusive), with kerbs and pavements."""
        mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        length = abs(b[0] - a[0]) + abs(b[1] - a[1])
        sx, sz = (width, length) if h[0] == 0 else (length, width)
        self.roads.append(self.box(name or "Road%d" % len(self.roads), mid, (sx, 0.1, sz), "Asphalt", y=-0.05))
        self.ground.append(Box(mid[0], mid[1], sx, sz))

    def box(self, name, c, size, material, y=None, mesh="box"):
        return {"name": name, "position": pos(c, size[1] / 2 if y is None else y),
                "scale": [num(size[0]), num(size[1]), num(size[2])],
                "components": [{"type": "MeshRenderer", "mesh": mesh, "material": "/Materials/%s:Material" % material}]}

    def straight(self, length):
        a = self.p
        b = add(self.p, self.h, length)
        self.road(self.centre(a), self.centre(b), self.h)
        self.straights.append((a, b, self.h))
        self.p = b
        self.route.append(b)

    # ---- steps ------------------------------------------------------------------------------

    def step(self, op):
        kind = op[0]
        getattr(self, "op_" + kind)(*op[1:])
        self.last_op = op

    def op_go(self, length):
        self.straight(length)

    def label(self, default):
        return self.names.get(default, default)

    def barrier(self, name, at, h, width):
        size = (width, 4, 2) if h[0] == 0 else (2, 4, width)
        self.traffic.append({"name": name, "tag": "Finish", "position": pos(at), "components": [
            {"type": "BoxCollider", "isTrigger": True, "center": [0, 2, 0], "size": [num(size[0]), 4, num(size[2])]}],
            "children": [self.box("Look", (0, 0), size, "Barrier", y=2)]})
        self.blocked.append(Box(at[0], at[1], size[0] + 2, size[2] + 2))

    def turn_zone(self, side, corner, radius, name):
        """Zone on the approach, ending far enough before the bend that a bus leaving it unsteered
        still heads straight on."""
        end = add(corner, self.h, -(radius + 8))
        centre = add(end, self.h, -ZONE / 2)
        self.zones.append({"prefab": "turn_zone", "name": name,
                           "tag": "Forward_Left" if side == "L" else "Forward_Right",
                           "position": pos(centre), "rotation": [0, YAW[self.h], 0]})
        self.turns += 1

    def arc(self, corner, h_in, h_out, radius):
        start = add(corner, h_in, -radius)
        # Centre of the quarter circle and its points, so the spline keeps the radius.
        c = add(start, h_out, radius)
        pts = []
        for k in (1, 2, 3):
            a = math.radians(22.5 * k)
            # From start (angle 0) to the end point, round c.
            v = add((0, 0), h_out, -radius * math.cos(a))
            v = add(v, h_in, radius * math.sin(a))
            pts.append(add(c, v))
        self.route.extend([add(start, h_in, -3), start] + pts + [add(corner, h_out, radius), add(corner, h_out, radius + 3)])

    def op_turn(self, side, name=None):
        name = name or self.label("Turn%d" % self.turns)
        # Straight road into the bend, long enough for the turn zone before it.
        approach = 46.0
        h_in = self.h
        h_out = right(h_in) if side == "R" else left(h_in)
        radius = ARC_RIGHT if side == "R" else ARC_LEFT
        # Corner of the two lane lines: the lanes keep right of their road's centre line.
        q = add(self.centre(), h_in, approach)  # centre-line corner
        corner = add(add(q, right(h_in), LANE), right(h_out), LANE)
        self.road(self.centre(), add(q, h_in, ROAD / 2), h_in)
        self.straights.append((self.p, add(corner, h_in, -radius - 4), h_in))
        self.route.append(add(corner, h_in, -radius - 12))
        self.turn_zone(side, corner, radius, name)
        self.barrier(self.label("Barrier%d" % (self.turns - 1)), add(corner, h_in, 12 + LANE), h_in, 16)
        self.arc(corner, h_in, h_out, radius)
        self.h = h_out
        self.p = add(corner, h_out, radius + 3)
        # Road on from the corner square.
        self.road(add(q, h_out, ROAD / 2), self.centre(), h_out)

    def op_park(self, name=None):
        name = name or self.label("Park")
        at = add(self.p, self.h, 10)
        self.zones.append({"prefab": "park_zone", "name": name, "position": pos(at), "rotation": [0, YAW[self.h], 0]})
        self.straight(20)

    def op_station(self, kind, name):
        start = self.p
        at = add(self.p, self.h, 30)
        rot = [0, YAW[self.h], 0]
        prefab = "station" if kind == "pick" else "drop_station"
        entry = {"prefab": prefab, "name": name, "position": pos(at), "rotation": rot}
        if kind == "last":
            entry["overrides"] = {"Marker/Bay": {"tag": "Last_Drop"}}
        self.stations.append((entry, kind))
        if kind == "pick":
            self.waiting.append({"prefab": "waiting_crowd", "name": "At" + name, "position": pos(at), "rotation": rot})
        else:
            self.leaving.append({"prefab": "leaving_crowd", "name": "At" + name, "position": pos(at), "rotation": rot})
        # The station's own pavement and shelter stand on the right, from 24 before to 12 past it.
        sa = add(at, self.h, -26)
        sb = add(at, self.h, 14)
        rc = add(((sa[0] + sb[0]) / 2, (sa[1] + sb[1]) / 2), right(self.h), 8)
        self.blocked.append(Box(rc[0], rc[1], 16 if self.h[0] == 0 else 40, 40 if self.h[0] == 0 else 16))
        self.straight(45)
        self.straights[-1] = (start, add(start, self.h, 45), self.h, "station")

    def junction_box(self, j):
        # The crossroads square and four arms of cross street.
        arm = 30.0
        for d in DIRS.values():
            a = add(j, d, ROAD / 2)
            b = add(j, d, ROAD / 2 + arm)
            self.road(a, b, d)
        self.road(add(j, self.h, -ROAD / 2), add(j, self.h, ROAD / 2), self.h)
        self.blocked.append(Box(j[0], j[1], ROAD + 2 * arm + 8, ROAD + 2 * arm + 8))

    def op_junction(self, way, name=None, pole=1):
        if name is None:
            # Only the layout's own junctions are numbered: rush-hour lights keep their name.
            name = self.label("Junction%d" % self.junctions)
            self.junctions += 1
        approach = JUNCTION_APPROACH
        # The approach zone may reach back onto the straight before the junction step.
        reach = approach_zone_start() - approach
        if reach > 0 and (self.last_op[0] != "go" or self.last_op[1] < reach):
            sys.exit("citygen: %s %s needs %g of straight road before it for its approach zone" %
                     (self.name, name, reach))
        h_in = self.h
        self.road(self.centre(), add(self.centre(), h_in, approach - ROAD / 2), h_in)
        j = add(self.centre(), h_in, approach)  # junction centre
        self.junction_box(j)
        self.straights.append((self.p, add(self.p, h_in, approach - 38), h_in))
        group = {"name": name, "children": []}
        if way == "S":
            # The bus drives the approach of pole 1 (five seconds of green) unless told another,
            # which puts its green elsewhere in the cycle.
            yaw = (YAW[h_in] - 90 * pole) % 360
            group["children"].append({"prefab": "junction", "name": "Junction", "position": pos(j), "rotation": [0, yaw, 0]})
            self.stop_marking(group, j, h_in)
            self.p = add(self.p, h_in, approach + ROAD / 2 + 10)
            self.route.append(self.p)
            self.road(add(j, h_in, ROAD / 2), self.centre(), h_in)
            self.traffic.append(group)
            return
        # Turning: pole 0 governs the cars coming the other way down the arm ahead of the bus,
        # so the bus waits at pole 2 and the cars queue at pole 0's red.
        yaw = (YAW[h_in] + 180) % 360
        group["children"].append({"prefab": "junction", "name": "Junction", "position": pos(j), "rotation": [0, yaw, 0]})
        self.stop_marking(group, j, h_in)
        h_out = right(h_in) if way == "R" else left(h_in)
        radius = JUNCTION_ARC_RIGHT if way == "R" else JUNCTION_ARC_LEFT
        r = right(h_in)
        corner = add(add(j, r, LANE), h_in, -LANE) if way == "R" else add(add(j, r, LANE), h_in, LANE)
        self.route.append(add(corner, h_in, -radius - 12))
        self.turn_zone(way, corner, radius, name + "Turn")
        # Straight on only the bus's own lane is closed: the cars use the other.
        self.barrier("Barrier", add(add(j, r, LANE), h_in, ROAD / 2 + 12), h_in, 6)
        group["children"].append(self.traffic.pop())
        self.arc(corner, h_in, h_out, radius)
        self.car_loop(group, j, h_in, way)
        self.traffic.append(group)
        self.h = h_out
        self.p = add(corner, h_out, radius + 3)
        self.road(add(j, h_out, ROAD / 2 + 30), self.centre(), h_out)

    def stop_marking(self, group, j, h_in):
        # The painted line where the bus must wait.
        at = add(add(j, h_in, -8), right(h_in), LANE)
        size = (6, 0.02, 0.5) if h_in[0] == 0 else (0.5, 0.02, 6)
        group["children"].append(self.box("StopLine", at, size, "Marking", y=0.01))

    def car_loop(self, group, j, h_in, way):
        """Cars come down the arm ahead and turn away from the bus's way round their block."""
        a = h_in                                   # along the arm ahead
        s = left(h_in) if way == "R" else right(h_in)  # towards the block's side arm
        lane_in = add(j, right((-a[0], -a[1])), LANE)  # their lane down the arm ahead
        k1 = add(lane_in, a, LANE if way == "R" else -LANE)
        if way == "R":
            k2 = add(k1, s, CAR_BLOCK)
        else:
            k2 = add(add(j, s, CAR_BLOCK), a, -LANE)
            k1 = add(add(j, s, -LANE), a, -LANE)
        k3 = add(k2, a, CAR_BLOCK)
        k4 = add(k1, a, CAR_BLOCK)
        # k4 -> k1 down the arm, k1 -> k2 out along the side arm, then round the block.
        loop = [k1, k2, k3, k4]
        lanes = []
        pts = loop + [loop[0]]
        for i in range(4):
            p, q = pts[i], pts[i + 1]
            c = ((p[0] + q[0]) / 2, (p[1] + q[1]) / 2)
            sx = abs(q[0] - p[0]) + 4
            sz = abs(q[1] - p[1]) + 4
            lanes.append({"name": "Lane%d" % i, "position": pos(c, -0.5),
                          "components": [{"type": "NavSurface", "size": [num(sx), 1, num(sz)]}],
                          "children": [self.box("Top", (0, 0), (sx, 0.1, sz), "Asphalt", y=0.45)]})
            self.blocked.append(Box(c[0], c[1], sx + 6, sz + 6))
            self.ground.append(Box(c[0], c[1], sx, sz))
        group["children"].extend(lanes)
        group["children"].append({"name": "Loop", "children": [
            {"name": "W%d" % i, "position": pos(p)} for i, p in enumerate(loop)]})
        xs = [p[0] for p in loop]
        zs = [p[1] for p in loop]
        cx, cz = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
        group["children"].append({"name": "ActivityZone", "position": pos((cx, cz), 2), "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": [num(max(xs) - min(xs) + 12), 4, num(max(zs) - min(zs) + 12)]},
            {"type": "TrafficProblem"}]})
        # Two cars down the arm towards the junction, where the red light holds them.
        d = (-a[0], -a[1])
        looks = ["#2E6FD8", "#E0E0E0"]
        for c in range(2):
            at = add(k4, d, 15 - 9 * c)
            group["children"].append({"prefab": "ai_car", "name": "Car%d" % (c + 1), "position": pos(at),
                                      "rotation": [0, YAW[d], 0], "overrides": {
                                          "": {"components": {"TrafficAI": {"path": "../Loop"}}},
                                          "Look": {"components": {"Material": {"color": looks[c]}}}}})
            self.cars += 1
        self.rush_hour_cars(group, loop)

    def op_crossing(self, name=None):
        name = name or self.label("Crossing%d" % self.crossings)
        self.crossings += 1
        at = add(self.p, self.h, 30)  # where the crossing buses cross the bus's lane
        d = right(self.h) if self.crossings % 2 else left(self.h)
        origin = add(at, d, -30)
        size = (70, 0.1, 8) if d[0] != 0 else (8, 0.1, 70)
        group = {"name": name, "children": [
            self.box("Road", add(origin, d, 30), size, "Asphalt", y=-0.04),
            {"prefab": "crossing", "name": "Crossing", "position": pos(origin), "rotation": [0, YAW[d], 0]}]}
        self.traffic.append(group)
        self.blocked.append(Box(at[0], at[1], 76 if d[0] != 0 else 20, 76 if d[0] == 0 else 20))
        self.ground.append(Box(at[0], at[1], size[0], size[2]))
        if name != "RushCrossing" and self.plan.get("rush_hour_crossings", True):
            self.rush_hour_crossing(group, (-d[0], -d[1]))
        self.straight(60)

    # ---- rush hour: what only the second group of ten levels shows ---------------------------

    def rush_hour(self, name, children):
        """A group shown only in the second group (LevelSelection mode 10)."""
        return {"name": name, "components": [{"type": "GroupOnly", "mode": 10}], "children": children}

    def rush_hour_cars(self, group, loop):
        """Two more cars round the block, so the junction gets twice the cars: one out along the
        side arm, one on the way back to the arm ahead."""
        looks = ["#C62828", "#F9A825"]
        cars = []
        for c, (i, j, t) in enumerate([(0, 1, 0.4), (2, 3, 0.7)]):
            p, q = loop[i], loop[j]
            length = math.dist(p, q)
            h = ((q[0] - p[0]) / length, (q[1] - p[1]) / length)
            # The nearest waypoint decides where a car heads first: the leg's start (k1), so
            # it drives on to the leg's end, or the leg's end (k4), so it drives on down the arm.
            at = add(p, h, length * t)
            cars.append({"prefab": "ai_car", "name": "RushCar%d" % (c + 1), "position": pos(at),
                         "rotation": [0, YAW[(round(h[0]), round(h[1]))], 0], "overrides": {
                             "": {"components": {"TrafficAI": {"path": "../../Loop"}}},
                             "Look": {"components": {"Material": {"color": looks[c]}}}}})
            self.cars += 1
        group["children"].append(self.rush_hour("RushHour", cars))

    def rush_hour_crossing(self, group, d):
        """A second crossing road 20 on, its buses the other way, at rush hour only: the bus
        waits for a gap in each, and may stand between the two."""
        at = add(self.p, self.h, 50)
        origin = add(at, d, -30)
        size = (70, 0.1, 8) if d[0] != 0 else (8, 0.1, 70)
        group["children"].append(self.rush_hour("RushHour", [
            self.box("Road", add(origin, d, 30), size, "Asphalt", y=-0.04),
            {"prefab": "crossing", "name": "Crossing", "position": pos(origin), "rotation": [0, YAW[d], 0]}]))
        self.blocked.append(Box(at[0], at[1], 76 if d[0] != 0 else 20, 76 if d[0] == 0 else 20))
        self.ground.append(Box(at[0], at[1], size[0], size[2]))

    def op_rush_crossing(self):
        """A crossing whose buses run only at rush hour; the first group drives plain road there."""
        self.op_crossing(name="RushCrossing")
        group = self.traffic[-1]
        self.traffic[-1] = self.rush_hour(group["name"], group["children"])

    def op_rush_junction(self, pole):
        """Lights straight on, at rush hour only, the bus at pole `pole` of the cycle (1 gets green
        first, then 2, 3 and 0): the red holds whoever comes in its span until the same green, so
        a slow driver catches up there. The first group drives a plain crossroads."""
        self.op_junction("S", name="RushJunction", pole=pole)
        group = self.traffic[-1]
        self.traffic[-1] = self.rush_hour(group["name"], group["children"])

    # ---- scenery ----------------------------------------------------------------------------

    def add_scenery(self, seed):
        rnd = Rand(seed)
        mats = ["BlockA", "BlockB", "BlockC", "BlockD"]
        n = 0
        for st in self.straights:
            a, b, h = st[0], st[1], st[2]
            length = abs(b[0] - a[0]) + abs(b[1] - a[1])
            if length < 8:
                continue
            r = right(h)
            for side in (1, -1):
                if side == 1 and len(st) > 3:
                    continue
                # Pavement and kerb along the road's edge, then buildings behind.
                edge = LANE if side == 1 else -(ROAD - LANE)
                pa = add(a, r, edge + side * WALK / 2)
                pb = add(b, r, edge + side * WALK / 2)
                mid = ((pa[0] + pb[0]) / 2, (pa[1] + pb[1]) / 2)
                sx, sz = (WALK, length) if h[0] == 0 else (length, WALK)
                self.scenery.append(self.box("Walk%d" % n, mid, (sx, 0.25, sz), "Pavement"))
                km = add(a, r, edge + side * 0.2)
                kb = add(b, r, edge + side * 0.2)
                kmid = ((km[0] + kb[0]) / 2, (km[1] + kb[1]) / 2)
                self.scenery.append(self.box("Kerb%d" % n, kmid, (0.4, 0.3, sz) if h[0] == 0 else (sx, 0.3, 0.4), "Kerb"))
                self.ground.append(Box(mid[0], mid[1], sx, sz))
                n += 1
                t = 4.0
                while t + 10 < length:
                    w = 10 + rnd.next() * 8
                    depth = 10 + rnd.next() * 6
                    height = 6 + rnd.next() * 22
                    if t + w > length:
                        break
                    c = add(add(a, h, t + w / 2), r, edge + side * (WALK + 1 + depth / 2))
                    bx, bz = (depth, w) if h[0] == 0 else (w, depth)
                    box = Box(c[0], c[1], bx, bz)
                    if not any(box.hits(o, 0.5) for o in self.blocked + self.ground):
                        self.scenery.append(self.box("Block%d" % len(self.scenery), c, (bx, height, bz), mats[rnd.pick(4)],
                                                                  mesh="building"))
                        self.ground.append(box)
                    t += w + 2
                # A tree or a lamp post every 16 along the pavement.
                t = 8.0
                k = 0
                while t < length - 4:
                    c = add(add(a, h, t), r, edge + side * (WALK - 0.8))
                    spot = Box(c[0], c[1], 1, 1)
                    if not any(spot.hits(o) for o in self.blocked):
                        if k % 2 == 0:
                            self.scenery.append({"name": "Tree%d" % len(self.scenery), "position": pos(c), "children": [
                                self.box("Trunk", (0, 0), (0.4, 3, 0.4), "Trunk", y=1.5, mesh="cylinder"),
                                self.box("Crown", (0, 0), (2.6, 2.6, 2.6), "Leaves", y=3.8, mesh="sphere")]})
                        else:
                            self.scenery.append(self.box("Post%d" % len(self.scenery), c, (0.25, 6, 0.25), "Lamp", y=3, mesh="cylinder"))
                    t += 16
                    k += 1

    def build(self):
        stations = {"name": "Stations", "children": []}
        bays = []
        for i, (entry, kind) in enumerate(self.stations):
            stations["children"].append(entry)
            bays.append("/%s/Stations/%s/Marker/Bay" % (self.name, entry["name"]))
        for i, (entry, kind) in enumerate(self.stations):
            ov = entry.setdefault("overrides", {}).setdefault("Marker/Bay", {})
            if i == 0:
                ov["active"] = True
            if i + 1 < len(bays):
                ov["components"] = {"Parking": {"next_parking": bays[i + 1]}}
        for i, w in enumerate(self.waiting):
            if i > 0:
                w["active"] = False
        self.add_scenery(1000 + self.index)
        obj = {"name": self.name, "active": False, "children": [
            {"name": "Zones", "children": self.zones},
            stations,
            {"name": "Waiting", "tag": "PickPassenger", "children": self.waiting},
            {"name": "Leaving", "tag": "DropPassenger", "children": self.leaving},
            {"name": "Traffic", "children": self.traffic},
            {"name": "Streets", "children": self.roads},
            {"name": "Scenery", "children": self.scenery},
        ]}
        return obj

    def region(self):
        x0 = min(b.x0 for b in self.ground)
        x1 = max(b.x1 for b in self.ground)
        z0 = min(b.z0 for b in self.ground)
        z1 = max(b.z1 for b in self.ground)
        return Box((x0 + x1) / 2, (z0 + z1) / 2, x1 - x0, z1 - z0)


def read_prefab(name):
    """A prefab file, its // comments dropped."""
    with open(os.path.join(ROOT, "content", "prefabs", name + ".json")) as f:
        text = "\n".join(line.split("//")[0] if line.lstrip().startswith("//") else line for line in f)
    return json.loads(text)


def approach_zone_start():
    """How far before the junction's centre the approach zones begin; each must leave room to stop
    from the top speed after a reaction time."""
    starts = []
    for child in read_prefab("junction")["children"]:
        if not child["name"].startswith("Approach"):
            continue
        box = next(c for c in child["components"] if c["type"] == "BoxCollider")
        yaw = math.radians(child.get("rotation", [0, 0, 0])[1])
        # Along the zone's own forward (its approach), the centre's distance to the junction centre.
        x, z = child["position"][0], child["position"][2]
        centre = -(x * math.sin(yaw) + z * math.cos(yaw))
        start = centre + box["size"][2] / 2
        if start - STOP_FACE < TOP_SPEED * REACTION:
            sys.exit("citygen: junction %s starts %g before its stop line; a bus at %g a second reacting "
                     "after %g s needs %g" % (child["name"], start - STOP_FACE, TOP_SPEED, REACTION,
                                              TOP_SPEED * REACTION))
        starts.append(start)
    return max(starts)


class Rand:
    """A small LCG so the same description always gives the same city."""

    def __init__(self, seed):
        self.s = seed & 0x7FFFFFFF

    def next(self):
        self.s = (self.s * 1103515245 + 12345) & 0x7FFFFFFF
        return self.s / 0x7FFFFFFF

    def pick(self, n):
        return int(self.next() * n) % n


# ---- spline length, as the engine measures it ------------------------------------------------

def spline_lengths(points):
    """Distance along the engine's centripetal Catmull-Rom path at each control point."""
    pts = []
    for p in points:
        if not pts or math.dist(pts[-1], p) > 1e-4:
            pts.append(p)
    n = len(pts)

    def at(i):
        if i < 0:
            return tuple(2 * a - b for a, b in zip(pts[0], pts[1]))
        if i >= n:
            return tuple(2 * a - b for a, b in zip(pts[n - 1], pts[n - 2]))
        return pts[i]

    def cr(p, t, u):
        def lerp(i, j, ti, tj):
            return tuple(((tj - u) * a + (u - ti) * b) / (tj - ti) for a, b in zip(p[i], p[j]))
        a1 = lerp(0, 1, t[0], t[1])
        a2 = lerp(1, 2, t[1], t[2])
        a3 = lerp(2, 3, t[2], t[3])
        b1 = tuple(((t[2] - u) * x + (u - t[0]) * y) / (t[2] - t[0]) for x, y in zip(a1, a2))
        b2 = tuple(((t[3] - u) * x + (u - t[1]) * y) / (t[3] - t[1]) for x, y in zip(a2, a3))
        return tuple(((t[2] - u) * x + (u - t[1]) * y) / (t[2] - t[1]) for x, y in zip(b1, b2))

    out = [0.0]
    total = 0.0
    for s in range(n - 1):
        p = [at(s - 1), at(s), at(s + 1), at(s + 2)]
        t = [0.0]
        for k in range(1, 4):
            t.append(t[-1] + math.sqrt(math.dist(p[k - 1], p[k])))
        acc = [0.0]

        def refine(ua, a, ub, b, depth):
            um = 0.5 * (ua + ub)
            m = cr(p, t, um)
            mid = tuple(0.5 * (x + y) for x, y in zip(a, b))
            fine = math.dist(a, b) <= 0.5 and math.dist(m, mid) <= 1e-3
            if depth >= 12 or (fine and depth >= 2):
                acc[0] += math.dist(a, b)
                return
            refine(ua, a, um, m, depth + 1)
            refine(um, m, ub, b, depth + 1)

        refine(t[1], p[1], t[2], p[2], 0)
        total += acc[0]
        out.append(total)
    return pts, out


# ---- the scene --------------------------------------------------------------------------------

def generate():
    with open(os.path.join(HERE, "layouts.json")) as f:
        desc = json.load(f)
    spacing = desc["spacing"]
    route = []
    layouts = []
    for i, plan in enumerate(desc["layouts"]):
        origin = (i * spacing, 0.0)
        if i > 0:
            # Through empty land: up past the north of every layout, over, and in from the south.
            end = route[-1]
            route.extend([(end[0], desc["north"]), (origin[0] - spacing / 2, desc["north"]),
                          (origin[0] - spacing / 2, desc["south"]), (origin[0], desc["south"]),
                          (origin[0], -60.0)])
        lay = Layout(i, plan, origin, route)
        for op in plan["steps"]:
            lay.step(op)
        # The route runs on through empty land to the next depot: a bus that drives past the last
        # stop meets a barrier at the end of the street instead.
        lay.barrier("RouteEnd", lay.p, lay.h, ROAD + 4)
        route.append(add(lay.p, lay.h, 60))
        layouts.append(lay)
    objects = [lay.build() for lay in layouts]
    regions = [lay.region() for lay in layouts]
    for i in range(len(regions)):
        for j in range(i + 1, len(regions)):
            if regions[i].hits(regions[j]):
                sys.exit("citygen: layouts %d and %d overlap" % (i, j))

    pts3 = [(p[0], 0.0, p[1]) for p in route]
    kept, lengths = spline_lengths(pts3)
    index_of = {}
    k = 0
    for i, p in enumerate(pts3):
        if i == 0 or math.dist(pts3[i - 1], p) > 1e-4:
            index_of[i] = k
            k += 1
        else:
            index_of[i] = k - 1
    positions = [round(lengths[index_of[lay.depot_point]], 2) for lay in layouts]

    # Station cameras: one per stop (and per skipped one) in route order; each layout starts at
    # its first. The list is used round once past its end.
    cams = []
    starts = []
    announce = []
    a = 0
    for lay in layouts:
        starts.append(len(cams))
        announce.append(a % 30)
        skips = {4: 1, 5: 1, 6: 1, 8: 2, 9: 2}.get(lay.index, 0)
        stops = len(lay.stations)
        a += 2 * stops + 2 * skips
        for entry, _ in lay.stations:
            cams.append("/%s/Stations/%s/StationCamera" % (lay.name, entry["name"]))
        cams.extend(cams[-1:] * skips)

    with open(os.path.join(HERE, "gameplay_base.jsonc")) as f:
        text = f.read()
    compact = lambda v: json.dumps(v, separators=(", ", ": "))
    text = text.replace("@ROUTE_POINTS@", "[\n        " + ",\n        ".join(
        ", ".join(compact(pos(p)) for p in route[i:i + 6]) for i in range(0, len(route), 6)) + "\n      ]")
    text = text.replace("@POSITIONS@", compact(positions))
    text = text.replace("@PARKINGS_POINTS@", "[\n          " + ",\n          ".join(compact(c) for c in cams) + "\n        ]")
    text = text.replace("@PARKING_START_POINTS@", compact(starts))
    text = text.replace("@LEVELS@", compact(["/" + lay.name for lay in layouts]))
    text = text.replace("@STATION_START_INDEX@", compact(announce))
    parts = []
    for lay, obj in zip(layouts, objects):
        parts.append("    // %s: %s\n    %s" % (lay.name, lay.plan["about"], dump(obj, 4)))
    text = text.replace("@LAYOUTS@", ",\n\n".join(parts))
    return text


def dump(v, indent):
    """One object per line where it fits, so the file stays readable and diffs stay small."""
    flat = json.dumps(v, separators=(", ", ": "))
    if len(flat) + indent <= 150 or not isinstance(v, (dict, list)):
        return flat
    pad = " " * (indent + 2)
    if isinstance(v, list):
        return "[\n" + ",\n".join(pad + dump(x, indent + 2) for x in v) + "\n" + " " * indent + "]"
    items = []
    for k, x in v.items():
        items.append(pad + json.dumps(k) + ": " + dump(x, indent + 2))
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def main():
    text = generate()
    if "--check" in sys.argv[1:]:
        with open(OUT) as f:
            if f.read() != text:
                print("citygen: %s is not what tools/city/layouts.json gives; run tools/city/citygen.py" % OUT)
                return 1
        return 0
    with open(OUT, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
