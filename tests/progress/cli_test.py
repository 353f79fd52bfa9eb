#!/usr/bin/env python3
"""picname --export and --import as a player runs them: a round trip between two data folders,
the table of refused files (exit 1, a clear message, the settings file byte for byte unchanged),
lowering refused without a terminal and accepted with --yes, and bad command lines (exit 2).

  cli_test.py PATH_TO_PICNAME
"""
import os
import pty
import subprocess
import sys
import tempfile
import zlib

picname = sys.argv[1]
failures = 0


def check(name, ok, detail=''):
    global failures
    print(('PASS ' if ok else 'FAIL ') + name + (' - ' + detail if detail and not ok else ''))
    if not ok:
        failures += 1


def run(*args, stdin=subprocess.DEVNULL):
    r = subprocess.run([picname, *args], stdin=stdin, capture_output=True, text=True, timeout=20)
    return r.returncode, r.stdout + r.stderr


def run_on_terminal(answer, *args):
    """Runs with a terminal as standard input that has the answer typed in already."""
    master, slave = pty.openpty()
    try:
        os.write(master, answer.encode())
        return run(*args, stdin=slave)
    finally:
        os.close(slave)
        os.close(master)


def settings_text(values):
    body = 'picname-settings 1\n' + ''.join(f'{k} {v}\n' for k, v in sorted(values.items()))
    return body + f'end {len(values)} {zlib.crc32(body.encode()):08x}\n'


STEPS = ['CURRENT_STEP_%d_KEY' % n for n in range(1, 6)]


def store_of(coins, steps, marker=True):
    values = {'COIN_STORE_KEY': coins, **dict(zip(STEPS, steps))}
    if marker:
        values['ONE_TIME_LOAD_KEY'] = 1
    return values


def read_store(folder):
    path = os.path.join(folder, 'settings.txt')
    if not os.path.exists(path):
        return None
    values = {}
    for line in open(path).read().splitlines()[1:-1]:
        k, v = line.split(' ')
        values[k] = int(v)
    return values


with tempfile.TemporaryDirectory() as tmp:
    def folder(name, values=None):
        d = os.path.join(tmp, name)
        os.makedirs(d, exist_ok=True)
        if values is not None:
            with open(os.path.join(d, 'settings.txt'), 'w') as f:
                f.write(settings_text(values))
        return d

    # Round trip: export from one folder, import into a fresh one; extra keys stay where they are.
    a = folder('a', {**store_of(1240, [3, 1, 7, 2, 40]), 'OTHER_KEY': 9})
    file = os.path.join(tmp, 'progress.txt')
    code, out = run('--data', a, '--export', file)
    check('export writes the file and says what is in it', code == 0 and os.path.exists(file) and
          '1240 coins; next levels: Animal 3, Fruit 1, Vegetable 7, Vehicle 2, Bird 40' in out, out)
    text = open(file).read() if os.path.exists(file) else ''
    check('the file is the header and the store text of the six keys',
          text == 'picname-progress 1\n' + settings_text(store_of(1240, [3, 1, 7, 2, 40], False)), text)
    b = folder('b')
    code, out = run('--data', b, '--import', file)
    check('import into a fresh folder', code == 0 and read_store(b) == store_of(1240, [3, 1, 7, 2, 40]),
          f'{code} {out} {read_store(b)}')
    c = folder('c', {**store_of(10, [1, 1, 1, 1, 1]), 'OTHER_KEY': 4})
    code, out = run('--data', c, '--import', file)
    check('import over a store keeps its other keys',
          code == 0 and read_store(c) == {**store_of(1240, [3, 1, 7, 2, 40]), 'OTHER_KEY': 4}, out)

    code, out = run('--data', folder('empty'), '--export', os.path.join(tmp, 'none.txt'))
    check('export with no progress yet is refused', code == 1 and 'no progress yet' in out and
          not os.path.exists(os.path.join(tmp, 'none.txt')), out)

    # Refused files: the settings file stays byte for byte as it was.
    good = text
    flipped = good.replace('1240', '1250')
    cases = [
        ('damaged: a digit changed', flipped, 'checksum mismatch'),
        ('damaged: cut short', good[:len(good) // 2], 'damaged progress file'),
        ('foreign: a settings file', settings_text(store_of(5, [1, 1, 1, 1, 1])), 'not a picname progress file'),
        ('foreign: other text', 'shopping list\n', 'not a picname progress file'),
        ('foreign: empty', '', 'not a picname progress file'),
        ('newer version', good.replace('picname-progress 1', 'picname-progress 2', 1), 'newer picname'),
        ('too large', good + '#' * 70000, 'too large'),
    ]
    target = folder('target', store_of(500, [2, 2, 2, 2, 2]))
    before = open(os.path.join(target, 'settings.txt'), 'rb').read()
    for name, content, reason in cases:
        bad = os.path.join(tmp, 'bad.txt')
        with open(bad, 'w') as f:
            f.write(content)
        code, out = run('--data', target, '--import', bad, '--yes')
        after = open(os.path.join(target, 'settings.txt'), 'rb').read()
        check(f'refused, {name}', code == 1 and reason in out and 'nothing changed' in out and
              after == before and sorted(os.listdir(target)) == ['settings.txt'], out)
    code, out = run('--data', target, '--import', os.path.join(tmp, 'missing.txt'))
    check('a missing file is refused', code == 1 and 'cannot read' in out, out)

    # Lowering: refused without a terminal, nothing changed; --yes imports.
    low = os.path.join(tmp, 'low.txt')
    code, out = run('--data', folder('low', store_of(300, [1, 2, 1, 1, 1])), '--export', low)
    code, out = run('--data', target, '--import', low)
    check('lowering without a terminal is refused', code == 1 and 'coins 500 -> 300' in out and
          'Animal level 2 -> 1' in out and open(os.path.join(target, 'settings.txt'), 'rb').read() == before, out)
    code, out = run_on_terminal('n\n', '--data', target, '--import', low)
    check('lowering on a terminal asks; "n" keeps everything', code == 1 and 'Import it anyway?' in out and
          'coins 500 -> 300' in out and open(os.path.join(target, 'settings.txt'), 'rb').read() == before, out)
    code, out = run_on_terminal('y\n', '--data', folder('asked', store_of(500, [2, 2, 2, 2, 2])), '--import', low)
    check('lowering on a terminal asks; "y" imports', code == 0 and 'Import it anyway?' in out and
          read_store(os.path.join(tmp, 'asked')) == store_of(300, [1, 2, 1, 1, 1]), out)
    code, out = run('--data', target, '--import', low, '--yes')
    check('--yes imports a lower file', code == 0 and read_store(target) == store_of(300, [1, 2, 1, 1, 1]), out)

    for args, want in [(['--export'], 'needs a value'),
                       (['--export', file, '--import', file], 'do not go together')]:
        code, out = run(*args)
        check('bad command line: ' + ' '.join(args[:1]), code == 2 and want in out, out)

print('progress cli: %d failed' % failures)
sys.exit(1 if failures else 0)
