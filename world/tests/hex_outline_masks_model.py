#!/usr/bin/env python3
"""A separate model of the edge curve masks, walking each curve the same way in IEEE doubles (Python's float).

Prints one line per case for hex_outline_masks_test.cpp: edition, type, A, B and then, for every mask row from the
first x to the last, the marked y values of that row as "lo:hi" (every row holds one run or none, "-"). Python's
round() on a float rounds halves to even, as the game does.

The curve runs from P0 = (a0, A) to P3 = (a3, B) with control points pulled towards the origin by the bend factor;
the walk starts at t = 0 with a step of 0.000025, doubles the step while the rounded a stays on the last marked row,
halves it and steps back when it skips a row, and jumps to t = 1 after marking the row before the last.
"""

EDITIONS = {
    "small": {"first_x": -4, "rows": 9, "k": 0.5, "wide": (-4, 4), "short": 3, "long": 4},
    "full": {"first_x": -7, "rows": 14, "k": 0.25, "wide": (-7, 6), "short": 6, "long": 6},
}

CASES = [(0, 0, 0), (3, -2, 0), (5, 8, 3), (6, 0, 1), (-2, 4, 5), (4, 3, 2), (7, -1, 4), (20, -20, 0), (-20, 20, 3)]


def curve_mask(edition, a_end, b_end, curve_type):
    e = EDITIONS[edition]
    k = e["k"]
    rows = {x: set() for x in range(e["first_x"], e["first_x"] + e["rows"])}
    if curve_type in (0, 3):
        a0, a3 = e["wide"]
        pull_first = 1 - k
    else:
        a0, a3 = 0, (e["short"] if curve_type in (1, 5) else e["long"])
        pull_first = k
    # Q = P + pull * (origin - P), each coordinate rounded.
    q1 = (round(a0 * (1 - pull_first)), round(a_end * (1 - pull_first)))
    q2 = (round(a3 * k), round(b_end * k))
    p0 = (a0, a_end)
    p3 = (a3, b_end)
    bound = max(a_end, b_end) if curve_type in (0, 3) else a_end

    def mark(f, i):
        x = -1 - f if curve_type in (1, 5) else f
        if x not in rows:
            return
        for j in range(i, bound + 1):
            y = -j if curve_type in (1, 2, 3) else j
            if -13 <= y <= 12:
                rows[x].add(y)

    def point(t):
        s = 1 - t
        c = (s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t)
        a = c[0] * p0[0] + c[1] * q1[0] + c[2] * q2[0] + c[3] * p3[0]
        b = c[0] * p0[1] + c[1] * q1[1] + c[2] * q2[1] + c[3] * p3[1]
        return round(a), round(b)

    t, step = 0.0, 0.000025
    f, i = point(t)
    mark(f, i)
    last = f
    t += step
    while last != a3:
        f, i = point(t)
        if f <= last:
            step *= 2
            t += step
        elif f > last + 1:
            step /= 2
            t -= step
        else:
            mark(f, i)
            last = f
            t = 1.0 if f == a3 - 1 else t + step
    out = []
    for x in sorted(rows):
        ys = sorted(rows[x])
        assert ys == list(range(ys[0], ys[-1] + 1)) if ys else True
        out.append(f"{ys[0]}:{ys[-1]}" if ys else "-")
    return " ".join(out)


def main():
    for edition in EDITIONS:
        for a_end, b_end, curve_type in CASES:
            print(f'{{"{edition}", {curve_type}, {a_end}, {b_end}, "{curve_mask(edition, a_end, b_end, curve_type)}"}},')


if __name__ == "__main__":
    main()
