#!/usr/bin/python3
# Computes, apart from the code, the check value of the hand-built world of gameflow/tests/sync_trace_test.cpp
# (SyncChecksumWorld) at tick 50 and at tick 150. The check value is a running sum of value x weight modulo 2^32, the
# weight counting 1..20 and starting again at 1; the values are listed below in the order the check takes them.
# Prints the two sums in decimal.

# Every stream's seed: n x 0x9E3779B9 modulo 2^32.
SEEDS = {n: (n * 0x9E3779B9) % 2**32 for n in range(1, 23)}
UNCHECKED_STREAMS = {2, 7, 9, 17, 18, 19, 20}

PATH_SEARCH_BUDGET = 40
WORLD_PASS_START = 3
MAP_MARKERS = 2
BASES = 1

SIDES_IN_PLAY = [1, 3]
HOLD = {1: True, 3: False}
WOUNDED = {1: False, 3: True}
NON_COMBATANT = {1: True, 3: False}
VEHICLE = {1: False, 3: False}


def activity_part(activity, p1, p2, plan, letters, no_stop):
    values = [activity]
    if activity > 0:
        values += [p1, p2]
    if plan != 0:
        values.append(plan)
    values += [ord(c) for c in letters]
    values.append(no_stop)
    return values


def objects():
    # Object 1: a human outside, class 2, skills 3 4 5 6, side 1, nation 2, at 10,12 facing 3, 900 lives, height 4;
    # activity 5 (7, 8), plan 0x3A5, orders M a, no-stop 2.
    values = [1, 1, 2, 3 + 4 + 5 + 6, 1, 2, 10, 12, 3, 900, 4]
    values += activity_part(5, 7, 8, 0x3A5, "Ma", 2)
    # Object 2: a vehicle, fuel 5000, weapon 3, side 1, nation 2, at 20,21 facing 1, 1000 lives, height 1; activity
    # 0, plan -1, no orders, no-stop 0.
    values += [2, 2, 5000, 3, 1, 2, 20, 21, 1, 1000, 1]
    values += activity_part(0, 0, 0, -1, "", 0)
    # Object 3: a human inside object 2, class 1, skills 1 0 0 2, side 1, nation 2, 800 lives; activity 0, plan 0,
    # order e, no-stop -5.
    values += [1, 3, 1, 1 + 0 + 0 + 2, 1, 2, 2, 800]
    values += activity_part(0, 0, 0, 0, "e", -5)
    # Object 4: a crate at 30,31 (whatever else it holds).
    values += [4, 4, 30, 31]
    # Object 5: a building of type 4 with turret weapon 2, side 3, nation 1, at 40,41 facing 2, 1500 lives, height
    # 0; activity 18 (1, 2), plan 0, no orders, no-stop 7.
    values += [3, 5, 4, 2, 3, 1, 40, 41, 2, 1500, 0]
    values += activity_part(18, 1, 2, 0, "", 7)
    # Object 6 is not placed and object 7's slot is empty: neither gives a value.
    return values


def values_at(tick):
    values = [SEEDS[n] for n in range(1, 23) if n not in UNCHECKED_STREAMS]
    values += [PATH_SEARCH_BUDGET, WORLD_PASS_START, MAP_MARKERS, BASES]
    if tick > 99:
        values += SIDES_IN_PLAY
        values += [7 if HOLD[s] else 13 for s in SIDES_IN_PLAY]
        values += [5 if WOUNDED[s] else 3 for s in SIDES_IN_PLAY]
        values += [17 if NON_COMBATANT[s] else 23 for s in SIDES_IN_PLAY]
        values += [19 if VEHICLE[s] else 1 for s in SIDES_IN_PLAY]
    return values + objects()


def check_value(values):
    total = 0
    weight = 0
    for v in values:
        weight = 1 if weight == 20 else weight + 1
        total = (total + (v % 2**32) * weight) % 2**32
    return total


for tick in (50, 150):
    print(tick, check_value(values_at(tick)))
