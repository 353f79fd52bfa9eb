#!/usr/bin/env python3
"""Writes the font fuzz target's seeds: two tiny TrueType fonts (a few glyphs: an empty one, a
triangle, a square with an off-curve point, a composite of both), one with a kern table and one
with GPOS pair adjustments, so the fuzzer starts from every structure the loader checks."""
import struct
import sys


def be(fmt, *v):
    return struct.pack(">" + fmt, *v)


def simple(points, ends):
    """points: (x, y, on_curve); absolute coordinates, long deltas."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    out = be("hhhhh", len(ends), min(xs), min(ys), max(xs), max(ys))
    out += b"".join(be("H", e) for e in ends) + be("H", 0)
    out += bytes(1 if p[2] else 0 for p in points)
    px = py = 0
    for x, _, _ in points:
        out += be("h", x - px)
        px = x
    for _, y, _ in points:
        out += be("h", y - py)
        py = y
    return out + b"\0" * (len(out) % 2)


def composite(parts):
    out = be("hhhhh", -1, 0, 0, 1000, 700)
    for i, (glyph, dx, dy) in enumerate(parts):
        flags = 0x0001 | 0x0002 | (0x0020 if i + 1 < len(parts) else 0)
        out += be("HHhh", flags, glyph, dx, dy)
    return out


def font(extra):
    glyphs = [b"",
              simple([(0, 0, 1), (500, 700, 1), (1000, 0, 1)], [2]),
              simple([(0, 0, 1), (0, 600, 0), (600, 600, 1), (600, 0, 1)], [3]),
              composite([(1, 0, 0), (2, 300, 50)])]
    glyf, loca = b"", []
    for g in glyphs:
        loca.append(len(glyf))
        glyf += g
    loca.append(len(glyf))
    n = len(glyphs)
    # cmap format 4: 'A'..'C' -> glyphs 1..3, and the closing 0xFFFF segment.
    seg = [(0x41, 0x43, 1 - 0x41), (0xFFFF, 0xFFFF, 1)]
    segx2 = 2 * len(seg)
    sub = be("HHHHHHH", 4, 16 + 8 * len(seg), 0, segx2, 4, 1, 0)
    sub += b"".join(be("H", e) for _, e, _ in seg) + be("H", 0)
    sub += b"".join(be("H", s) for s, _, _ in seg)
    sub += b"".join(be("h", d) for _, _, d in seg)
    sub += b"".join(be("H", 0) for _ in seg)
    tables = {
        b"cmap": be("HH", 0, 1) + be("HHI", 3, 1, 12) + sub,
        b"head": be("IIIIHHqqhhhhHHhhh", 0x10000, 0, 0, 0x5F0F3CF5, 0, 1000, 0, 0, 0, 0, 1000,
                    700, 0, 8, 2, 0, 0),
        b"hhea": be("IhhhHhhhhhhhhhhhH", 0x10000, 800, -200, 0, 1000, 0, 0, 1000, 1, 0, 0, 0, 0,
                    0, 0, 0, n),
        b"hmtx": b"".join(be("Hh", 1000, 0) for _ in range(n)),
        b"maxp": be("IH", 0x5000, n),
        b"loca": b"".join(be("I", o) for o in loca),
        b"glyf": glyf,
    }
    tables[b"head"] = tables[b"head"][:50] + be("hh", 1, 0)  # long locations
    tables.update(extra)
    names = sorted(tables)
    out = be("IHHHH", 0x10000, len(names), 0, 0, 0)
    offset = 12 + 16 * len(names)
    body = b""
    for name in names:
        data = tables[name]
        out += name + be("III", 0, offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return out + body


kern = be("HHHHH", 0, 1, 0, 6 + 8 + 6 * 2, 1) + be("HHHH", 2, 12, 1, 0)
kern += be("HHh", 1, 2, -80) + be("HHh", 2, 1, -40)
# GPOS 1.0: one lookup of type 2 with a format 1 pair subtable (A followed by B: -60).
pair = be("HHHHH", 1, 12, 4, 0, 1) + be("H", 18) + be("HHH", 1, 1, 1) + be("HHh", 1, 2, -60)
lookup = be("HHH", 2, 0, 1) + be("H", 8) + pair
gpos = be("HHHHH", 1, 0, 0, 0, 10) + be("HH", 1, 4) + lookup
folder = sys.argv[1] if len(sys.argv) > 1 else "seeds/font"
open(f"{folder}/kern.ttf", "wb").write(font({b"kern": kern}))
open(f"{folder}/gpos.ttf", "wb").write(font({b"GPOS": gpos}))
