#!/usr/bin/env python3
"""A separate model of the action clock on a slowed hex, made by the same procedure (Python's float is an IEEE
double; struct rounds to float32).

Prints the acting pattern that action_clock_test.cpp expects: 100 ticks of an object on a hex whose slowdown is 700,
its clock starting at 1, one character a tick, "x" when the object acts and "." when it does not. Each tick the clock
loses 1 when it is at least 1 (exact in float32), then grows by (1000 - 700) / 1000 worked out in double, the sum
rounded to float32 at once; the object acts when the clock is then at least 1.
"""
import struct


def float32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


clock = float32(1.0)
pattern = []
for tick in range(100):
    if clock >= 1.0:
        clock = float32(clock - 1.0)
    clock = float32(clock + (1000 - 700) / 1000.0)
    pattern.append("x" if clock >= 1.0 else ".")
print("".join(pattern))
print("acts %d of 100, clock at the end %.9g" % (pattern.count("x"), clock))
