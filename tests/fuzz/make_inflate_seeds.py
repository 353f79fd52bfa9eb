#!/usr/bin/env python3
"""Writes the seeds of the inflate fuzz target (tests/fuzz/seeds/inflate): zlib streams of image-like
rows, text and noise at several levels and strategies (stored, fixed and dynamic blocks), each
after the two bytes that give the output buffer's size (the stream's inflated size).

  make_inflate_seeds.py [FOLDER]
"""
import os
import random
import struct
import sys
import zlib

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), 'seeds', 'inflate')
os.makedirs(out, exist_ok=True)
random.seed(7)
rows = bytes((x // (1 + y % 5)) ^ y for y in range(40) for x in range(100))
text = b' '.join(b'picture %d names' % (i * 37 % 100) for i in range(300))
noise = bytes(random.getrandbits(8) for _ in range(3000))
inputs = {'rows': rows, 'text': text, 'noise': noise, 'run': b'\x42' * 2000, 'one': b'\x07'}
strategies = {'default': zlib.Z_DEFAULT_STRATEGY, 'fixed': zlib.Z_FIXED, 'rle': zlib.Z_RLE,
              'huffman': zlib.Z_HUFFMAN_ONLY}
for name, data in inputs.items():
    for level in (0, 9):
        for sname, strategy in strategies.items():
            if level == 0 and sname != 'default':
                continue
            c = zlib.compressobj(level, zlib.DEFLATED, 15, 8, strategy)
            stream = c.compress(data) + c.flush()
            with open(os.path.join(out, f'{name}-{level}-{sname}.bin'), 'wb') as f:
                f.write(struct.pack('<H', len(data)) + stream)
