#!/usr/bin/python3
"""tools/voicecheck on a copy of the shipped voices with three faults: one answer's voice under
another's name (PEAR's voice as TOUCAN), silence under an answer's name (COW), and a voice of no
answer (TRAMPOLINE); one answer's voice is missing (FOX). Each must be reported with its file's
name, the check must fail, and no other file may be reported.

Usage: voicecheck_test.py TOOLS_VOICECHECK ASSET_DIR"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    check, assets = sys.argv[1:3]
    voices = os.path.join(assets, "voice")
    with tempfile.TemporaryDirectory(prefix="voicecheck-") as tmp:
        broken = os.path.join(tmp, "voice")
        shutil.copytree(voices, broken)
        shutil.copy(os.path.join(voices, "PEAR.mp3"), os.path.join(broken, "TOUCAN.mp3"))
        shutil.copy(os.path.join(HERE, "fixtures", "silence.mp3"), os.path.join(broken, "COW.mp3"))
        shutil.copy(os.path.join(voices, "CAT.mp3"), os.path.join(broken, "TRAMPOLINE.mp3"))
        os.remove(os.path.join(broken, "FOX.mp3"))
        done = subprocess.run(["/usr/bin/python3", check, "--answers-from", assets, tmp],
                              capture_output=True, text=True)
    lines = done.stdout.splitlines()
    problems = [line for line in lines if not line.startswith("voicecheck:")]
    expected = {
        "voice/TOUCAN.mp3": "not heard as TOUCAN",
        "voice/COW.mp3": "not heard as COW: nothing",
        "voice/TRAMPOLINE.mp3": "no answer is 'TRAMPOLINE'",
        "voice/FOX.mp3": "missing",
    }
    failures = []
    if done.returncode != 1:
        failures.append(f"exit status {done.returncode}, wanted 1")
    for name, text in expected.items():
        if not any(line.startswith(name + ":") and text in line for line in problems):
            failures.append(f"no line for {name} with '{text}'")
    for line in problems:
        if line.split(":")[0] not in expected:
            failures.append(f"reported a sound file: {line}")
    if failures:
        print("\n".join(failures + ["voicecheck printed:"] + lines + [done.stderr]))
        return 1
    print(f"voicecheck named all {len(expected)} faults and nothing else")
    return 0


if __name__ == "__main__":
    sys.exit(main())
