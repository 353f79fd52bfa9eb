#!/usr/bin/env python3
"""The picname window app end to end on a virtual X screen: it opens its window, draws the title
screen (compared loosely with the title golden: the banner swings, so only a small share of pixels
may differ), plays its music (SDL's disk audio driver writes the stream to a file) and keeps its
settings under --data. Exits non-zero with a message on the first failure."""
import argparse
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib


def read_png(path):
    """RGB rows of an 8-bit RGB or RGBA PNG, with the standard library only."""
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError(path + ': not a PNG')
    pos, idat = 8, b''
    while pos < len(data):
        length = struct.unpack('>I', data[pos:pos + 4])[0]
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    if depth != 8 or colour not in (2, 6):
        raise ValueError(path + ': only 8-bit RGB/RGBA')
    bpp = 3 if colour == 2 else 4
    stride = width * bpp
    raw = zlib.decompress(idat)
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[i:i + 3]) for i in range(0, stride, bpp)])
        prev = line
    return width, height, rows


def fail(message):
    print('FAIL: ' + message)
    sys.exit(1)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--picname', required=True)
    ap.add_argument('--assets', required=True)
    ap.add_argument('--golden', required=True)
    args = ap.parse_args()

    work = tempfile.mkdtemp(prefix='picname-window-')
    shot = os.path.join(work, 'shot.png')
    audio = os.path.join(work, 'audio.raw')
    env = dict(os.environ, SDL_AUDIODRIVER='disk', SDL_DISKAUDIOFILE=audio)
    # 200 frames: at least 3.3 s of game time, past the title's entrances.
    cmd = ['xvfb-run', '-a', '-s', '-screen 0 800x600x24', args.picname, '--size', '384x512',
           '--frames', '200', '--screenshot', shot, '--data', os.path.join(work, 'data'),
           '--assets', args.assets]
    run = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    log = run.stdout.decode(errors='replace')
    if run.returncode != 0:
        fail('picname exited with %d:\n%s' % (run.returncode, log))
    if not os.path.exists(shot):
        fail('no screenshot written:\n' + log)

    w, h, got = read_png(shot)
    gw, gh, want = read_png(args.golden)
    if (w, h) != (gw, gh):
        fail('screenshot is %dx%d, the golden %dx%d' % (w, h, gw, gh))
    total, off = 0, 0
    for y in range(h):
        for x in range(w):
            deltas = [abs(got[y][x][c] - want[y][x][c]) for c in range(3)]
            total += sum(deltas)
            off += max(deltas) > 32
    mean = total / (w * h * 3.0)
    share = off / float(w * h)
    print('title: mean abs diff %.2f/255, %.1f%% of pixels off by more than 32' % (mean, share * 100))
    if mean > 12 or share > 0.15:
        fail('the window does not show the title screen')

    settings = open(os.path.join(work, 'data', 'settings.txt')).read()
    if 'ONE_TIME_LOAD_KEY 1' not in settings or 'COIN_STORE_KEY 1000' not in settings:
        fail('settings not kept under --data:\n' + settings)

    pcm = open(audio, 'rb').read()
    samples = struct.unpack('<%dh' % (len(pcm) // 2), pcm[:len(pcm) // 2 * 2])
    seconds = len(samples) / 2.0 / 44100
    rms = math.sqrt(sum(s * s for s in samples) / max(1, len(samples))) / 32768.0
    print('audio: %.1f s, rms %.3f' % (seconds, rms))
    if seconds < 2 or rms < 0.01:
        fail('no music in the audio stream')
    shutil.rmtree(work, ignore_errors=True)  # kept for inspection when a check fails
    print('ok')


if __name__ == '__main__':
    main()
