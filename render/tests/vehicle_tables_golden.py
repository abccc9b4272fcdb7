# The golden tables of VehicleTables: the recoil table and the bump table, worked out apart from the game's code.
# Recoil: for direction i in 0..35 and magnitude m in 1, 2, dx = -round(m sin((2i + 6) pi / 36)) and
# dy = round(m cos((2i + 6) pi / 36)) in double precision, halves to even (Python's round). Bump: random stream 17
# seeded 12345 (seed := seed x 134775813 + 1 mod 2^32, a draw of range n is (seed x n) >> 32); a running byte
# starts at a draw of 256; for each of the 256 entries bits 0..5 flip with a draw of 100 below 15, bits 6 and 7
# with one below 10, then the entry is the byte.
# Run: python3 render/tests/vehicle_tables_golden.py
import math


class Stream:
    def __init__(self, seed):
        self.seed = seed

    def draw(self, n):
        self.seed = (self.seed * 134775813 + 1) & 0xFFFFFFFF
        return (self.seed * n) >> 32


def recoil():
    rows = []
    for m in (1, 2):
        row = []
        for i in range(36):
            a = (2 * i + 6) * math.pi / 36
            row.append((-round(m * math.sin(a)) + 0, round(m * math.cos(a)) + 0))
        rows.append(row)
    return rows


def bump(seed):
    s = Stream(seed)
    v = s.draw(256)
    out = []
    for _ in range(256):
        for bit in range(6):
            if s.draw(100) < 15:
                v ^= 1 << bit
        for bit in (6, 7):
            if s.draw(100) < 10:
                v ^= 1 << bit
        out.append(v)
    return out


def main():
    for m, row in zip((1, 2), recoil()):
        print(f"// magnitude {m}")
        for k in range(0, 36, 9):
            print("    " + " ".join(f"{{{dx}, {dy}}}," for dx, dy in row[k:k + 9]))
    b = bump(12345)
    print("// bump table, stream 17 at 12345")
    for k in range(0, 256, 16):
        print("    " + " ".join(f"{v}," for v in b[k:k + 16]))


if __name__ == "__main__":
    main()
