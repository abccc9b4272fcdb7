# The golden image hash of GroundImageTest.AFourByFourMapGivesTheImageOfTheTriangleRule, worked out apart from
# the game's code: the corners of each hex (centre first, then the ring from the top corner clockwise) as the
# test's 4 x 4-hex map gives them (small edition, relative to the map's pixel bounds, with each node's shade value),
# filled triangle by triangle with noise from random stream 2 seeded 12345; FNV-1a over the image's rows.
# Run: python3 render/tests/ground_image_golden.py

WIDTH, HEIGHT = 134, 164
# Ground type, then seven corners (x, y, shade).
HEXES = [
    (1, [(36, 63, 0), (36, 56, -1), (45, 60, -2), (45, 66, 2), (36, 70, 1), (27, 68, 4), (27, 60, 1)]),
    (2, [(54, 62, 4), (54, 56, 2), (63, 56, 7), (63, 63, 0), (54, 67, 6), (45, 66, 2), (45, 60, -2)]),
    (1, [(72, 60, -3), (72, 52, 0), (81, 56, -10), (81, 64, -6), (72, 67, -4), (63, 63, 0), (63, 56, 7)]),
    (2, [(90, 62, -15), (90, 56, -10), (99, 60, -5), (99, 67, -9), (90, 68, -10), (81, 64, -6), (81, 56, -10)]),
    (1, [(45, 74, 9), (45, 66, 2), (54, 67, 6), (54, 75, 12), (45, 82, 9), (36, 78, 5), (36, 70, 1)]),
    (1, [(63, 71, 0), (63, 63, 0), (72, 67, -4), (72, 75, -2), (63, 79, 6), (54, 75, 12), (54, 67, 6)]),
    (1, [(81, 72, -3), (81, 64, -6), (90, 68, -10), (90, 76, -5), (81, 80, -3), (72, 75, -2), (72, 67, -4)]),
    (1, [(99, 74, -9), (99, 67, -9), (108, 71, -2), (108, 79, -1), (99, 83, -3), (90, 76, -5), (90, 68, -10)]),
    (3, [(36, 87, 6), (36, 78, 5), (45, 82, 9), (45, 91, 4), (36, 95, 1), (27, 92, 3), (27, 84, 5)]),
    (1, [(54, 86, 13), (54, 75, 12), (63, 79, 6), (63, 88, 9), (54, 94, 7), (45, 91, 4), (45, 82, 9)]),
    (1, [(72, 84, 0), (72, 75, -2), (81, 80, -3), (81, 88, -6), (72, 92, 4), (63, 88, 9), (63, 79, 6)]),
    (2, [(90, 86, -6), (90, 76, -5), (99, 83, -3), (99, 92, -1), (90, 96, -6), (81, 88, -6), (81, 80, -3)]),
    (1, [(45, 99, 3), (45, 91, 4), (54, 94, 7), (54, 102, 3), (45, 107, 2), (36, 103, 0), (36, 95, 1)]),
    (1, [(63, 98, 6), (63, 88, 9), (72, 92, 4), (72, 102, 0), (63, 106, 0), (54, 102, 3), (54, 94, 7)]),
    (3, [(81, 98, -4), (81, 88, -6), (90, 96, -6), (90, 104, -2), (81, 108, 0), (72, 102, 0), (72, 92, 4)]),
    (1, [(99, 100, 0), (99, 92, -1), (108, 96, 0), (108, 104, 0), (99, 108, 0), (90, 104, -2), (90, 96, -6)]),
]

class Stream:
    def __init__(self, seed):
        self.seed = seed

    def draw(self, n):
        self.seed = (self.seed * 134775813 + 1) % 2**32
        return (self.seed * n) >> 32


def nearest(v):
    return int(round(v))  # Python rounds halves to the even neighbour


def edge(p, q, y):
    if q[1] == p[1]:
        return p[0], p[2]
    return (nearest((q[0] - p[0]) * (y - p[1]) / (q[1] - p[1]) + p[0]),
            nearest((q[2] - p[2]) * (y - p[1]) / (q[1] - p[1]) + p[2]))


def triangle(image, stream, ground, a, b, c):
    if a[1] > b[1]:
        a, b = b, a
    if b[1] > c[1]:
        b, c = c, b
    if a[1] > b[1]:
        a, b = b, a
    for y in range(a[1], c[1] + 1):
        if y < 0 or y >= HEIGHT:
            continue
        xa, ha = edge(a, c, y)
        if y < b[1]:
            xb, hb = edge(a, b, y)
        elif y > b[1]:
            xb, hb = edge(b, c, y)
        else:
            xb, hb = b[0], b[2]
        if xa > xb:
            xa, xb, ha, hb = xb, xa, hb, ha
        for x in range(xa, xb + 1):
            if x < 0 or x >= WIDTH:
                continue
            r1 = stream.draw(600)
            h = ha if xa == xb else ha + (hb - ha) * (x - xa) / (xb - xa)
            h += r1 / 100
            r2 = stream.draw(600)
            s = min(max(nearest((h - r2 / 100) / 6) + 8, 0), 15)
            image[y][x] = 16 * (ground - 1) + s


def main():
    image = [[0] * WIDTH for _ in range(HEIGHT)]
    stream = Stream(12345)
    for ground, corners in HEXES:
        centre, ring = corners[0], corners[1:]
        for k in range(6):
            triangle(image, stream, ground, centre, ring[k], ring[(k + 1) % 6])
    h = 1469598103934665603
    for row in image:
        for v in row:
            h = ((h ^ v) * 1099511628211) % 2**64
    print(h)


main()
