#!/usr/bin/python3
# Runs, apart from the code, the vehicle search for the move orders of simulation/tests/vehicle_search_test.cpp and
# prints the result code, the expansions and the best score of each, the lines of its golden tables.
#
# The map is MakeBareMapOf: a vehicle steps onto a hex at 25 (32 on tracks) when the hex is neither an edge hex
# (first and last row, first and last column of each row) nor next to one, and is not walled. The searching vehicle
# moves and is not nervous, so its own body costs nothing; "standing" hexes hold a standing unit or are next to one,
# and a step onto them is blocked (a standing unit in the way).
#
# A state is a hex, a facing (6: any) and, for a vehicle that changes between wheels and tracks, a mode (1 wheels,
# 2 tracks). The vehicle moves m = 2, 1, 3, 5, 4, 6 step in direction (f + 4 + m) mod 6 while the state's first
# moves are below the facing depth; 4 to 6 reverse (twice the cost, and the vehicle then faces away from the step),
# all but 2 and 5 cost 10 more. Beyond the depth the same entries step in the directions 0, 5, 1, 3, 2, 4 at plain
# cost and facing 6. The search that models facing all the way (full) has no depth and packs MIN_PLAN moves; the
# limited one packs seven and drops a move whose hex at the probed facing already costs below the state's cost +
# 25. A vehicle of size 4 reverses onto the hex straight behind at the mean of the step from there and the step
# straight back. A vehicle on foot only goes straight and turns on the spot (7 left, 8 right) at the turning cost; a
# turn that would cost below 0 is not made. A push stores the cost at the state and at facing 6 of its hex (of both
# modes); a state whose cost differs from its entry when taken is skipped.
import heapq

from walker_search_model import DX, DY, UNREACHED, LIMIT, distance, ring

MOVES = [2, 1, 3, 5, 4, 6]
FIXED = [0, 5, 1, 3, 2, 4]
DEPTH = 0x1000000


