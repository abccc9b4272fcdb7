#!/usr/bin/env python3
"""Writes render/human_tables.inc from the text that describes the human animation tables.

Usage: human_tables_gen.py TEXT OUT. TEXT holds the range records as a table with a row per class
("| 1 | 0/1 | 8/16 | ...") and the sequences as one line "N: f f/c ...; N: ...". Nothing is typed by hand here:
every number comes from the text.
"""
import re
import sys


def main():
    text = open(sys.argv[1], encoding="utf-8").read()
    start = text.index("Animation sequence table (`AnimSequenceTable`)")
    seq_text = text[start:text.index("Frames per direction:", start)]
    seq_text = seq_text[seq_text.index("0: 53"):]
    sequences = {}
    for part in seq_text.rstrip(". \n").split(";"):
        number, steps = part.strip().split(":")
        rows = []
        for step in steps.split():
            f, _, c = step.partition("/")
            rows.append((int(f), int(c or 0)))
        sequences[int(number)] = rows
    assert sorted(sequences) == list(range(81)), sorted(sequences)

    table_start = text.index("| Class | R0 |")
    records = []
    for line in text[table_start:].splitlines()[2:]:
        if not line.startswith("|"):
            break
        cells = [c.strip() for c in line.strip("|").split("|")]
        label = cells[0]
        m = re.match(r"(\d+)(?: \(nation (\d+) only\)|, nation (\d+), slot (\d+))?$", label)
        assert m, label
        cls = int(m.group(1))
        nation = int(m.group(2) or m.group(3) or 0)
        slot = int(m.group(4) or 0)
        pairs = [tuple(int(v) for v in c.split("/")) for c in cells[1:]]
        assert len(pairs) == 9
        records.append((cls, nation, slot, pairs))

    fixed_start = text.index("Class type 6 has four fixed records, by class:")
    fixed_text = text[fixed_start:text.index("Class type 5 takes", fixed_start)]
    fixed = []
    for m in re.finditer(r"(\d+): ((?:\d+/\d+ ?){9})", fixed_text):
        pairs = [tuple(int(v) for v in p.split("/")) for p in m.group(2).split()]
        fixed.append((int(m.group(1)), pairs))
    assert [f[0] for f in fixed] == [12, 15, 16, 17], fixed

    out = ["// Written by render/human_tables_gen.py; do not edit.", ""]
    out.append("inline constexpr AnimSequence AnimSequenceRows[81] = {")
    for n in range(81):
        steps = ", ".join(f"{{{f}, {c}}}" for f, c in sequences[n])
        out.append(f"    {{{len(sequences[n])}, {{{{{steps}}}}}}},  // {n}")
    out.append("};")
    out.append("")
    out.append("// Class, nation (0 every nation), slot (0 every slot, else the gender or attack slot), nine pairs.")
    out.append("inline constexpr ClassRangeRow ClassRangeRows[] = {")
    for cls, nation, slot, pairs in records:
        body = ", ".join(f"{{{a}, {b}}}" for a, b in pairs)
        out.append(f"    {{{cls}, {nation}, {slot}, {{{{{body}}}}}}},")
    out.append("};")
    out.append("")
    out.append("inline constexpr ClassRangeRow FixedRangeRows[] = {")
    for cls, pairs in fixed:
        body = ", ".join(f"{{{a}, {b}}}" for a, b in pairs)
        out.append(f"    {{{cls}, 0, 0, {{{{{body}}}}}}},")
    out.append("};")
    open(sys.argv[2], "w", encoding="utf-8").write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
