#!/usr/bin/env python3
"""How a window game starts and ends, each case on an X server of its own (Xvfb): one game per
data folder (a second one says the folder is in use and exits 1 without writing; --export works
while a game runs, --import refuses), and SIGTERM, SIGINT, SIGHUP and a lost display end the game
promptly with its settings saved, a SIGTERM while the display does not answer (the window being
made) included. Every game started is ended, and every folder removed, whatever fails.

  lifetime_test.py --picname PATH --assets DIR
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import no_session_bus  # noqa: F401 (sets the bus address before the app starts)

failures = 0
BOUND = 10  # seconds; the aim is one, a loaded two-core machine gets more


def check(name, ok, detail=''):
    global failures
    print(('ok   ' if ok else 'FAIL ') + name + (' - ' + detail if detail and not ok else ''))
    if not ok:
        failures += 1


class Session:
    """An X server, the games started on it and the folders made for them."""

    def __init__(self, args):
        self.args = args
        self.procs = []
        self.work = tempfile.mkdtemp(prefix='picname-lifetime-')
        read, write = os.pipe()
        self.x = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-screen', '0', '1024x768x24',
                                   '-nolisten', 'tcp'], pass_fds=[write],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b''
        while not number.endswith(b'\n'):
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        self.display = ':' + number.decode().strip()

    def folder(self, name):
        path = os.path.join(self.work, name)
        os.makedirs(path, exist_ok=True)
        return path

    def env(self):
        env = dict(os.environ, DISPLAY=self.display, SDL_AUDIODRIVER='dummy')
        if 'ASAN_OPTIONS' in env:
            env['ASAN_OPTIONS'] += ':detect_leaks=0'
        return env

    def start(self, data, *extra):
        log = open(os.path.join(self.work, 'log-%d.txt' % len(self.procs)), 'w+')
        proc = subprocess.Popen([self.args.picname, '--verbose', '--data', data, '--assets',
                                 self.args.assets, *extra], env=self.env(), stdout=log,
                                stderr=subprocess.STDOUT)
        proc.log = log
        self.procs.append(proc)
        return proc

    def run(self, *args):
        r = subprocess.run([self.args.picname, *args], env=self.env(), capture_output=True,
                           text=True, timeout=60, stdin=subprocess.DEVNULL)
        return r.returncode, r.stdout + r.stderr

    def window(self, proc, timeout=30):
        end = time.monotonic() + timeout
        while time.monotonic() < end and proc.poll() is None:
            out = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(proc.pid)],
                                 env=self.env(), capture_output=True, text=True, timeout=30).stdout
            if out.split():
                return out.split()[0]
            time.sleep(0.2)
        return None

    def logged(self, proc, text, timeout=30):
        end = time.monotonic() + timeout
        while time.monotonic() < end and proc.poll() is None and text not in self.text(proc):
            time.sleep(0.1)

    @staticmethod
    def text(proc):
        proc.log.flush()
        proc.log.seek(0)
        return proc.log.read()

    @staticmethod
    def ended(proc, timeout=BOUND):
        start = time.monotonic()
        try:
            code = proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            code = None
        return code, time.monotonic() - start

    def close(self):
        for proc in self.procs:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            proc.log.close()
        if self.x.poll() is None:
            self.x.send_signal(signal.SIGCONT)
            self.x.kill()
            self.x.wait()
        shutil.rmtree(self.work, ignore_errors=True)


def saved(data):
    try:
        text = open(os.path.join(data, 'settings.txt')).read()
    except OSError:
        return False
    return text.startswith('picname-settings 1\n') and 'ONE_TIME_LOAD_KEY 1\n' in text


def snapshot(data):
    return {name: open(os.path.join(data, name), 'rb').read()
            for name in sorted(os.listdir(data)) if os.path.isfile(os.path.join(data, name))}


def one_game_per_folder(s):
    data = s.folder('shared')
    first = s.start(data)
    check('the first game opens its window', s.window(first) is not None, s.text(first)[-1000:])
    time.sleep(1.0)
    before = snapshot(data)
    second = s.start(data)
    code, took = s.ended(second)
    check('a second game on the folder says it is in use and exits 1 (%.1f s)' % took,
          code == 1 and 'is in use by another picname' in s.text(second), '%s %s' % (code, s.text(second)))
    check('... having written nothing', snapshot(data) == before)
    progress = os.path.join(s.work, 'progress.txt')
    code, out = s.run('--data', data, '--export', progress)
    check('--export works while the game runs', code == 0 and os.path.exists(progress), out)
    code, out = s.run('--data', data, '--import', progress, '--yes')
    check('--import refuses while the game runs', code == 1 and 'in use by another picname' in out and
          snapshot(data) == before, out)
    first.send_signal(signal.SIGTERM)
    code, _ = s.ended(first)
    code, out = s.run('--data', data, '--import', progress, '--yes')
    check('--import works once the game has ended', code == 0, out)


def ends_on(s, name, end):
    data = s.folder(name)
    proc = s.start(data)
    wid = s.window(proc)
    # The window shows before its GL context is made (the driver may still be loading on a
    # loaded machine): wait for the context's line, so the signal reaches a running game. A
    # signal while the window is being made is the case below.
    s.logged(proc, 'OpenGL')
    time.sleep(1.0)
    end(proc)
    code, took = s.ended(proc)
    check('%s ends the game (%.2f s, status %s), its settings saved' % (name, took, code),
          wid is not None and code is not None and saved(data), s.text(proc)[-1500:])
    return code


def during_window_creation(s):
    data = s.folder('stopped-display')
    s.x.send_signal(signal.SIGSTOP)  # the display takes connections and never answers
    proc = s.start(data)
    time.sleep(1.5)
    proc.send_signal(signal.SIGTERM)
    code, took = s.ended(proc)
    check('SIGTERM while the display does not answer ends the game (%.2f s)' % took,
          code is not None, s.text(proc)[-1500:])


ap = argparse.ArgumentParser()
ap.add_argument('--picname', required=True)
ap.add_argument('--assets', required=True)
args = ap.parse_args()

cases = [one_game_per_folder]
for signo in [signal.SIGTERM, signal.SIGINT, signal.SIGHUP]:
    cases.append(lambda s, signo=signo: check(
        '%s quits as closing the window does' % signo.name,
        ends_on(s, signo.name, lambda p: p.send_signal(signo)) == 0))
cases.append(lambda s: ends_on(s, 'a lost display', lambda p: s.x.kill()))
cases.append(during_window_creation)
for case in cases:
    session = Session(args)
    try:
        case(session)
    finally:
        session.close()
print('lifetime: %d failed' % failures)
sys.exit(1 if failures else 0)
