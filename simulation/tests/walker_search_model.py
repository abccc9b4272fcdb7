#!/usr/bin/python3
# Runs, apart from the code, the walker search for the move orders of simulation/tests/walker_search_test.cpp and
# prints the result code, the expansions and the best score of each, the lines of its golden table. The automatic
# search runs the same expansion in five passes without the estimate.
#
# The map is MakeBareMapOf: every hex costs 25 to step on, except the hexes of the map's edge (first and last row,
# first and last column of each row), which no walker enters, and the hexes of the walls. Row y of a map w hexes wide
# holds the columns (y + 1) div 2 to w + (y + 1) div 2 - 1. A standing unit on a hex makes it impassable.
#
# The search: two buckets, each taken cheapest first and, of equal costs, the entry pushed last first (a heap on
# cost and push number); new states whose estimate (cost + 25 x hex distance to the goal) is at most the threshold go into the current
# bucket. An expansion counts one first (the 36,001st aborts), takes a live entry (its cost still the hex's best),
# and tries the directions 0, 5, 1, 3, 2, 4: a neighbour whose best cost is above the entry's cost + 25 is pushed
# with the step cost when that is above 0. A push packs the move into the parent's first moves while they are below
# MIN_PLAN, scores a goal byte (cost + 5 x byte, strictly lower wins) and does not push a goal (byte 0).
import heapq

DX = [0, 1, 1, 0, -1, -1, 0]
DY = [-1, 0, 1, 1, 0, -1, 0]
ORDER = [0, 5, 1, 3, 2, 4]
UNREACHED = 0x7FFF
LIMIT = 36000


def distance(x1, y1, x2, y2):
    dx, dy = x1 - x2, y1 - y2
    if (dx < 0) == (dy < 0):
        return max(abs(dx), abs(dy))
    return abs(dx) + abs(dy)


