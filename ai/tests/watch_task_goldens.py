#!/usr/bin/env python3
"""Works out what ai/tests/attack_task_test.cpp and ai/tests/patrol_task_test.cpp expect, apart from the C++ code.

Run it and copy its lines into the tests' tables.

Attack priorities: W2 is the second weight vector of the comparison of the fighters' strength A with the found
strength B (the comparison of strength_goldens.py). A target that cannot fight is rated -1; otherwise with
A = lives x defence: 100 when A <= 0, else B / F with B = a1 w1 + a2 w2 + a3 w3 and F = w1 / A + w2 / A + w3 / A
(100 when F is 0, 1 when B / F is 0). The best is the first target, replaced only by a strictly higher rating; every
-1 becomes (highest + 1) x 1.2 and the best. Priority = round(100 / best x rating), for a human + round(age / 5), both
rounded to the nearest, halves to even.

Patrol picks: the streams are seeded from one number by 22 draws of range 2147483647 (stream 12 takes the twelfth);
a draw of range n advances the seed to seed x 134775813 + 1 (mod 2^32) and gives (seed x n) >> 32. A pick draws a
column, then a row; every sixth draw lowers the threshold (from 10) by one before the test; the cell is taken when its
age is at least the threshold or the threshold is 0. Up to 100 picks, the first free hex taken.
"""
from strength_goldens import compare, round_half_even


def rate(targets, w2):
    ratings = []
    highest = 0.0
    best = 0
    for can_fight, lives, defence, attack, human, age in targets:
        rating = -1.0
        if can_fight:
            a = float(lives * defence)
            if a <= 0.0:
                rating = 100.0
            else:
                b = attack[0] * w2[0] + attack[1] * w2[1] + attack[2] * w2[2]
                f = w2[0] / a + w2[1] / a + w2[2] / a
                rating = 100.0 if f == 0.0 else b / f
                if rating == 0.0:
                    rating = 1.0
        if rating > highest:
            highest = rating
            best = len(ratings)
        ratings.append(rating)
    unfit = (highest + 1.0) * 1.2
    for k, rating in enumerate(ratings):
        if rating == -1.0:
            ratings[k] = unfit
            best = k
    priorities = []
    for k, (can_fight, lives, defence, attack, human, age) in enumerate(targets):
        p = round_half_even(100.0 / ratings[best] * ratings[k])
        if human:
            p += round_half_even(age / 5.0)
        priorities.append(p)
    return priorities


# The fighters' strength and the found strength of the comparison.
FIGHTERS = [[400, 240, 0], [100, 300, 60], [0, 0, 0]]
FOUND = [[120, 0, 30], [60, 300, 90], [20, 10, 50]]

# can fight, lives, defence, attack values, human, age
CASES = {
    "a worker among fighters": [
        (True, 1000, 30, (5, 3, 0), True, 0),
        (False, 1000, 10, (0, 0, 0), True, 0),
        (True, 600, 20, (2, 8, 1), False, 0),
    ],
    "fighters only: the best rates 100": [
        (True, 700, 25, (4, 4, 4), False, 0),
        (True, 1000, 40, (6, 1, 0), False, 0),
    ],
    "no defence rates 100": [
        (True, 1000, 0, (9, 9, 9), False, 0),
        (True, 300, 10, (1, 1, 1), False, 0),
    ],
    "a human adds its age": [
        (True, 900, 30, (5, 3, 0), True, 12),
        (True, 900, 30, (5, 3, 0), True, 38),
        (True, 900, 30, (5, 3, 0), False, 38),
    ],
    "no attack values rate 1": [
        (True, 1000, 30, (0, 0, 0), False, 0),
        (True, 1000, 30, (5, 3, 0), False, 0),
    ],
}


def draw(seed, n):
    seed = (seed * 134775813 + 1) & 0xFFFFFFFF
    return seed, (seed * n) >> 32


def stream_seed(seed, stream):
    value = 0
    for _ in range(stream):
        seed, value = draw(seed, 2147483647)
    return value


def hex_distance(x1, y1, x2, y2):
    dx, dy = x1 - x2, y1 - y2
    if (dx < 0) == (dy < 0):
        return max(abs(dx), abs(dy))
    return abs(dx) + abs(dy)


# The patrol grid of the test: a circle of radius 3 around (10, 8), every hex on the map and free; the cell of column
# c and row r (from the box's corner (7, 5)) is 0 outside the circle, else its age (c x 7 + r x 3) mod 12 + 1.
def patrol_grid():
    grid = {}
    for r in range(7):
        for c in range(7):
            inside = hex_distance(7 + c, 5 + r, 10, 8) <= 3
            grid[(c, r)] = (c * 7 + r * 3) % 12 + 1 if inside else 0
    return grid


def patrol_hexes(count):
    grid = patrol_grid()
    seed = stream_seed(1, 12)
    hexes = []
    for _ in range(count):
        threshold, drawn = 10, 0
        while True:
            seed, column = draw(seed, 7)
            seed, row = draw(seed, 7)
            drawn += 1
            if drawn == 6:
                threshold -= 1
                drawn = 0
            if grid[(column, row)] >= threshold or threshold <= 0:
                break
        hexes.append((7 + column, 5 + row))
    return hexes


if __name__ == "__main__":
    result, w1, w2 = compare(FIGHTERS, FOUND)
    print("W2:", ", ".join("%.17g" % v for v in w2))
    for name, targets in CASES.items():
        print(name, "->", rate(targets, w2))
    print("patrol hexes:", ", ".join("{%d, %d}" % h for h in patrol_hexes(20)))
