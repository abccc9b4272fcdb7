#!/usr/bin/env python3
"""Writes message_golden.inc: one datagram per message type, built here on its own (Python's zlib CRC-32), so that
the test compares our encoder and decoder with bytes that did not come from them. Run it beside the test:
    python3 net/tests/message_golden.py > net/tests/message_golden.inc
The field values are the ones the test's records hold."""
import struct
import zlib


def i8(v): return struct.pack('<b', v)
def u8(v): return struct.pack('<B', v)
def i16(v): return struct.pack('<h', v)
def u16(v): return struct.pack('<H', v)
def i32(v): return struct.pack('<i', v)
def u32(v): return struct.pack('<I', v)


def text(s, n):
    b = s.encode('cp1252', errors='replace')[:n]
    return u8(len(b)) + b + bytes(n - len(b))


def counted(b):
    return u8(len(b)) + b


def ip(a, port):
    return u16(2) + struct.pack('>H', port) + bytes(a) + bytes(8)


def seq(player, count):
    return ((player + 1) << 28) | count


def datagram(kind, payload):
    body = i16(len(payload)) + u8(1) + u8(kind) + payload
    return u32(zlib.crc32(body)) + body


def player(addr, name, pid, nation, team, side, pos, colour, field6, lock, ready, computer):
    return (addr + text(name, 20) + i16(pid) + i8(nation) + i8(team) + i8(side) + i8(pos) + i8(colour) + i8(field6) +
            u8(lock) + u8(ready) + u8(computer))


def tick(commands):
    if not commands:
        return u8(0)
    body = b''
    for i, (s, t, txt) in enumerate(commands):
        if i > 0:
            body += b'\x01' + u32(s) + i32(t)
        body += txt
    return counted(body) + u32(commands[0][0]) + i32(commands[0][1])


rows = [
    ('ServerQuery', 0, b''),
    ('ServerInfo', 1, u8(3) + u8(12) + bytes(4) + text("Anna's PC", 20) + i32(0x12345678)),
    ('KeepAlive', 2, i32(7) + i32(4) + i32(6) + u8(1) + u8(0) + u8(1) + i32(52)),
    ('Status', 3, u8(1) + u8(4) + i32(7) + i32(4) + u32(30) + u16(0x0805) + i32(9) + i32(3) + i32(2) + u8(1)),
    ('Join', 4, i32(19) + text('Bob', 20) + ip([192, 168, 1, 20], 27963) + u8(0)),
    ('JoinResult', 5, u8(5)),
    ('AskNames', 6, b''),
    ('Names', 7, text('Bob\rMüller\r', 255)),
    ('AskPlayers', 8, b''),
    ('Players', 9, i32(11) + u8(2) + u8(1) +
     player(ip([127, 0, 0, 1], 27963), 'Host', 1, 2, 1, 0, 3, 4, -1, 0, 1, 0) +
     player(ip([192, 168, 1, 20], 40000), 'COMP0', 2, 3, 1, 1, 5, 8, 0, 1, 0, 1) + bytes(48 * 10)),
    ('AskOptions', 10, b''),
    ('Options', 11, i32(5) + text('Desert\\Night', 128) + i32(-123456) + i32(1) + i32(0) + u8(1) + u8(0) +
     b''.join(i8((i * 7) % 21 - 10) for i in range(30)) + u8(0) + bytes([0, 1, 2, 3, 4, 5, 6, 8])),
    ('AskTicks', 12, i32(1234)),
    ('Ticks', 13, u16(3) + i32(100) + tick([]) + tick([(seq(0, 1), 5000, b'M 12 3')]) +
     tick([(seq(2, 257), 0x01010101, b'A 1'), (seq(2, 258), 258, b'B 2')])),
    ('AskMessages', 14, i32(6)),
    ('MessageRecord', 15, i32(4) + i32(0) + i32(3) + i32(0) + text('Hello all', 127)),
    ('WaitStatus', 16, u8(4) + bytes([1, 0, 1] + [0] * 9)),
    ('ServerGone', 17, b''),
    ('Leave', 18, b''),
    ('Ready', 19, u8(0)),
    ('DropWaited', 20, u8(3)),
    ('Setting', 22, u8(0) + u32(3) + i32(2) + i32(-1) + i32(-1) + counted('Ève'.encode('cp1252'))),
    ('Chat', 24, i32(2) + text('12\x01Go', 127)),
    ('Commands', 25, u32(seq(1, 42)) + i32(987654) + counted(b'M 5 6')),
    ('Speed', 26, i8(-2)),
    ('MigrationAnswer', 27, i32(500) + i32(3) + i32(7)),
    ('Candidate', 28, i32(2) + i32(3) + i32(505)),
    ('Vote', 29, i32(1)),
    ('HostLost', 32, b''),
    ('PauseState', 33, u8(1)),
]

print('// Written by message_golden.py; do not edit.')
for name, kind, payload in rows:
    print('{"%s", %d, "%s"},' % (name, kind, datagram(kind, payload).hex()))
