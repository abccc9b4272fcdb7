# The golden hash of OverlayTexts.StaticNoiseOnAFaceMatchesTheGolden, worked out apart from the game's code: an
# 80 x 100 face whose pixel (x, y) starts as (x * 517 + y * 33) mod 65536, the radio noise drawn from random stream
# 18 seeded 12345, FNV-1a (64 bits) over the pixel words, row by row, low byte first.
# Run: python3 render/tests/static_noise_golden.py

WIDTH, HEIGHT = 80, 100
seed = 12345


def r(n):
    """One draw from the stream: the seed steps, the upper half of seed * n is the value."""
    global seed
    seed = (seed * 134775813 + 1) % (1 << 32)
    return (seed * n) >> 32


def pixel(red, green, blue):
    """A 5-6-5 screen word."""
    return ((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3)


face = [[(x * 517 + y * 33) % 65536 for x in range(WIDTH)] for y in range(HEIGHT)]

jolt = 2 + r(3) if r(100) == 0 else 0
for row in face:
    shift = jolt + r(4)
    # The row slides left; its last pixels stay as they were.
    row[: WIDTH - shift] = row[shift:]
    run = 0
    for x in range(WIDTH):
        if run == 0 and r(100) <= 4:
            first = r(4)
            second = r(4)
            run = 1 + first + second
        if run == 0:
            continue
        run -= 1
        c = 80 + r(64)
        red = c + r(16)
        green = c + r(16)
        blue = c + r(16)
        row[x] = pixel(red, green, blue)

h = 0xCBF29CE484222325
for row in face:
    for word in row:
        for byte in (word & 0xFF, word >> 8):
            h ^= byte
            h = (h * 0x100000001B3) % (1 << 64)
print(f"0x{h:016X}")
