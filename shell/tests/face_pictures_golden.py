# The goldens of FacePicturesTest's pixel case, worked out apart from the game's code: a 4 x 2 picture (top row
# first) in 5-6-5 or 5-5-5 screen pixels, widened to 32 bits with the bits below each channel set, averaged to 2 x 1
# in fixed point (1024 units a source pixel; the last cell of a span weighs 1023, each cell's share cut down, the sum
# cut down by the area), and narrowed again. On a 5-5-5 screen bit 15 takes the low bit of the alpha byte (255).
# Run: python3 shell/tests/face_pictures_golden.py

TOP = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]
BOTTOM = [(16, 32, 64), (200, 100, 50), (8, 8, 8), (0, 0, 0)]
BITS = {"565": (5, 6, 5), "555": (5, 5, 5)}


def widen(colour, bits):
    return tuple(((c >> (8 - b)) << (8 - b)) | ((1 << (8 - b)) - 1) for c, b in zip(colour, bits))


def narrow(colour, form):
    r, g, b = colour
    if form == "565":
        return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)
    return 0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)


for form, bits in BITS.items():
    rows = [[widen(c, bits) for c in TOP], [widen(c, bits) for c in BOTTOM]]
    out = []
    for t in range(2):
        sums = [0, 0, 0]
        for i, wy in ((0, 1024), (1, 1023)):
            for j, wx in ((2 * t, 1024), (2 * t + 1, 1023)):
                for k in range(3):
                    sums[k] += rows[i][j][k] * wx * wy // 1024
        out.append(narrow(tuple(s // 4096 for s in sums), form))
    print(form, ", ".join("0x%04X" % p for p in out))
