#!/usr/bin/env python3
"""The small files beside the settings (window.txt, the window's size and place; sound.txt, the
sound choice) against what a hostile or careless user leaves in their place: a link to the
settings file, a FIFO, a folder, a file that cannot be read, a device node. For each file and
each case the window app (run under xvfb-run) opens its window, takes M (sound off, written at
once) and Escape on the title (quit, the window's place written) within a bound; the settings
file stays byte for byte as it was, and the app says one line about the file.

  side_files_test.py --picname PATH --assets DIR
"""
import argparse
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import zlib

import no_session_bus  # noqa: F401 (sets the bus address before the app starts)

failures = 0


def check(name, ok, detail=''):
    global failures
    print(('ok   ' if ok else 'FAIL ') + name + (' - ' + detail if detail and not ok else ''))
    if not ok:
        failures += 1


def settings_text(values):
    body = 'picname-settings 1\n' + ''.join(f'{k} {v}\n' for k, v in sorted(values.items()))
    return body + f'end {len(values)} {zlib.crc32(body.encode()):08x}\n'


STORE = settings_text({'COIN_STORE_KEY': 1230, 'ONE_TIME_LOAD_KEY': 1,
                       **{'CURRENT_STEP_%d_KEY' % n: 2 for n in range(1, 6)}})


def link_to_store(path, data):
    os.symlink(os.path.join(data, 'settings.txt'), path)


def unreadable(path, data):
    if os.geteuid() == 0:
        os.symlink('/proc/self/mem', path)  # opens, but reading it at 0 fails, even for root
    else:
        with open(path, 'w') as f:
            f.write('0 0 768 1024\n')
        os.chmod(path, 0)


def device(path, data):
    if os.geteuid() == 0:
        os.mknod(path, 0o600 | stat.S_IFCHR, os.makedev(1, 3))
    else:
        os.symlink('/dev/null', path)


CASES = [('a link to the settings file', link_to_store),
         ('a FIFO', lambda path, data: os.mkfifo(path)),
         ('a folder', lambda path, data: os.mkdir(path)),
         ('a file that cannot be read', unreadable),
         ('a device node', device)]


def xdo(*args):
    return subprocess.run(['xdotool'] + [str(a) for a in args], capture_output=True, text=True,
                          timeout=30).stdout


def run_case(args, work, name, what, make, bound=40):
    data = tempfile.mkdtemp(prefix='side-', dir=work)
    with open(os.path.join(data, 'settings.txt'), 'w') as f:
        f.write(STORE)
    make(os.path.join(data, name), data)
    log_path = os.path.join(data, '..', os.path.basename(data) + '.log')
    env = dict(os.environ, SDL_AUDIODRIVER='disk', SDL_DISKAUDIOFILE=os.path.join(work, 'audio.raw'))
    if 'ASAN_OPTIONS' in env:
        env['ASAN_OPTIONS'] += ':detect_leaks=0'
    start = time.monotonic()
    with open(log_path, 'w') as log:
        proc = subprocess.Popen([args.picname, '--data', data, '--assets', args.assets], env=env,
                                stdout=log, stderr=subprocess.STDOUT)
    try:
        wid = None
        while time.monotonic() - start < bound and proc.poll() is None and not wid:
            out = xdo('search', '--onlyvisible', '--pid', proc.pid).split()
            wid = out[0] if out else None
            time.sleep(0.2)
        code = None
        if wid:
            time.sleep(1.5)  # the title is shown
            xdo('key', '--window', wid, 'm')
            time.sleep(0.5)
            # Escape on the title quits; on a loaded machine the title may take it late.
            while code is None and time.monotonic() - start < bound:
                xdo('key', '--window', wid, 'Escape')
                try:
                    code = proc.wait(timeout=3)
                except subprocess.TimeoutExpired:
                    pass
        else:
            try:
                code = proc.wait(timeout=max(1, bound - (time.monotonic() - start)))
            except subprocess.TimeoutExpired:
                pass
        took = time.monotonic() - start
        text = open(log_path, errors='replace').read()
        said = [line for line in text.splitlines() if name in line]
        store = open(os.path.join(data, 'settings.txt')).read() \
            if os.path.isfile(os.path.join(data, 'settings.txt')) else None
        check('%s as %s: the window opened, took M and Escape and quit (%.1f s)' % (name, what, took),
              wid is not None and code == 0, 'window %s, status %s\n%s' % (wid, code, text[-1500:]))
        check('%s as %s: settings.txt is byte for byte as it was' % (name, what), store == STORE,
              repr(store)[:300])
        check('%s as %s: one line about it' % (name, what), len(said) == 1, '\n'.join(said))
    finally:
        if proc.poll() is None:
            proc.send_signal(signal.SIGKILL)
            proc.wait()
        shutil.rmtree(data, ignore_errors=True)


ap = argparse.ArgumentParser()
ap.add_argument('--picname', required=True)
ap.add_argument('--assets', required=True)
args = ap.parse_args()
work = tempfile.mkdtemp(prefix='picname-side-files-')
try:
    for name in ['window.txt', 'sound.txt']:
        for what, make in CASES:
            run_case(args, work, name, what, make)
finally:
    shutil.rmtree(work, ignore_errors=True)
print('side files: %d failed' % failures)
sys.exit(1 if failures else 0)
