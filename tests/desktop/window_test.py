#!/usr/bin/env python3
"""The picname window app as a desktop player uses it, on a virtual X screen (run under xvfb-run,
driven with xdotool, the window read with xwd): a wheel notch scrolls the pack list a third of a
card, the pointer is a hand over a tile and an arrow elsewhere, the answer typed on the keyboard
completes the level, YES in the hint pop-up brings 100 coins from the host about 1.25 s later, the running
play screen resized to 1920x1080 and back stays whole in its letterboxed 3:4 frame (a 1080x1920
window is filled by the tall layout), Ctrl+M silences SDL's disk-audio output and the speaker
icon brings the music back, Ctrl+S turns the words off and on, Escape on
the title quits, the window's size and place are kept for the next start, F11 toggles
fullscreen, and the very first frame already shows the whole title. Screenshots of each step go to
--shots. Exits non-zero with a message on the first failure."""
import argparse
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

import no_session_bus  # noqa: F401 (sets the bus address before the app starts)

BAR = (23, 86, 140)
STARTED = []  # every game process this test started


def fail(message):
    print('FAIL: ' + message)
    sys.exit(1)


def check(name, ok, detail=''):
    print(('ok   ' if ok else 'FAIL ') + name + (' - ' + detail if detail else ''))
    if not ok:
        sys.exit(1)


def xdo(*args):
    return subprocess.run(['xdotool'] + [str(a) for a in args], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=30).stdout.decode()


def read_xwd(data):
    """Width, height and rows of (r, g, b) of an xwd dump of a TrueColor window."""
    (header_size, _version, _fmt, _depth, width, height, _xoff, byte_order, _unit, _bit_order,
     _pad, bits_per_pixel, bytes_per_line, _visual, red_mask, green_mask, blue_mask, _bits_rgb,
     _entries, ncolors) = struct.unpack('>20I', data[:80])
    if bits_per_pixel != 32:
        raise ValueError('xwd: %d bits a pixel' % bits_per_pixel)
    pos = header_size + ncolors * 12
    shifts = [(m & -m).bit_length() - 1 for m in (red_mask, green_mask, blue_mask)]
    order = '<' if byte_order == 0 else '>'
    rows = []
    for y in range(height):
        line = data[pos + y * bytes_per_line:pos + y * bytes_per_line + width * 4]
        pixels = struct.unpack(order + '%dI' % width, line)
        rows.append([((p & red_mask) >> shifts[0], (p & green_mask) >> shifts[1],
                      (p & blue_mask) >> shifts[2]) for p in pixels])
    return width, height, rows


def write_png(path, width, height, rows):
    raw = b''.join(b'\x00' + bytes(c for px in row for c in px) for row in rows)
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(raw, 6)) + chunk(b'IEND', b''))


