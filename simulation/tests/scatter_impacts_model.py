#!/usr/bin/python3
# Works out, apart from the code, the five missiles of a salvo for simulation/tests/shots_test.cpp and prints the
# lines of its golden table: edition, seed of random stream 11, from-hex, to-hex, then the hex and node of each
# missile (-1 -1 -1 off the map).
#
# The map is MakeFlatMap(40, 30): rows 0..29, row y holding the columns (y + 1) div 2 .. 40 + (y + 1) div 2 - 1, every
# node at height 0. A hex centre lies at (columnStep x - halfWidth y, rowStep y); node (nx, ny) at
# (halfWidth nx - halfWidth, cornerTip ny - cornerRise nx - cornerRise); the centre node of hex (x, y) is
# (2x - y + 1, x + y + 1) and corner d is that node moved by the direction offsets (d = 6: the centre).
# A draw with range n: seed := seed * 134775813 + 1 mod 2^32, giving (seed * n) >> 32.
#
# The salvo: k the vertical squash (173/225 small, 519/700 full); dx, dy / k from the from-centre S to the to-centre T;
# the heading from screen-up (arctan(-dx / dy), plus pi when dy > 0; pi/2 or 3 pi/2 when dy = 0); for i = 1..5 two
# draws a, r of range 41; the angle heading + (10 i - 30)(a + 80) / 100 degrees, the length L (r + 80) / 100; the point
# (Sx + l sin, Sy - l cos k) rounded half to even; the nearest hex centre closer than sqrt(800) (first in row and
# column order), then the nearest of its seven nodes (first of 0..6).
import math

EDITIONS = {
    "Small": dict(column=18, row=12, half=9, rise=4, tip=8, k=173 / 225),
    "Full": dict(column=28, row=18, half=14, rise=6, tip=12, k=519 / 700),
}
DX = [0, 1, 1, 0, -1, -1, 0]
DY = [-1, 0, 1, 1, 0, -1, 0]
W, H = 40, 30


class Stream:
    def __init__(self, seed):
        self.seed = seed

    def draw(self, n):
        self.seed = (self.seed * 134775813 + 1) & 0xFFFFFFFF
        return (self.seed * n) >> 32


def hexes():
    for y in range(H):
        first = (y + 1) // 2
        for x in range(first, first + W):
            yield x, y


def salvo(e, seed, sx, sy, tx, ty):
    centre = lambda x, y: (e["column"] * x - e["half"] * y, e["row"] * y)
    node = lambda nx, ny: (e["half"] * nx - e["half"], e["tip"] * ny - e["rise"] * nx - e["rise"])
    k = e["k"]
    s, t = centre(sx, sy), centre(tx, ty)
    dx = t[0] - s[0]
    dy = (t[1] - s[1]) / k
    length = math.sqrt(dx * dx + dy * dy)
    if dy != 0:
        heading = math.atan(-dx / dy) + (math.pi if dy > 0 else 0)
    else:
        heading = math.pi / 2 if dx >= 0 else 3 * math.pi / 2
    stream = Stream(seed)
    out = []
    for i in range(1, 6):
        a = stream.draw(41)
        r = stream.draw(41)
        phi = heading + (10 * i - 30) * (a + 80) / 100 * math.pi / 180
        reach = length * (r + 80) / 100
        px = round(s[0] + reach * math.sin(phi))
        py = round(s[1] - reach * math.cos(phi) * k)
        best, found = 800, None
        for x, y in hexes():
            c = centre(x, y)
            d = (c[0] - px) ** 2 + (c[1] - py) ** 2
            if d < best:
                best, found = d, (x, y)
        if found is None:
            out.append((-1, -1, -1))
            continue
        x, y = found
        cx, cy = 2 * x - y + 1, x + y + 1
        dists = [(node(cx + DX[d], cy + DY[d])[0] - px) ** 2 + (node(cx + DX[d], cy + DY[d])[1] - py) ** 2
                 for d in range(7)]
        out.append((x, y, dists.index(min(dists))))
    return out


CASES = [(99, 10, 10, 20, 10), (7, 10, 10, 14, 18), (12345, 20, 15, 12, 6), (99, 3, 0, 13, 0), (4242, 30, 25, 22, 28)]

for name, e in EDITIONS.items():
    for seed, sx, sy, tx, ty in CASES:
        missiles = ", ".join("{%d, %d, %d}" % m for m in salvo(e, seed, sx, sy, tx, ty))
        print("{core::EditionKind::%s, %d, %d, %d, %d, %d, {{%s}}}," % (name, seed, sx, sy, tx, ty, missiles))