class VehicleMap:
    def __init__(self, w, h, walls=(), standing=()):
        self.w, self.h = w, h
        self.walls = set()
        for x0, y0, x1, y1 in walls:
            for y in range(y0, y1 + 1):
                for x in range(x0, x1 + 1):
                    self.walls.add((x, y))
        self.standing = set(standing)

    def on_map(self, x, y):
        return 0 <= y < self.h and (y + 1) // 2 <= x <= self.w + (y + 1) // 2 - 1

    def edge(self, x, y):
        return y in (0, self.h - 1) or x in ((y + 1) // 2, self.w + (y + 1) // 2 - 1)

    def inner(self, x, y):
        if not self.on_map(x, y) or self.edge(x, y):
            return False
        return all(self.on_map(x + DX[d], y + DY[d]) and not self.edge(x + DX[d], y + DY[d]) for d in range(6))

    def step(self, x, y, d, tracks, push_through):
        # A step from (x, y) in direction d (6: on the spot) with the penalty of the hex it comes to.
        if not self.on_map(x, y):
            return 0
        tx, ty = x + DX[d], y + DY[d]
        if not self.inner(tx, ty) or (tx, ty) in self.walls:
            return 0
        s = 32 if tracks else 25
        if (tx, ty) in self.standing:
            return s + 3000 if push_through else -1
        return s


def pack(parent, move, limit, seven):
    if parent >= limit:
        return parent
    if parent == 0:
        return move
    groups = (0x10, 0x100, 0x1000, 0x10000, 0x100000, 0x1000000) if seven else (0x10, 0x100, 0x1000)
    for group in groups:
        if parent < group:
            return parent + move * group
    return parent


def find_path(m, start, facing, goal, size=3, full=False, foot=False, out_of_fuel=False, two_mode=0,
              push_through=False, min_plan=16, subst_count=2, subst_incr=2, limit=32000):
    cost, goals = {}, {}
    low, high = [], []
    st = {"phase": 1, "best": 0x7FFF, "moves": 0, "expansions": 0, "aborted": False}
    plan_limit = min_plan if full else DEPTH
    depth = 0x7FFFFFFF if full else DEPTH
    seven = not full

    def cost_of(x, y, f, mode):
        return cost.get((x, y, f, mode), UNREACHED)

    # The goal: the hex at every facing, and its substitute rings when the vehicle cannot stand there.
    gx, gy = goal
    if m.on_map(gx, gy):
        blocked = not m.inner(gx, gy) or (gx, gy) in m.walls or (gx, gy) in m.standing
        goals[goal] = 0
        if blocked:
            for r in range(1, subst_count + 1):
                if r * subst_incr < 255:
                    for hx, hy in ring(gx, gy, r):
                        if m.on_map(hx, hy) and r * subst_incr < goals.get((hx, hy), 255):
                            goals[(hx, hy)] = r * subst_incr

    def current():
        return low if st["phase"] == 1 else high

    def other():
        return high if st["phase"] == 1 else low

    def push(x, y, f, mode, c, move, parent, threshold):
        moves = pack(parent, move, plan_limit, seven)
        if c >= cost_of(x, y, f, mode):
            return
        g = goals.get((x, y), 255)
        if g != 255:
            if c + 5 * g < st["best"]:
                st["best"], st["moves"] = c + 5 * g, moves
            if g == 0:
                return
        into_current = threshold is None or c + 25 * distance(x, y, gx, gy) <= threshold
        st["pushes"] = st.get("pushes", 0) + 1
        heapq.heappush(current() if into_current else other(), (c, -st["pushes"], (x, y, f, mode, moves, c)))
        cost[(x, y, f, mode)] = c
        for k in ((1, 2) if two_mode else (mode,)):
            cost[(x, y, 6, k)] = c

    def pop():
        b = current()
        while b:
            e = heapq.heappop(b)[2]
            if e[5] == cost_of(e[0], e[1], e[2], e[3]):
                return e
        return None

    def expand(e, threshold):
        x, y, f, mode, moves, c = e
        in_depth = moves < depth
        tracks = mode == 2 or (two_mode and not full and not in_depth)
        straight = foot and not two_mode

        def move_cost(hx, hy, d):
            return m.step(hx, hy, d, tracks, push_through)

        for i, mv in enumerate(MOVES):
            reverse = mv >= 4
            if in_depth and straight and mv != 2:
                continue
            if in_depth and reverse and out_of_fuel:
                continue
            d = (f + 4 + mv) % 6 if in_depth else FIXED[i]
            if in_depth and reverse and size == 4:
                nx, ny = x - DX[f], y - DY[f]
                a = move_cost(nx, ny, d)
                if a > 0:
                    r = move_cost(x, y, (f + 3) % 6)
                    a = r if r <= 0 else (a + r) // 2
                s = a
            else:
                nx, ny = x + DX[d], y + DY[d]
                probe = d if in_depth else 6
                if not full and cost_of(nx, ny, probe, mode) < c + 25:
                    continue
                s = move_cost(x, y, d)
            if s <= 0:
                continue
            nf = 6
            if in_depth:
                nf = d
                if reverse:
                    s *= 2
                    nf = (d + 3) % 6
                if mv not in (2, 5):
                    s += 10
            push(nx, ny, nf, mode, c + s, mv, moves, threshold)
        if in_depth and straight:
            t = move_cost(x, y, 6)
            if t >= 0:
                push(x, y, (f + 5) % 6, mode, c + t, 7, moves, threshold)
                push(x, y, (f + 1) % 6, mode, c + t, 8, moves, threshold)
        if two_mode and (full or in_depth):
            push(x, y, f, 3 - mode, c + 30, 10, moves, threshold)

    def run_pass(threshold):
        while True:
            st["expansions"] += 1
            if st["expansions"] > LIMIT:
                st["aborted"] = True
                return
            e = pop()
            if e is None:
                return
            expand(e, threshold)

    push(start[0], start[1], facing, two_mode, 0, 0, 0, None)
    if not m.on_map(gx, gy) or (gx, gy) in m.walls:
        return -1, 0, st["best"]
    threshold = min(25 * distance(start[0], start[1], gx, gy) + 25, limit)
    while True:
        run_pass(threshold)
        st["phase"] = 1 - st["phase"]
        if st["best"] <= threshold:
            break
        threshold += 75
        if not current() or threshold >= limit or st["aborted"]:
            break
    result = -1 if st["best"] == 0x7FFF else st["moves"] & 0xFFFF
    return result, st["expansions"], st["best"]


# The 40 x 40 map of the walker search: a wall across row 20 with a gap at column 15.
WALLED = VehicleMap(40, 40, walls=[(0, 20, 14, 20), (16, 20, 60, 20)])
GOALS = [
    ("through the gap", (30, 30), (30, 10)),
    ("open ground", (25, 25), (29, 27)),
    ("behind", (25, 25), (25, 28)),
    ("to the side of the wall", (20, 22), (26, 22)),
    ("next to the edge", (30, 30), (30, 38)),
]
CASES = [(name, start, goal, size, facing, full)
         for size in (3, 4) for facing in (0, 3) for full in (False, True) for name, start, goal in GOALS]

# Vehicles that change between wheels (mode 1) and tracks (mode 2), of size 3 facing 0, starting on either.
TWO_MODE_CASES = [(name, start, goal, mode, full)
                  for mode in (1, 2) for full in (False, True) for name, start, goal in GOALS[:3]]

# A vehicle on foot on the hex next to a standing unit (the unit and its neighbours are in the way), facing away
# from it; it leaves straight ahead. Without the rule on turns below 0 it would circle between its facings.
BESIDE_STANDING = VehicleMap(40, 40, standing=[(20, 20)] + [(20 + DX[d], 20 + DY[d]) for d in range(6)])

if __name__ == "__main__":
    for name, start, goal, size, facing, full in CASES:
        r, e, b = find_path(WALLED, start, facing, goal, size=size, full=full, push_through=full)
        print('{"%s", %d, %d, %s, {%d, %d}, {%d, %d}, %d, %d, %d},' % (
            name, size, facing, "true" if full else "false", start[0], start[1], goal[0], goal[1], r, e, b))
    for name, start, goal, mode, full in TWO_MODE_CASES:
        r, e, b = find_path(WALLED, start, 0, goal, two_mode=mode, full=full, push_through=full)
        print('{"%s", %d, %s, {%d, %d}, {%d, %d}, %d, %d, %d},' % (
            name, mode, "true" if full else "false", start[0], start[1], goal[0], goal[1], r, e, b))
    r, e, b = find_path(BESIDE_STANDING, (21, 20), 1, (28, 20), foot=True)
    print("beside a standing unit: %#x %d %d" % (r, e, b))
