#!/usr/bin/env python3
"""Writes render/vehicle_tables.inc from the text that describes the vehicle step table.

Usage: vehicle_tables_gen.py TEXT OUT. TEXT holds the step table with a row per group of activities
("| 1..6 | H | f | T | d | wobble = random(256) (stream 4); track flag flips |"). Nothing is typed by hand here:
every activity and every rule comes from the text.
"""
import re
import sys

HEX = {"H": "StepHere", "T": "StepTarget", "N(f)": "StepAhead", "unchanged": "StepKept"}
DIR = {"f": "DirFacing", "d": "DirStep", "(f + 5) mod 6": "DirLeft", "(f + 1) mod 6": "DirRight"}


def activities(label):
    kind = 0
    m = re.match(r"(.*), (chassis kind (\d+)|other chassis)$", label)
    if m:
        label = m.group(1)
        kind = int(m.group(3)) if m.group(3) else -1
    out = []
    for part in label.split(","):
        part = part.strip()
        if ".." in part:
            a, b = part.split("..")
            out.extend(range(int(a), int(b) + 1))
        else:
            out.append(int(part))
    return out, kind


def main():
    text = open(sys.argv[1], encoding="utf-8").read()
    start = text.index("| Activities | Start hex | Start facing |")
    rows = []
    for line in text[start:].splitlines()[2:]:
        if not line.startswith("|"):
            break
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        acts, kind = activities(cells[0])
        other = cells[5] if len(cells) > 5 else ""
        wobble = "wobble = random(256)" in other
        flip = "track flag flips" in other
        for a in acts:
            rows.append((a, kind, HEX[cells[1]], DIR[cells[2]], HEX[cells[3]], DIR[cells[4]], wobble, flip))
    assert len({(r[0], r[1]) for r in rows}) == len(rows), rows
    out = ["// Written by render/vehicle_tables_gen.py; do not edit.", ""]
    out.append("// Activity, chassis kind (0 any, -1 any but the one of the row before), start hex and facing, end hex")
    out.append("// and direction, whether a wobble is drawn, whether the track flag flips.")
    out.append("inline constexpr VehicleStepRow VehicleStepRows[] = {")
    for a, kind, sh, sf, eh, ed, wobble, flip in rows:
        out.append(f"    {{{a}, {kind}, {sh}, {sf}, {eh}, {ed}, {str(wobble).lower()}, {str(flip).lower()}}},")
    out.append("};")
    open(sys.argv[2], "w", encoding="utf-8").write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
