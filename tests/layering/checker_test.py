#!/usr/bin/env python3
"""tools/check-layering on a fixture tree that breaks each rule once: it must fail and name
exactly the lines in expected.txt (the allowed includes in the tree are not reported)."""
import subprocess
import sys

checker, fixtures = sys.argv[1], sys.argv[2]
run = subprocess.run([sys.executable, checker, '--root', fixtures + '/tree'],
                     capture_output=True, text=True)
with open(fixtures + '/expected.txt') as f:
    expected = f.read()
if run.returncode != 1:
    sys.exit('check-layering exited %d on the broken tree, not 1' % run.returncode)
if run.stdout != expected:
    sys.exit('check-layering reported:\n%s\nexpected:\n%s' % (run.stdout, expected))
print('check-layering reported all %d broken includes' % len(expected.splitlines()))
