#!/usr/bin/env python3
"""Writes demo/demo.mid: sixteen bars at 112 beats per minute in A minor, a format 1 file with a
tempo track and three parts on their own channels: chords (channel 1), a bass line (channel 2)
and a melody (channel 3)."""
import struct
import sys

TICKS = 480  # per quarter note
BAR = 4 * TICKS


def var_length(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def track(events):
    """events: (tick, bytes) in any order; returns an MTrk chunk ending with end-of-track."""
    data = b""
    now = 0
    for tick, message in sorted(events, key=lambda e: (e[0], e[1][0] & 0xF0 != 0x80)):
        data += var_length(tick - now) + message
        now = tick
    data += var_length(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def notes(channel, items):
    """items: (start tick, length ticks, note, velocity)."""
    events = []
    for start, length, note, velocity in items:
        events.append((start, bytes([0x90 | channel, note, velocity])))
        events.append((start + length, bytes([0x80 | channel, note, 0])))
    return events


# Am - F - C - G, twice, then Dm - Am - E - Am with a rising line.
PROGRESSION = [(57, [0, 3, 7]), (53, [0, 4, 7]), (48, [4, 7, 12]), (55, [0, 4, 7])] * 2 + \
              [(50, [0, 3, 7]), (57, [0, 3, 7]), (52, [0, 4, 7, 10]), (57, [0, 3, 7])]
BARS = PROGRESSION * 1 + PROGRESSION[:4]


def chords():
    items = []
    for bar, (root, shape) in enumerate(BARS):
        for half in range(2):
            start = bar * BAR + half * 2 * TICKS
            for step in shape:
                items.append((start, 2 * TICKS - 40, root + 12 + step, 70))
    return notes(0, items)


def bass():
    items = []
    pattern = [(0, 0), (1.5, 0), (2, 12), (3, 7), (3.5, 0)]
    for bar, (root, _) in enumerate(BARS):
        for beat, offset in pattern:
            start = bar * BAR + int(beat * TICKS)
            items.append((start, TICKS // 2 - 20, root - 12 + offset, 100))
    return notes(1, items)


def melody():
    phrase = [(0, 1, 76), (1, 0.5, 74), (1.5, 0.5, 72), (2, 1.5, 71), (3.5, 0.5, 72),
              (4, 1, 74), (5, 1, 76), (6, 2, 69)]
    items = []
    for repeat in range(len(BARS) // 2):
        lift = 0 if repeat % 4 != 3 else 5
        for beat, length, note in phrase:
            start = repeat * 2 * BAR + int(beat * TICKS)
            items.append((start, int(length * TICKS) - 30, note + lift, 90))
    return notes(2, items)


def main(path):
    tempo = track([(0, b"\xff\x51\x03" + (60_000_000 // 112).to_bytes(3, "big")),
                   (0, b"\xff\x58\x04\x04\x02\x18\x08")])
    header = b"MThd" + struct.pack(">IHHH", 6, 1, 4, TICKS)
    with open(path, "wb") as out:
        out.write(header + tempo + track(chords()) + track(bass()) + track(melody()))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "demo/demo.mid")