def read_png(path):
    """Width, height and rows of (r, g, b) of an 8-bit RGB or RGBA PNG (the app's screenshots)."""
    data = open(path, 'rb').read()
    pos, idat = 8, b''
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError('png: only 8-bit RGB or RGBA')
            n = 3 if colour == 2 else 4
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw, stride, rows, prev = zlib.decompress(idat), width * n, [], bytearray(width * n)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a, b = (line[i - n] if i >= n else 0), prev[i]
            c = prev[i - n] if i >= n else 0
            p = a + b - c
            paeth = a if abs(p - a) <= min(abs(p - b), abs(p - c)) else (
                b if abs(p - b) <= abs(p - c) else c)
            line[i] = (line[i] + (0, a, b, (a + b) // 2, paeth)[kind]) & 255
        rows.append([tuple(line[x * n:x * n + 3]) for x in range(width)])
        prev = line
    return width, height, rows


def first_frame_is_the_whole_title(args, work):
    """The window app's very first frame (its images decoded on a thread while the window and the
    GL driver come up) already shows the title's background, ribbon and speaker icon."""
    path = os.path.join(args.shots, 'desktop-first-frame-768x1024.png')
    done = subprocess.run([args.picname, '--size', '768x1024', '--frames', '1', '--screenshot', path,
                           '--data', os.path.join(work, 'first-frame'), '--assets', args.assets],
                          env=dict(os.environ, SDL_AUDIODRIVER='dummy'), stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=60)
    check('a one-frame run ends and writes its frame', done.returncode == 0 and os.path.exists(path),
          done.stdout.decode(errors='replace')[-1500:])
    w, h, rows = read_png(path)
    sky, ribbon, hills, speaker = rows[100][384], rows[470][300], rows[950][384], rows[992][735]
    check('the first frame is the whole title (sky %s, ribbon %s, hills %s, speaker %s)' %
          (sky, ribbon, hills, speaker),
          (w, h) == (768, 1024) and sky[2] > sky[0] + 60 and ribbon[0] > 180 and ribbon[1] < 120 and
          hills[1] > hills[0] + 60 and hills[1] > hills[2] + 60 and speaker[0] > 150 and
          speaker[2] < 120 and speaker[1] < hills[1] - 20)


def is_bar(px):
    return all(abs(a - b) <= 3 for a, b in zip(px, BAR))


class App:
    def __init__(self, args, work, extra):
        self.log_path = os.path.join(work, 'log-%d.txt' % len(os.listdir(work)))
        self.log = open(self.log_path, 'w')
        self.audio = os.path.join(work, 'audio.raw')
        env = dict(os.environ, SDL_AUDIODRIVER='disk', SDL_DISKAUDIOFILE=self.audio)
        # In sanitizer builds: the app leaves its sound device open at exit on purpose (closing
        # it would keep the player waiting), which the leak checker would report.
        if 'ASAN_OPTIONS' in env:
            env['ASAN_OPTIONS'] += ':detect_leaks=0'

        self.data = os.path.join(work, 'data')
        cmd = [args.picname, '--verbose', '--data', self.data, '--assets', args.assets] + extra
        self.proc = subprocess.Popen(cmd, env=env, stdout=self.log, stderr=subprocess.STDOUT)
        STARTED.append(self.proc)
        self.wid = None
        end = time.time() + 30
        while time.time() < end and not self.wid:
            out = xdo('search', '--onlyvisible', '--pid', self.proc.pid).split()
            self.wid = out[0] if out else None
            time.sleep(0.2)
        if not self.wid:
            fail('no window:\n' + self.text())

    def text(self):
        self.log.flush()
        return open(self.log_path, errors='replace').read()

    def key(self, *keys):
        for k in keys:
            xdo('key', '--window', self.wid, k)
            time.sleep(0.15)

    def click(self, x, y):
        xdo('mousemove', '--window', self.wid, int(x), int(y))
        time.sleep(0.1)
        xdo('click', '--window', self.wid, 1)

    def geometry(self):
        out = subprocess.run(['xwininfo', '-id', self.wid], stdout=subprocess.PIPE, timeout=30).stdout.decode()
        get = lambda k: int(re.search(k + r':\s+(-?\d+)', out).group(1))
        return get('Absolute upper-left X'), get('Absolute upper-left Y'), get('Width'), get('Height')

    def shot(self, path):
        data = subprocess.run(['xwd', '-silent', '-id', self.wid], stdout=subprocess.PIPE, timeout=60).stdout
        w, h, rows = read_xwd(data)
        write_png(path, w, h, rows)
        return w, h, rows

    def resize(self, w, h):
        # At the screen's top left, so that the whole window is on the screen (and in xwd's dump).
        xdo('windowmove', self.wid, 0, 0)
        xdo('windowsize', self.wid, w, h)
        end = time.time() + 10
        while time.time() < end and self.geometry()[2:] != (w, h):
            time.sleep(0.1)
        time.sleep(0.6)  # a few frames at the new size

    def coins(self):
        try:
            m = re.search(r'COIN_STORE_KEY (\d+)', open(os.path.join(self.data, 'settings.txt')).read())
            return int(m.group(1)) if m else None
        except OSError:
            return None

    def wait_for(self, what, pred, timeout=10):
        end = time.time() + timeout
        while time.time() < end:
            if pred():
                return True
            time.sleep(0.1)
        fail('timed out waiting for ' + what + '\n' + self.text()[-3000:])

    def quit(self):
        if self.proc.poll() is None:
            self.proc.terminate()
        self.proc.wait(timeout=30)


def frame_rect(w, h):
    scale = min(w / 768.0, h / 1024.0)
    fw, fh = round(768 * scale), round(1024 * scale)
    return (w - fw) // 2, (h - fh) // 2, fw, fh


def is_tall(w, h):
    # A window narrower than 3:4 is filled by the tall layout: 768 units across, the height what
    # the window's shape gives.
    return w * 4 < h * 3


def design_to_window(w, h, x, y):
    if is_tall(w, h):
        return x * w / 768.0, h - y * w / 768.0
    fx, fy, fw, fh = frame_rect(w, h)
    return fx + x * fw / 768.0, fy + (1024 - y) * fh / 1024.0


def list_shift(a, b, x0=96, x1=672, y0=200, y1=700):
    """How many pixels the picture in rows y0..y1 moved up from a to b (0..160), by the best match
    of columns every 16 pixels; None when nothing matches well."""
    best, best_err = None, None
    cols = range(x0, x1, 16)
    for shift in range(0, 161):
        err, n = 0, 0
        for y in range(y0, y1 - shift, 3):
            ra, rb = a[y + shift], b[y]
            for x in cols:
                pa, pb = ra[x], rb[x]
                err += abs(pa[0] - pb[0]) + abs(pa[1] - pb[1]) + abs(pa[2] - pb[2])
                n += 1
        err /= max(n, 1)
        if best_err is None or err < best_err:
            best, best_err = shift, err
    return best if best_err is not None and best_err < 12 else None


def pcm_rms(path, start, end):
    with open(path, 'rb') as f:
        f.seek(start)
        pcm = f.read(max(0, end - start))
    n = len(pcm) // 2
    if n == 0:
        return 0.0, 0
    samples = struct.unpack('<%dh' % n, pcm[:n * 2])
    return math.sqrt(sum(s * s for s in samples) / n) / 32768.0, n / 2.0 / 44100


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--picname', required=True)
    ap.add_argument('--assets', required=True)
    ap.add_argument('--shots', required=True)
    args = ap.parse_args()
    os.makedirs(args.shots, exist_ok=True)
    work = tempfile.mkdtemp(prefix='picname-desktop-')

    try:
        first_frame_is_the_whole_title(args, work)
        app = App(args, work, ['--size', '768x1024'])
        time.sleep(2.5)  # the title's play button has risen
        w, h, rows = app.shot(os.path.join(args.shots, 'desktop-title-768x1024.png'))
        check('the window is 768x1024 and shows the title', (w, h) == (768, 1024) and not is_bar(rows[512][384]))

        # Enter is PLAY. On the packs, a notch of the mouse wheel moves the list a third of a pack
        # card (100 design units, here 100 pixels), and the notch back returns it.
        app.key('Return')
        time.sleep(1.0)
        xdo('mousemove', '--window', app.wid, 384, 600)
        time.sleep(0.3)
        before = app.shot(os.path.join(args.shots, 'desktop-packs.png'))[2]
        xdo('click', '--window', app.wid, 5)
        time.sleep(0.5)
        after = app.shot(os.path.join(args.shots, 'desktop-packs-wheel.png'))[2]
        moved = list_shift(before, after)
        xdo('click', '--window', app.wid, 4)
        time.sleep(0.8)
        back = list_shift(before, app.shot(os.path.join(args.shots, 'desktop-packs-wheel-back.png'))[2])
        check('a wheel notch scrolls the pack list by a third of a card: %s px, then back by %s' % (moved, back),
              moved is not None and 90 <= moved <= 110 and back == 0)
        # 1 opens the Animal pack; the answer, from the log, typed on the keyboard.
        app.key('1')
        app.wait_for('the level', lambda: re.search(r'Fetch Values are = ([A-Z]+)', app.text()))
        answer = re.findall(r'Fetch Values are = ([A-Z]+)', app.text())[-1]
        time.sleep(1.5)
        # The pointer: a hand over a tile (the first of the pool), the arrow over the picture.
        xdo('mousemove', '--window', app.wid, *[int(v) for v in design_to_window(768, 1024, 85, 220)])
        app.wait_for('the hand over a tile', lambda: app.text().endswith('desktop: pointer hand\n'), 5)
        xdo('mousemove', '--window', app.wid, *[int(v) for v in design_to_window(768, 1024, 384, 680)])
        app.wait_for('the arrow over the picture', lambda: app.text().endswith('desktop: pointer arrow\n'), 5)
        check('the pointer is a hand over a tile and an arrow over the picture', True)
        coins = app.coins()
        app.key(*answer.lower())
        app.wait_for('the completion', lambda: app.coins() == coins + 10, 8)
        time.sleep(1.2)
        app.shot(os.path.join(args.shots, 'desktop-keyboard-complete.png'))
        check('typing %s completes the level: coins %d -> %d' % (answer, coins, coins + 10), True)

        # Enter is NEXT; on the next level the coin counter opens the hint pop-up and Enter is YES:
        # the game asks for the video a second after YES and the host grants its 100 coins a quarter
        # of a second after that, while the coin counter pulses.
        app.key('Return')
        time.sleep(1.5)
        app.click(*design_to_window(768, 1024, 660, 900))
        time.sleep(1.2)
        app.shot(os.path.join(args.shots, 'desktop-hint-popup.png'))
        coins = app.coins()
        asked = time.time()
        app.key('Return')
        app.wait_for('the rewarded coins', lambda: app.coins() == coins + 100, 10)
        waited = time.time() - asked
        check('YES in the hint pop-up raises the coins by 100 after the video (%.1f s)' % waited,
              1.1 <= waited < 3 and 'coinReward: reward flag raised' in app.text())

        # Live resizes of the running play screen: whole, centred, never stretched, bars around it;
        # a tall window is filled (the tall layout), the top bar at its top edge, the tiles at its
        # bottom, no bars.
        for (rw, rh, name) in [(1920, 1080, 'desktop-play-1920x1080.png'), (1080, 1920, 'desktop-play-1080x1920.png'),
                               (1000, 700, 'desktop-play-after-live-resize.png')]:
            app.resize(rw, rh)
            w, h, rows = app.shot(os.path.join(args.shots, name))
            if is_tall(w, h):
                edges = [rows[2][w // 2], rows[h - 3][w // 2], rows[h // 2][2], rows[h // 2][w - 3]]
                tile = design_to_window(w, h, 86, 205)
                patch = [rows[int(tile[1]) + dy][int(tile[0]) + dx] for dy in range(-6, 7, 3) for dx in range(-6, 7, 3)]
                check('%dx%d: the running play screen fills the window, no bars, the first tile above the bottom edge' % (w, h),
                      (w, h) == (rw, rh) and not any(is_bar(p) for p in edges) and
                      any(p[0] > 220 and p[1] > 210 for p in patch), 'edges %s, tile %s' % (edges, patch[:5]))
                continue
            fx, fy, fw, fh = frame_rect(w, h)
            inside = [rows[fy + fh // 2][fx + fw // 2], rows[fy + 3][fx + fw // 2], rows[fy + fh - 4][fx + fw // 2],
                      rows[fy + fh // 2][fx + 3], rows[fy + fh // 2][fx + fw - 4]]
            outside = ([rows[h // 2][fx // 2], rows[h // 2][w - 1 - fx // 2]] if fx > 2 else
                       [rows[fy // 2][w // 2], rows[h - 1 - fy // 2][w // 2]])
            tile = design_to_window(w, h, 86, 205)  # the first pool tile (cream, its letter black)
            check('%dx%d: the running play screen fills a %dx%d frame at (%d, %d), bars around it' % (w, h, fw, fh, fx, fy),
                  (w, h) == (rw, rh) and not any(is_bar(p) for p in inside) and all(is_bar(p) for p in outside),
                  'inside %s, outside %s' % (inside, outside))
            patch = [rows[int(tile[1]) + dy][int(tile[0]) + dx] for dy in range(-6, 7, 3) for dx in range(-6, 7, 3)]
            check('%dx%d: the first tile is where the frame puts it' % (w, h),
                  any(p[0] > 220 and p[1] > 210 for p in patch), str(patch[:5]))
        app.resize(768, 1024)
        app.shot(os.path.join(args.shots, 'desktop-play-768x1024.png'))

        # Ctrl+M mutes (on a play screen M is a letter): the disk-audio output falls silent; the
        # speaker icon brings the music back.
        start = os.path.getsize(app.audio)
        time.sleep(1.0)
        before = os.path.getsize(app.audio)
        loud, _ = pcm_rms(app.audio, start, before)
        app.key('ctrl+m')
        time.sleep(0.5)
        a = os.path.getsize(app.audio)
        time.sleep(1.5)
        b = os.path.getsize(app.audio)
        quiet, seconds = pcm_rms(app.audio, a, b)
        check('Ctrl+M silences the music: rms %.4f before, %.5f over %.1f s after' % (loud, quiet, seconds),
              loud > 0.01 and quiet < 0.001 and seconds > 0.5)
        app.click(*design_to_window(768, 1024, 736, 32))
        time.sleep(0.8)
        a = os.path.getsize(app.audio)
        time.sleep(1.5)
        b = os.path.getsize(app.audio)
        back, _ = pcm_rms(app.audio, a, b)
        check('the speaker icon brings the music back: rms %.4f' % back, back > 0.01)
        choice = open(os.path.join(app.data, 'sound.txt')).read()
        check('the choice is kept beside the settings', choice.splitlines()[0] == 'muted 0', repr(choice))

        # Ctrl+S turns "Say the words" off and on (S is a letter here), kept on the choice's
        # second line, where a game that reads only the first line never looks.
        app.key('ctrl+s')
        time.sleep(0.5)
        off = open(os.path.join(app.data, 'sound.txt')).read()
        app.key('ctrl+s')
        time.sleep(0.5)
        on = open(os.path.join(app.data, 'sound.txt')).read()
        check('Ctrl+S turns the words off and on, kept beside the sound choice',
              off == 'muted 0\nwords 0\n' and on == 'muted 0\nwords 1\n' and
              'host: say the words off' in app.text() and 'host: say the words on' in app.text(),
              repr((off, on)))
        # Off again: the next start keeps them off.
        app.key('ctrl+s')
        time.sleep(0.5)

        # Escape leaves the play screen, then the category screen; on the title it quits the app.
        app.key('Escape')
        time.sleep(1.0)
        app.key('Escape')
        time.sleep(1.0)
        app.key('Escape')
        try:
            code = app.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            fail('Escape on the title did not quit:\n' + app.text()[-2000:])
        check('Escape on the title quits the app (status %d)' % code, code == 0, app.text()[-1500:] if code else '')
        kept = open(os.path.join(app.data, 'window.txt')).read().split()
        # The size is the last one; the place is what SDL last heard (without a window manager X
        # does not always report a move made from outside).
        check('the window\'s size and place are kept under the data folder',
              len(kept) == 4 and kept[2:] == ['768', '1024'], str(kept))

        # The next start without --size opens the window as it was; F11 makes it fill the screen and
        # F11 again brings it back.
        app = App(args, work, [])
        time.sleep(1.5)
        geometry = app.geometry()
        check('without --size the window opens as it was left',
              geometry == (int(kept[0]), int(kept[1]), 768, 1024), '%s, kept %s' % (geometry, kept))
        check('the words stay off from the last run', 'host: say the words off' in app.text())
        icon = subprocess.run(['xprop', '-id', app.wid, '_NET_WM_ICON'], stdout=subprocess.PIPE,
                              timeout=30).stdout.decode()[:60]
        check('the window has our 64 px icon', re.search(r'64 x 64|= *64, 64,', icon) is not None, icon)
        app.key('F11')
        time.sleep(1.0)
        full = app.geometry()
        w, h, rows = app.shot(os.path.join(args.shots, 'desktop-fullscreen.png'))
        app.key('F11')
        time.sleep(1.0)
        windowed = app.geometry()
        # Under Xvfb without a window manager nobody resizes a fullscreen window, so the switch is
        # seen in the app's log (and, where X does resize it, in the window's size).
        log = app.text()
        check('F11 toggles fullscreen: %s, then %s' % (full, windowed),
              'desktop: fullscreen on' in log and 'desktop: fullscreen off' in log and
              windowed[2:] == (768, 1024) and (full[2:] == (768, 1024) or is_bar(rows[100][100])))
        app.quit()
        print('ok')
    finally:
        # Whatever failed: every game this test started ends, and its folder goes.
        for proc in STARTED:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
