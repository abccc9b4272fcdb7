# The golden run of Waves.OneWaveFollowsTheGolden, worked out apart from the game's code: one shore path from
# (100, 200) of 60 steps, step i with direction i mod 8 and speed class i mod 4; one wave wanted; the machine-local
# stream seeded 777; 100 ticks. Prints per tick the wave's point, current step and its two frames.
# Run: python3 render/tests/wave_golden.py

DIRS = [(0, -1), (1, -1), (1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1)]
STEPS = [(i % 8) | ((i % 4) << 4) for i in range(60)]
START = (100, 200)
seed = 777


def r(n):
    global seed
    seed = (seed * 134775813 + 1) % (1 << 32)
    return (seed * n) >> 32


def new_wave():
    while True:
        r(1)  # the path: one path of 42 steps or more
        n = len(STEPS)
        a, b = r(n), r(n)
        if b < a:
            a, b = b, a
        x, y = START
        for s in range(a):
            dx, dy = DIRS[STEPS[s] & 15]
            x, y = x + dx, y + dy
        fade_length = 20 + r(21) if b - a - 20 > 40 else 20 + r(max(b - a - 39, 0))
        current = r(6) + 1
        if b - a >= 41:
            return dict(last=b, step=a, acc=0, x=x, y=y, fade=0, fade_length=fade_length, prev=0, cur=current)


w = None
for tick in range(100):
    if w is None:
        w = new_wave()
    w["acc"] += 6 * (STEPS[w["step"]] >> 4) + 32
    while w["acc"] > 64 and w["step"] <= w["last"]:
        dx, dy = DIRS[STEPS[w["step"]] & 15]
        w["x"] += dx
        w["y"] += dy
        w["step"] += 1
        w["acc"] -= 64
        w["fade"] += 1
        if w["fade"] >= w["fade_length"] and w["step"] < w["last"]:
            w["prev"] = w["cur"]
            if w["last"] - w["step"] > 39:
                w["cur"] = r(5) + 1
                if w["cur"] == w["prev"]:
                    w["cur"] = 6
                w["fade"] = 0
                w["fade_length"] = 20 + r(21)
            else:
                w["cur"] = 0
                w["fade"] = 0
                w["fade_length"] = w["last"] - w["step"]
    if w["step"] > w["last"]:
        w = new_wave()
    print("{%d, %d, %d, %d, %d}," % (w["x"], w["y"], w["step"], w["prev"], w["cur"]))
