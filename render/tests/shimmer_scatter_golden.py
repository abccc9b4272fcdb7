# The golden scatter of Shimmers.TimeLapseScatterMatchesTheGolden, worked out apart from the game's code: a flat map
# of 20 x 20 hexes (row y starts at column (y + 1) div 2), every hex seen and slowed, two time-lapse pictures of three
# frames, random stream 17 seeded 12345, 50 ticks. Each tick: finished shimmers go (no draws), then the stride
# 250 + r(50), the first index r(stride), and at each index on the map a shimmer with picture r(2).
# Prints, per tick, the new shimmers' hexes and pictures.
# Run: python3 render/tests/shimmer_scatter_golden.py

COLUMNS, ROWS = 20, 20
seed = 12345


def r(n):
    """One draw from the stream: the seed steps, the upper half of seed * n is the value."""
    global seed
    seed = (seed * 134775813 + 1) % (1 << 32)
    return (seed * n) >> 32


ticks = []
for tick in range(50):
    new = []
    stride = 250 + r(50)
    n = r(stride)
    while n // COLUMNS < ROWS:
        row = n // COLUMNS
        column = (row + 1) // 2 + n % COLUMNS
        new.append((column, row, r(2)))
        n += stride
    ticks.append(new)

for new in ticks:
    print("{" + ", ".join("{%d, %d, %d}" % s for s in new) + "},")
