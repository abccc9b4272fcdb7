#!/usr/bin/python3
# Computes the state hash of the fixed values of core/tests/state_hasher_test.cpp from the definition of the stream,
# apart from the code: each integer little-endian in its own width, a bool as one byte, an enum as its underlying
# integer, a real by its bits, a string or a range as its 32-bit length and then its elements, an aggregate field by
# field, an owning pointer as whether it holds a value and then the value; the whole stream hashed with XXH3 (64
# bits, seed 0). Needs Debian's python3-xxhash (the system python). Prints the hash in decimal.
import struct

import xxhash


def ints(fmt, *values):
    return struct.pack("<" + fmt, *values)


def counted(count, body):
    return ints("I", count) + body


def stream():
    s = b""
    # Scalars: int8, uint16, int32, uint64, two bools, an enum of uint16, a float, a double.
    s += ints("bHiQ", -2, 0xBEEF, -70000, 0x0123456789ABCDEF) + bytes([1, 0]) + ints("H", 0x1234)
    s += ints("fd", 1.5, -0.25)
    # A string and a UTF-16 string.
    s += counted(6, b"orders")
    text = "Zo\u00eb"
    s += counted(len(text), text.encode("utf-16-le"))
    # A fixed array of int32 (a block), an empty vector, a deque of int16 (element by element).
    s += counted(4, ints("4i", 1, -1, 2, -2))
    s += counted(0, b"")
    s += counted(2, ints("2h", 7, -7))
    # An aggregate: int8, uint64, string, array of three int16.
    s += ints("bQ", 5, 77) + counted(3, b"abc") + counted(3, ints("3h", -1, 0, 1))
    # An empty and a full owning pointer to int32.
    s += bytes([0]) + bytes([1]) + ints("i", 9)
    # A packed run: uint8, int32, array of three uint8, bool.
    s += ints("Bi", 1, -3) + counted(3, bytes([4, 5, 6])) + bytes([1])
    # A vector of 5000 uint32 that no buffer holds at once.
    s += counted(5000, b"".join(ints("I", (i * 2654435761) & 0xFFFFFFFF) for i in range(5000)))
    # 3000 small pieces, each a uint16 and a packed run (int16, array of two int32), across many buffer ends.
    for i in range(3000):
        s += ints("H", i) + ints("h", -i) + counted(2, ints("2i", i, -i))
    return s


print(xxhash.xxh3_64_intdigest(stream(), seed=0))
