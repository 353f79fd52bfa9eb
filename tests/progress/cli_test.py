#!/usr/bin/env python3
"""picname --export and --import as a player runs them: a round trip between two data folders,
the table of refused files (exit 1, a clear message, the settings file byte for byte unchanged),
lowering refused without a terminal and accepted with --yes, and bad command lines (exit 2).

  cli_test.py PATH_TO_PICNAME
"""
import os
import pty
import stat
import subprocess
import sys
import tempfile
import time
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
    a = folder('a', {**store_of(1240, [3, 1, 7, 2, 30]), 'OTHER_KEY': 9})
    file = os.path.join(tmp, 'progress.txt')
    code, out = run('--data', a, '--export', file)
    check('export writes the file and says what is in it', code == 0 and os.path.exists(file) and
          '1240 coins; next levels: Animal 3, Fruit 1, Vegetable 7, Vehicle 2, Bird 30' in out, out)
    text = open(file).read() if os.path.exists(file) else ''
    check('the file is the header and the store text of the six keys',
          text == 'picname-progress 1\n' + settings_text(store_of(1240, [3, 1, 7, 2, 30], False)), text)
    b = folder('b')
    code, out = run('--data', b, '--import', file)
    check('import into a fresh folder', code == 0 and read_store(b) == store_of(1240, [3, 1, 7, 2, 30]),
          f'{code} {out} {read_store(b)}')
    c = folder('c', {**store_of(10, [1, 1, 1, 1, 1]), 'OTHER_KEY': 4})
    code, out = run('--data', c, '--import', file)
    check('import over a store keeps its other keys',
          code == 0 and read_store(c) == {**store_of(1240, [3, 1, 7, 2, 30]), 'OTHER_KEY': 4}, out)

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
              after == before and sorted(os.listdir(target)) == ['settings.txt', 'settings.txt.lock'], out)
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

    # Levels past the installed packs' counts (Animal has 40 levels, Bird 30) are refused.
    for steps, reason in [([41, 1, 1, 1, 1], "Animal level 41 is past the pack's 40 levels"),
                          ([1, 1, 1, 1, 2147483647], "Bird level 2147483647 is past the pack's 30 levels")]:
        past = os.path.join(tmp, 'past.txt')
        with open(past, 'w') as f:
            f.write('picname-progress 1\n' + settings_text(store_of(900, steps, False)))
        code, out = run('--data', target, '--import', past, '--yes')
        check(f'refused, {reason}', code == 1 and reason in out and 'nothing changed' in out and
              read_store(target) == store_of(300, [1, 2, 1, 1, 1]), out)
    # ... as the packs in the folder given with --assets count them.
    few = folder('few-assets')
    with open(os.path.join(few, 'Animal.plist'), 'w') as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict>\n'
                '<key>ANIMAL_1</key><string>CAT</string><key>ANIMAL_2</key><string>DOG</string>\n'
                '</dict>\n</plist>\n')
    three = os.path.join(tmp, 'three.txt')
    with open(three, 'w') as f:
        f.write('picname-progress 1\n' + settings_text(store_of(900, [3, 1, 1, 1, 1], False)))
    code, out = run('--data', target, '--assets', few, '--import', three, '--yes')
    check('levels are counted in the --assets folder', code == 1 and
          "Animal level 3 is past the pack's 2 levels" in out, out)

    # A FIFO to import is refused at once, not waited on.
    fifo = os.path.join(tmp, 'fifo')
    os.mkfifo(fifo)
    start = time.monotonic()
    try:
        code, out = run('--data', target, '--import', fifo, '--yes')
    except subprocess.TimeoutExpired:
        code, out = None, 'timed out'
    check('a FIFO to import is refused at once', code == 1 and 'not a regular file' in out and
          time.monotonic() - start < 10, out)

    # Export targets that are not a regular file, and the store's own file, are refused: exit 1,
    # the target and the store as they were.
    e = folder('e', store_of(700, [5, 4, 3, 2, 1]))
    store_file = os.path.join(e, 'settings.txt')
    store_bytes = open(store_file, 'rb').read()
    subdir = os.path.join(tmp, 'a-folder')
    os.makedirs(subdir)
    store_link = os.path.join(tmp, 'store-link')
    os.symlink(store_file, store_link)
    targets = [('a FIFO', fifo, stat.S_ISFIFO, 'not a regular file'),
               ('a folder', subdir, stat.S_ISDIR, 'not a regular file'),
               ('a link to a device', os.path.join(tmp, 'null-link'), stat.S_ISCHR, 'not a regular file'),
               ("the store's own file", store_file, stat.S_ISREG, "the game's own settings file"),
               ("a link to the store's file", store_link, stat.S_ISREG, "the game's own settings file")]
    os.symlink('/dev/null', os.path.join(tmp, 'null-link'))
    if os.geteuid() == 0:
        node = os.path.join(tmp, 'null-node')
        os.mknod(node, 0o600 | stat.S_IFCHR, os.makedev(1, 3))
        targets.append(('a device node', node, stat.S_ISCHR, 'not a regular file'))
    for name, path, kind, reason in targets:
        code, out = run('--data', e, '--export', path)
        check(f'export to {name} is refused', code == 1 and reason in out and
              kind(os.stat(path).st_mode) and open(store_file, 'rb').read() == store_bytes, out)

    # Export writes what import accepts: a missing level as 1, negative coins as 0, and says so.
    odd = {**store_of(-5000, [1, 31, 2, 2, 2])}
    del odd['CURRENT_STEP_1_KEY']
    o = folder('odd', odd)
    odd_file = os.path.join(tmp, 'odd.txt')
    code, out = run('--data', o, '--export', odd_file)
    check('export repairs what its import would refuse and says so', code == 0 and
          'coins -5000 as 0' in out and 'Animal level 0 as 1' in out and 'Fruit level 31 as 1' in out and
          '0 coins; next levels: Animal 1, Fruit 1, Vegetable 2' in out, out)
    code, out = run('--data', folder('odd-in'), '--import', odd_file)
    check("the repaired export imports", code == 0 and
          read_store(os.path.join(tmp, 'odd-in')) == store_of(0, [1, 1, 2, 2, 2]), out)

    for args, want in [(['--export'], 'needs a value'),
                       (['--export', file, '--import', file], 'do not go together')]:
        code, out = run(*args)
        check('bad command line: ' + ' '.join(args[:1]), code == 2 and want in out, out)

print('progress cli: %d failed' % failures)
sys.exit(1 if failures else 0)
