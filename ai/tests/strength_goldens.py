#!/usr/bin/env python3
"""Works out the strength figures that ai/tests/task_records_test.cpp expects, apart from the C++ code.

Run it and copy its lines into the test's tables. Every step is a double operation in the order the rule gives it:
r = D x sqrt(sqrt(max(V, 5) / 10) x max(S, 5) / 20 x max(A, 5) / 10), rounded to the nearest, halves to even; above
250 lives r = ((L - 180) x r) div 820, else 0; the contributions are r x a1, r x a2, r x a3.
"""
import math


def round_half_even(x):
    whole = math.floor(x)
    fraction = x - whole
    result = int(whole)
    if fraction > 0.5 or (fraction == 0.5 and result % 2 != 0):
        result += 1
    return result


def contribution(speed, defence, sight, attack, a, lives):
    inner = math.sqrt(max(sight, 5) / 10.0) * max(speed, 5) / 20.0 * max(attack, 5) / 10.0
    r = round_half_even(defence * math.sqrt(inner))
    r = (lives - 180) * r // 820 if lives > 250 else 0
    return [r * v for v in a]


def weigh(reff, w):
    out = [sum(reff[j][k] * w[k] for k in range(3)) for j in range(3)]
    total = out[0] + out[1] + out[2]
    if total == 0.0:
        return [0.0, 0.0, 0.0]
    return [v / total for v in out]


def compare(a, b):
    w1 = [1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0]
    for _ in range(3):
        w2 = weigh(b, w1)
        w1 = weigh(a, w2)
    ea = sum((a[0][k] + a[1][k] + a[2][k]) * w2[k] for k in range(3))
    eb = sum((b[0][k] + b[1][k] + b[2][k]) * w1[k] for k in range(3))
    if eb == 0.0:
        return (99999.0 if ea > 0.0 else 1.0), w1, w2
    return ea / eb, w1, w2


# speed, defence, sight, attack byte, attack values, lives
CONTRIBUTIONS = [
    (30, 35, 60, 12, (5, 3, 0), 250),
    (30, 35, 60, 12, (5, 3, 0), 251),
    (30, 35, 60, 12, (5, 3, 0), 590),
    (30, 35, 60, 12, (5, 3, 0), 1000),
    (3, 40, 3, 3, (5, 3, 1), 1000),
    (5, 40, 5, 5, (5, 3, 1), 1000),
    (5, 5, 10, 10, (1, 2, 3), 1000),
    (5, 7, 10, 10, (1, 2, 3), 1000),
]

A = [[100, 20, 0], [0, 300, 50], [0, 0, 0]]
B = [[40, 0, 10], [200, 0, 0], [0, 60, 90]]

if __name__ == "__main__":
    for speed, defence, sight, attack, a, lives in CONTRIBUTIONS:
        print(speed, defence, sight, attack, a, lives, "->", contribution(speed, defence, sight, attack, a, lives))
    result, w1, w2 = compare(A, B)
    print("A over B: %.17g" % result)
    print("W1:", ", ".join("%.17g" % v for v in w1))
    print("W2:", ", ".join("%.17g" % v for v in w2))
    result, w1, w2 = compare(B, A)
    print("B over A: %.17g" % result)
    # Equal records: E_A weighs with W2 of pass 5, E_B with W1 of pass 6, which agree only once the weights settle.
    print("A over A: %.17g" % compare(A, A)[0])
    ONE_CLASS = [[30, 20, 0], [0, 0, 0], [0, 0, 0]]
    print("one class over itself: %.17g" % compare(ONE_CLASS, ONE_CLASS)[0])