class Map:
    def __init__(self, w, h, walls=(), standing=()):
        self.w, self.h = w, h
        self.walls = set()
        for x0, y0, x1, y1 in walls:
            for y in range(y0, y1 + 1):
                for x in range(x0, x1 + 1):
                    if self.on_map(x, y):
                        self.walls.add((x, y))
        self.standing = set(standing)

    def on_map(self, x, y):
        return 0 <= y < self.h and (y + 1) // 2 <= x <= self.w + (y + 1) // 2 - 1

    def foot(self, x, y):
        if not self.on_map(x, y) or (x, y) in self.walls:
            return 0
        if y in (0, self.h - 1) or x in ((y + 1) // 2, self.w + (y + 1) // 2 - 1):
            return 0
        return 25


def ring(x, y, r):
    hx, hy = x + r * DX[4], y + r * DY[4]
    for side in range(6):
        for _ in range(r):
            yield hx, hy
            hx += DX[side]
            hy += DY[side]


def pack(parent, move, limit):
    if parent >= limit:
        return parent
    if parent == 0:
        return move
    for group in (0x10, 0x100, 0x1000):
        if parent < group:
            return parent + move * group
    return parent


def find_path(m, start, goal, min_plan=16, subst_count=2, subst_incr=2, limit=32000, automatic=False):
    cost, goals = {}, {}
    low, high = [], []
    state = {"phase": 1, "best": 0x7FFF, "moves": 0, "expansions": 0, "aborted": False, "pushes": 0}

    def lower(x, y, v):
        if m.on_map(x, y) and v < goals.get((x, y), 255):
            goals[(x, y)] = v

    # The goal: the hex itself, and its substitute rings when a walker cannot stand there.
    gx, gy = goal
    if m.on_map(gx, gy):
        blocked = m.foot(gx, gy) == 0 or goal in m.standing
        goals[goal] = 0
        if blocked:
            for r in range(1, subst_count + 1):
                if r * subst_incr < 255:
                    for hx, hy in ring(gx, gy, r):
                        lower(hx, hy, r * subst_incr)

    def current():
        return low if state["phase"] == 1 else high

    def other():
        return high if state["phase"] == 1 else low

    def push(x, y, into_current, c, move, parent):
        moves = pack(parent, move, min_plan)
        if c >= cost.get((x, y), UNREACHED):
            return
        g = goals.get((x, y), 255)
        if g != 255:
            if c + 5 * g < state["best"]:
                state["best"], state["moves"] = c + 5 * g, moves
            if g == 0:
                return
        state["pushes"] += 1
        heapq.heappush(current() if into_current else other(), (c, -state["pushes"], (x, y, moves, c)))
        cost[(x, y)] = c

    def pop():
        b = current()
        while b:
            e = heapq.heappop(b)[2]
            if e[3] == cost[(e[0], e[1])]:
                return e
        return None

    def step(x, y):
        if (x, y) in m.standing:
            return 0
        return m.foot(x, y)

    def run_pass(threshold):
        while True:
            state["expansions"] += 1
            if state["expansions"] > LIMIT:
                state["aborted"] = True
                return
            e = pop()
            if e is None:
                return
            x, y, moves, c = e
            for d in ORDER:
                nx, ny = x + DX[d], y + DY[d]
                if cost.get((nx, ny), UNREACHED) <= c + 25:
                    continue
                s = step(nx, ny)
                if s > 0:
                    nc = c + s
                    guess = nc if automatic else nc + 25 * distance(nx, ny, gx, gy)
                    push(nx, ny, guess <= threshold, nc, d + 1, moves)

    push(start[0], start[1], True, 0, 0, 0)
    if automatic:
        # The automatic search's five passes without the estimate, to the end whatever the abort.
        for k in range(1, 6):
            threshold = limit * k // 5
            run_pass(threshold)
            state["phase"] = 1 - state["phase"]
            if not current() or threshold >= limit:
                break
        result = state["moves"] & 0xFFFF if state["best"] <= threshold else -1
        return result, state["expansions"], state["best"]
    if not m.on_map(gx, gy) or (gx, gy) in m.walls:
        return -1, 0, state["best"]
    threshold = min(25 * distance(start[0], start[1], gx, gy) + 25, limit)
    while True:
        run_pass(threshold)
        state["phase"] = 1 - state["phase"]
        if state["best"] <= threshold:
            break
        threshold += 75
        if not current() or threshold >= limit or state["aborted"]:
            break
    result = -1 if state["best"] == 0x7FFF else state["moves"] & 0xFFFF
    return result, state["expansions"], state["best"]


# The 40 x 40 map: a wall across row 20 (columns 10..49) with a gap at column 15.
WALLED = Map(40, 40, walls=[(0, 20, 14, 20), (16, 20, 60, 20)])
CASES = [
    ("through the gap", (30, 30), (30, 10)),
    ("back through the gap", (40, 15), (22, 28)),
    ("open ground", (25, 25), (28, 27)),
    ("beside the wall", (20, 21), (24, 21)),
    ("start on the goal", (20, 5), (20, 5)),
    ("goal in the wall", (30, 30), (35, 20)),
    ("goal off the map", (30, 30), (0, 30)),
    ("goal on the edge", (20, 10), (20, 0)),
    ("goal in the gap", (18, 25), (15, 20)),
]


def walled_in(x, y):
    return [(x + DX[d], y + DY[d], x + DX[d], y + DY[d]) for d in range(6)]


# The largest open map, 161 x 200 (the grid holds w + h div 2 <= 261), with two hexes walled in: (140, 180) free,
# and (105, 195) held by a standing unit, with substitute rings of 127 and 254. The search to the first ends with
# the whole map searched and no path; the search to the second reaches its second ring; neither reaches the cap.
LARGEST = Map(161, 200, walls=walled_in(140, 180) + walled_in(105, 195), standing=[(105, 195)])


if __name__ == "__main__":
    for name, start, goal in CASES:
        r, e, b = find_path(WALLED, start, goal)
        print('{"%s", {%d, %d}, {%d, %d}, %d, %d, %d},' % (name, start[0], start[1], goal[0], goal[1], r, e, b))
    for plan in (16, 256, 4096):
        r, e, b = find_path(WALLED, (20, 30), (26, 30), min_plan=plan)
        print("MIN_PLAN %d: %#x %d" % (plan, r, e))
    r, e, b = find_path(LARGEST, (20, 10), (140, 180), subst_count=2, subst_incr=127)
    print("walled in: %d %d %d" % (r, e, b))
    r, e, b = find_path(LARGEST, (155, 3), (105, 195), subst_count=2, subst_incr=127)
    print("passed: %#x %d %d" % (r, e, b))
    r, e, b = find_path(LARGEST, (20, 10), (140, 180), subst_count=2, subst_incr=127, automatic=True)
    print("automatic, walled in: %d %d %d" % (r, e, b))
    r, e, b = find_path(WALLED, (30, 30), (30, 10), automatic=True)
    print("automatic, through the gap: %d %d %d" % (r, e, b))
