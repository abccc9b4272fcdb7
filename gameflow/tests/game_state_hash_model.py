#!/usr/bin/python3
# Computes, apart from the code, the hash of the random streams' table and then the simulation's table for the fixed
# fixture of gameflow/tests/game_state_hash_test.cpp: every stream seeded 0 but stream 6 (1234567) and stream 11
# (89), a path search budget of 40, three delayed effects and the sides' unit options all 0. Each hashed cell goes
# in as its name (32-bit length, bytes) and then its fields in the tables' order, little-endian, an array as its
# 32-bit count and its elements; the stream is hashed with XXH3 (64 bits, seed 0).
# Needs Debian's python3-xxhash (the system python). Prints the hash in decimal.
import struct

import xxhash

HASHED_STREAMS = [1, 3, 5, 6, 7, 11, 12, 13, 14, 15, 16, 19]
SEEDS = {6: 1234567, 11: 89}

# (due, kind, x, y, spread, damage, has source, sourceId, sourceSide, done), from the head of the list: the last one
# made comes first.
EFFECTS = [
    (30, 9, 4, 5, 6, (0, 0, 7), False, -1, -1, True),
    (20, 13, 2, 3, 1, (-5, 6, 0), False, 12, 2, False),
    (10, 5, 7, 8, 0, (100, 200, 300), False, -1, 4, False),
]


def name(text):
    return struct.pack("<I", len(text)) + text.encode("ascii")


def stream():
    s = b""
    for n in HASHED_STREAMS:
        s += name("RandomStream%d" % n) + struct.pack("<I", SEEDS.get(n, 0))
    s += name("DelayedEventList")
    for due, kind, x, y, spread, damage, source, source_id, source_side, done in EFFECTS:
        s += struct.pack("<iBiiB3iiiiB", due, kind, x, y, spread, *damage, 1 if source else 0, source_id,
                         source_side, 1 if done else 0)
    s += struct.pack("<i", len(EFFECTS))
    s += name("PathSearchBudget") + struct.pack("<i", 40)
    s += name("WorldPassStart") + struct.pack("<i", 1)
    s += name("SideUnitOptions") + struct.pack("<I", 9) + (struct.pack("<I", 14) + bytes(14)) * 9
    return s


print(xxhash.xxh3_64_intdigest(stream(), seed=0))
