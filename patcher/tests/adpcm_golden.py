#!/usr/bin/python3
# The golden of pack_update_test.cpp's coded sound, computed from the definition of the sound entry's coding, apart
# from the code: a mono 16-bit WAV of 4100 data bytes whose sample k is (k * 7919) mod 20011 - 10005, cut into chunks
# of 2048 PCM bytes (the last one shorter), each chunk's IMA ADPCM codes (two a byte, the earlier sample in the high
# four bits) followed by the coder state after it (predicted sample 16-bit little-endian, step index 8-bit, then
# three zero bytes for the absent right channel), the state starting at zero and carried from chunk to chunk.
# Prints the size of the coded data, its CRC-32 and the three chunk states.
import struct
import zlib

STEPS = [
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97,
    107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796,
    876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871,
    5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623,
    27086, 29794, 32767]
INDEX = [-1, -1, -1, -1, 2, 4, 6, 8]


def code_sample(state, sample):
    predicted, index = state
    step = STEPS[index]
    diff = sample - predicted
    code = 0
    if diff < 0:
        code, diff = 8, -diff
    # Magnitude bits against the step, its half and its quarter.
    for bit, part in ((4, step), (2, step >> 1), (1, step >> 2)):
        if diff >= part:
            code |= bit
            diff -= part
    # The prediction moves as the decoder's does.
    delta = step >> 3
    if code & 4:
        delta += step
    if code & 2:
        delta += step >> 1
    if code & 1:
        delta += step >> 2
    predicted = predicted - delta if code & 8 else predicted + delta
    predicted = max(-32768, min(32767, predicted))
    index = max(0, min(88, index + INDEX[code & 7]))
    return code, (predicted, index)


def main():
    data_bytes = 4100 & ~3
    samples = [(k * 7919) % 20011 - 10005 for k in range(data_bytes // 2)]
    state = (0, 0)
    out = b""
    states = []
    for first in range(0, len(samples), 1024):
        chunk = samples[first:first + 1024]
        codes = []
        for s in chunk:
            code, state = code_sample(state, s)
            codes.append(code)
        out += bytes((codes[i] << 4) | codes[i + 1] for i in range(0, len(codes), 2))
        stored_state = struct.pack("<hB", state[0], state[1]) + b"\0\0\0"
        out += stored_state
        states.append(stored_state.hex())
    print(len(out), "%08x" % zlib.crc32(out), " ".join(states))


main()
