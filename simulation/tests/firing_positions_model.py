#!/usr/bin/python3
# Works out, apart from the code, the firing positions of a walker around a target on open ground, and prints the
# goldens of FiringPositionsTest.RiflemanOnOpenGroundMatchesTheModel: for each case the goal bytes of the window around
# the target and the number of rings the walk went through.
#
# The walk: rings r = 1, 2, ... around the target hex t (from t + r steps in direction 4, sides 0..5, r hexes each,
# stepping in the side's direction after each). The eye of t is its height level + 8. Per direction of 120 a horizon
# starts at -128. For each hex h of a ring: l = round(sqrt((86 dx - 43 dy)^2 + 5625 dy^2)) (halves to even) for the
# offset h - t; the slope of h's eye is (level(h) + 8 - eye) * 1000 div l, of its ground (level(h) - eye) * 1000 div l
# (held to -128..127); over the directions of h's span the lowest horizon is noted, then each is raised to the ground
# slope; h sees the target when the lowest noted is below its eye's slope. The span of step k of side s of ring r runs
# from round((k - 1.5) * 20 / r + 20 s + 0.501) to round((k - 0.5) * 20 / r + 20 s - 0.499), mod 120. A hex seen with
# l at least min x 86 and margin = max x 86 + 24 * max(0, level(h) - level(t)) + 30 - l >= 0 is a goal: 0 when the
# margin is 86 or more, else 5; a hex within the minimum range keeps the walk going; the walk stops after the first ring
# that had neither.
#
# Integer division truncates towards 0, as in the game.
import math

DX = [0, 1, 1, 0, -1, -1]
DY = [-1, 0, 1, 1, 0, -1]
ROWS = 7
COLUMNS = 9


def div(a, b):
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


def length(dx, dy):
    a = 86 * dx - 43 * dy
    return round(math.sqrt(a * a + 5625 * dy * dy))


def span(r, s, k):
    first = round((k - 1.5) * 20.0 / r + 20.0 * s + 0.501)
    last = round((k - 0.5) * 20.0 / r + 20.0 * s - 0.499)
    return first, last


def ring(r):
    x, y = r * DX[4], r * DY[4]
    for s in range(6):
        for k in range(1, r + 1):
            yield x, y, s, k
            x += DX[s]
            y += DY[s]


def walk(min_range, max_range, levels):
    level = lambda dx, dy: levels.get((dx, dy), 0)
    eye = level(0, 0) + 8
    horizon = [-128] * 120
    goals = {}
    r = 0
    while True:
        r += 1
        in_reach = False
        for dx, dy, s, k in ring(r):
            l = length(dx, dy)
            u = div((level(dx, dy) + 8 - eye) * 1000, l)
            w = max(-128, min(127, div((level(dx, dy) - eye) * 1000, l)))
            lowest = 127
            first, last = span(r, s, k)
            for a in range(first, last + 1):
                lowest = min(lowest, horizon[a % 120])
                horizon[a % 120] = max(horizon[a % 120], w)
            if l < min_range * 86:
                in_reach = True
            if lowest >= u or l < min_range * 86:
                continue
            margin = max_range * 86 + 24 * max(0, level(dx, dy) - level(0, 0)) + 30 - l
            if margin >= 0:
                in_reach = True
                goals[(dx, dy)] = 0 if margin >= 86 else 5
        if not in_reach:
            return goals, r


def window(goals):
    # The rows dy = -7..7; row dy holds the columns dy div 2 - 9 .. dy div 2 + 9 (floor), as the test's window does.
    rows = []
    for dy in range(-ROWS, ROWS + 1):
        shift = dy // 2
        rows.append(" ".join("%02d" % goals[(dx, dy)] if (dx, dy) in goals else ".."
                             for dx in range(shift - COLUMNS, shift + COLUMNS + 1)))
    return rows


CASES = [
    ("flat", {}),
    ("a hill on ring 8 beyond the last ring in reach", {(8, 4): 6}),
    ("a rise on ring 7 keeps the walk going to the hill", {(8, 4): 6, (7, 3): 3}),
]

for name, levels in CASES:
    goals, rings = walk(1, 5, levels)
    print("// %s: %d rings" % (name, rings))
    for row in window(goals):
        print('"%s",' % row)
