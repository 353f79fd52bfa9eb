#!/usr/bin/env python3
"""The window's kept size and place (window.txt beside the settings) on a 1024x768 virtual X
screen (run under xvfb-run): a size kept on a larger screen opens scaled down to fit, and, under a
window manager (openbox, when installed), --size larger than the screen is held to it, quitting and starting again opens the window where it
was, not a title bar lower each time, and a quit that changes nothing leaves window.txt as it
was. Exits non-zero with a message on the first failure."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import no_session_bus  # noqa: F401 (sets the bus address before the app starts)

SCREEN = (1024, 768)


def fail(message):
    print('FAIL: ' + message)
    sys.exit(1)


def xdo(*args):
    return subprocess.run(['xdotool'] + [str(a) for a in args], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, timeout=30).stdout.decode()


class App:
    def __init__(self, args, work, extra=()):
        self.log_path = os.path.join(work, 'log-%d.txt' % len(os.listdir(work)))
        self.log = open(self.log_path, 'w')
        env = dict(os.environ, SDL_AUDIODRIVER='disk', SDL_DISKAUDIOFILE=os.devnull)
        self.data = os.path.join(work, 'data')
        cmd = [args.picname, '--verbose', '--data', self.data, '--assets', args.assets, *extra]
        self.proc = subprocess.Popen(cmd, env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.wid = None
        end = time.time() + 30
        while time.time() < end and not self.wid:
            out = xdo('search', '--onlyvisible', '--pid', self.proc.pid).split()
            self.wid = out[0] if out else None
            time.sleep(0.2)
        if not self.wid:
            fail('no window:\n' + self.text())
        time.sleep(1.5)  # mapped, placed by the window manager, a few frames drawn

    def text(self):
        self.log.flush()
        return open(self.log_path, errors='replace').read()

    def geometry(self):
        out = subprocess.run(['xwininfo', '-id', self.wid], stdout=subprocess.PIPE,
                             timeout=30).stdout.decode()
        get = lambda k: int(re.search(k + r':\s+(-?\d+)', out).group(1))
        return get('Absolute upper-left X'), get('Absolute upper-left Y'), get('Width'), get('Height')

    def quit(self):
        xdo('key', '--window', self.wid, 'Escape')
        try:
            code = self.proc.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            fail('Escape on the title did not quit:\n' + self.text()[-2000:])
        if code != 0:
            fail('the app exited with %d:\n%s' % (code, self.text()[-2000:]))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--picname', required=True)
    ap.add_argument('--assets', required=True)
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix='picname-geometry-')
    os.makedirs(os.path.join(work, 'data'))
    kept = os.path.join(work, 'data', 'window.txt')

    # Closed at 3000x4000 on a big monitor, opened on this 1024x768 screen: scaled to fit, 3:4.
    with open(kept, 'w') as f:
        f.write('0 0 3000 4000\n')
    app = App(args, work)
    x, y, w, h = app.geometry()
    if not (w <= SCREEN[0] and h <= SCREEN[1] and abs(w * 4 - h * 3) <= 8 and x >= 0 and y >= 0):
        fail('a kept 3000x4000 window opens at %dx%d+%d+%d on a %dx%d screen' %
             ((w, h, x, y) + SCREEN))
    print('kept 3000x4000 opens at %dx%d+%d+%d' % (w, h, x, y))
    app.quit()

    # The quit kept the size it opened at; a start and quit that change nothing leave the file as
    # it is (no synced write on the way out).
    first = open(kept).read()
    if first.split()[2:] != [str(w), str(h)]:
        fail('opened at %dx%d, the quit kept %r' % (w, h, first))
    before = os.stat(kept)
    app = App(args, work)
    app.quit()
    after = os.stat(kept)
    if (after.st_ino, after.st_mtime_ns) != (before.st_ino, before.st_mtime_ns) or open(kept).read() != first:
        fail('a quit that changed nothing rewrote window.txt (%r, then %r)' % (first, open(kept).read()))
    print('an unchanged window leaves window.txt as it was: %s' % first.strip())

    # --size larger than the screen: held to its usable part, with one line saying so.
    app = App(args, work, ['--size', '16384x16384'])
    x, y, w, h = app.geometry()
    said = [line for line in app.text().splitlines() if '--size 16384x16384' in line]
    if w > SCREEN[0] or h > SCREEN[1] or len(said) != 1:
        fail('--size 16384x16384 opens at %dx%d on a %dx%d screen, saying %s' % ((w, h) + SCREEN + (said,)))
    print('--size 16384x16384 opens at %dx%d: %s' % (w, h, said[0]))
    app.quit()

    wm = shutil.which('openbox')
    if wm is None:
        print('openbox not installed: the window-manager part is skipped')
    else:
        manager = subprocess.Popen([wm], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(1.5)
            if os.path.exists(kept):
                os.remove(kept)
            places = []
            for _ in range(3):
                app = App(args, work)
                places.append(app.geometry())
                app.quit()
            print('under openbox, three starts: %s' % places)
            if places[1] != places[2]:
                fail('the window moves at every start under a window manager: %s (window.txt %s)' %
                     (places, open(kept).read().strip()))
        finally:
            manager.terminate()
            manager.wait(timeout=10)
    shutil.rmtree(work, ignore_errors=True)
    print('ok')


if __name__ == '__main__':
    main()
