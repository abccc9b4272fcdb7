#!/usr/bin/env python3
"""A separate model of the rate table, made by the same procedure in IEEE doubles (Python's float).

Prints the CRC-32 that rate_table_test.cpp expects: rows 0..6, each of the 61 columns -10..50 in order, every entry
as a little-endian float64. Row 0 is all zeros; row r has the base (50 + r) / 50, column 0 is 1, each column above
is the one below times the base and each column below the one above divided by the base. Also prints a few entries
to 17 significant digits and how far each row's end strays from the exact power, in units of its last place.
"""
import math
import struct
import zlib
from fractions import Fraction

FIRST, LAST = -10, 50

rows = [[0.0] * (LAST - FIRST + 1)]
for r in range(1, 7):
    base = (50 + r) / 50.0
    row = {0: 1.0}
    for j in range(1, LAST + 1):
        row[j] = row[j - 1] * base
    for j in range(-1, FIRST - 1, -1):
        row[j] = row[j + 1] / base
    rows.append([row[j] for j in range(FIRST, LAST + 1)])

data = b"".join(struct.pack("<d", v) for row in rows for v in row)
print("crc32 0x%08X" % zlib.crc32(data))
print("SkillFactor(6) %.17g" % rows[4][6 - FIRST])
print("CustomRate(100, 4, 50) %d" % round(100 * rows[4][50 - FIRST]))
for r in range(1, 7):
    exact = Fraction(50 + r, 50) ** LAST
    got = Fraction(rows[r][LAST - FIRST])
    print("row %d column 50: %.17g, %.2f ulp from exact" % (r, rows[r][LAST - FIRST],
                                                          float((got - exact) / Fraction(math.ulp(float(exact))))))
