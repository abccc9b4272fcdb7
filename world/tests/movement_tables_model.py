#!/usr/bin/env python3
"""A separate model of the two speed tables in exact rational arithmetic.

Prints the CRC-32 that movement_tables_test.cpp expects: the walker table for move directions 0..5 and slope blocks
0..53 (65 entries each), then the vehicle table for movement types 1..7 (1217 entries each), every entry as a
little-endian int16. Also prints how many entries lie exactly halfway between two integers.
"""
import struct
import zlib
from fractions import Fraction

GROUND = [100 + 2 * l for l in range(16)]
TOP = [100 + 6 * l for l in range(16)]
SLOPE = [[10, 10, 10, 10], [13, 12, 10, 7], [16, 14, 12, 9], [20, 18, 14, 12], [24, 21, 16, 14],
         [0, 0, 0, 0], [0, 0, 0, 0]]
ONE = [100, 120, 160, 160, 220, 0, 0, 0, 0, 0, 90, 120, 80, 130, 0, 0, 0, 0, 0]
TWO = [100, 110, 130, 130, 150, 150, 200, 200, 250, 0, 90, 120, 80, 130, 90, 150, 110, 180, 0]
CLASS = {1: ONE, 2: TWO, 3: ONE,
         4: [100, 110, 130, 130, 150, 150, 200, 170, 250, 0] + TWO[10:],
         5: ONE,
         6: [130, 150, 170, 170, 200, 200, 270, 270, 330, 0, 120, 160, 110, 170, 120, 200, 150, 240, 0],
         7: [100, 100, 100, 100, 100, 0, 0, 0, 0, 0, 100, 100, 100, 100, 0, 0, 0, 0, 0]}

ties = {"walker": 0, "vehicle": 0}


def rounded(q, table):
    whole, rest = divmod(q, 1)  # floor and a fraction in [0, 1)
    if rest == Fraction(1, 2):
        ties[table] += 1
        return int(whole) if whole % 2 == 0 else int(whole) + 1
    return int(whole) + (1 if rest > Fraction(1, 2) else 0)


def relative(i, k):
    b = (i - k + 6) % 6
    return {4: 2, 5: 1}.get(b, b)


data = bytearray()
for i in range(6):
    for block in range(54):
        r, k = divmod(block, 8)
        entries = [0] * 65
        if k < 6:
            b = relative(i, k)
            for m in range(4):
                for l in range(16):
                    cover = GROUND[l] + Fraction(m * (TOP[l] - GROUND[l]), 3)
                    entries[16 * m + l] = rounded(cover * SLOPE[r][b] / 10 * Fraction(1, 4), "walker")
        data += struct.pack("<65h", *entries)
for t in range(1, 8):
    entries = [0] * 1217
    for j in range(19):
        for k in range(1, 21):
            entries[64 * j + k] = rounded(Fraction(CLASS[t][j]) * Fraction(1, 4) * k / 4, "vehicle")
    data += struct.pack("<1217h", *entries)

print("crc32 0x%08X" % zlib.crc32(bytes(data)))
print("ties", ties)
