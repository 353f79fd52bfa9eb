#!/usr/bin/env python3
"""Writes the seeds of the image_paths fuzz target (tests/fuzz/seeds/image_paths): one small PNG
of each kind the row decoder takes, palette images of fewer bits and an interlaced one for the
whole-image decoder, and the two files that once decoded memory nobody wrote into pixels:
palette indices past the palette's entries, and deflate distance codes 30 and 31.

  make_image_paths_seeds.py [FOLDER]
"""
import os
import struct
import sys
import zlib

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), 'seeds', 'image_paths')


def chunk(tag, body):
    return struct.pack('>I', len(body)) + tag + body + struct.pack('>I', zlib.crc32(tag + body))


def png(width, height, colour, depth, idat, plte=None, trns=None, interlace=0):
    data = b'\x89PNG\r\n\x1a\n'
    data += chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, depth, colour, 0, 0, interlace))
    if plte is not None:
        data += chunk(b'PLTE', plte)
    if trns is not None:
        data += chunk(b'tRNS', trns)
    return data + chunk(b'IDAT', idat) + chunk(b'IEND', b'')


def rows(raw_rows):
    return zlib.compress(b''.join(b'\x00' + r for r in raw_rows))


def adam7(width, height, pixel):
    """The zlib stream of an interlaced 8-bit, one-sample image: its seven passes, unfiltered."""
    raw = b''
    for x0, y0, dx, dy in [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4),
                           (1, 0, 2, 2), (0, 1, 1, 2)]:
        xs = range(x0, width, dx)
        if len(xs) == 0:
            continue
        for y in range(y0, height, dy):
            raw += b'\x00' + bytes(pixel(x, y) for x in xs)
    return zlib.compress(raw)


class Bits:
    """A deflate bit stream: fields least significant bit first, Huffman codes most first."""

    def __init__(self):
        self.bits = []

    def field(self, value, count):
        self.bits += [(value >> i) & 1 for i in range(count)]

    def code(self, value, count):
        self.bits += [(value >> (count - 1 - i)) & 1 for i in range(count)]

    def bytes(self):
        padded = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(sum(padded[i + j] << j for j in range(8)) for i in range(0, len(padded), 8))


def fixed_literal(bits, value):
    if value < 144:
        bits.code(0x30 + value, 8)
    elif value < 256:
        bits.code(0x190 + value - 144, 9)
    elif value < 280:
        bits.code(value - 256, 7)
    else:
        bits.code(0xc0 + value - 280, 8)


def distance_code_stream(distance_code):
    """A zlib stream of one fixed-Huffman block: the filter byte 0, then ten bytes copied from
    distance code distance_code (30 and 31 are not distances at all)."""
    bits = Bits()
    bits.field(1, 1)  # last block
    bits.field(1, 2)  # fixed Huffman codes
    fixed_literal(bits, 0)
    fixed_literal(bits, 264)  # length 10
    bits.code(distance_code, 5)
    fixed_literal(bits, 256)
    return b'\x78\x01' + bits.bytes() + b'\x00\x00\x00\x00'


def write(name, data):
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)


os.makedirs(out, exist_ok=True)
grey = [bytes([0, 80, 160, 240])] * 2
write('grey_4x2.png', png(4, 2, 0, 8, rows(grey)))
write('grey_key_4x2.png', png(4, 2, 0, 8, rows(grey), trns=b'\x00\x50'))
write('rgb_2x2.png', png(2, 2, 2, 8, rows([bytes([255, 0, 0, 0, 255, 0])] * 2)))
write('grey_alpha_2x2.png', png(2, 2, 4, 8, rows([bytes([10, 255, 200, 0])] * 2)))
write('rgba_2x2.png', png(2, 2, 6, 8, rows([bytes([1, 2, 3, 4, 5, 6, 7, 8])] * 2)))
two = b'\xff\x00\x00\x00\x00\xff'
write('palette_8bit_4x1.png', png(4, 1, 3, 8, rows([bytes([0, 1, 1, 0])]), plte=two, trns=b'\x80'))
write('palette_4bit_8x1.png', png(8, 1, 3, 4, rows([bytes([0x01, 0x10, 0x11, 0x00])]), plte=two))
write('palette_interlaced_4x4.png', png(4, 4, 3, 8, adam7(4, 4, lambda x, y: (x + y) % 2), plte=two, interlace=1))
# Reproducers: indices 2..255 name no palette entry (opaque black, as other decoders give).
every = bytes(range(256))
write('palette_index_past_entries_8bit_16x16.png',
      png(16, 16, 3, 8, rows([every[i:i + 16] for i in range(0, 256, 16)]), plte=two))
write('palette_index_past_entries_4bit_16x1.png',
      png(16, 1, 3, 4, rows([bytes([0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef])]), plte=two))
write('palette_index_past_entries_interlaced_16x16.png',
      png(16, 16, 3, 8, adam7(16, 16, lambda x, y: y * 16 + x), plte=two, interlace=1))
# Reproducers: a 5 x 1 grey+alpha image whose one copy uses distance code 30 (and 31).
write('distance_code_30_5x1.png', png(5, 1, 4, 8, distance_code_stream(30)))
write('distance_code_31_5x1.png', png(5, 1, 4, 8, distance_code_stream(31)))
