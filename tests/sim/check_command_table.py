#!/usr/bin/env python3
"""The sim's page (host/sim/README.md) has the command table the sim prints (picname-sim --commands).

Usage: check_command_table.py <picname-sim> <host/sim/README.md>. Exits 1 with a diff when they differ.
"""
import difflib
import subprocess
import sys

HEADER = "| command | what it does |"


def readme_table(path):
    lines = open(path, encoding="utf-8").read().splitlines()
    if HEADER not in lines:
        return None
    start = lines.index(HEADER)
    end = start
    while end < len(lines) and lines[end].startswith("|"):
        end += 1
    return lines[start:end]


def main():
    if len(sys.argv) != 3:
        print(f"usage: {sys.argv[0]} <picname-sim> <host/sim/README.md>", file=sys.stderr)
        return 2
    sim, readme = sys.argv[1:]
    printed = subprocess.run([sim, "--commands"], capture_output=True, text=True, check=True)
    want = printed.stdout.splitlines()
    have = readme_table(readme)
    if have is None:
        print(f"{readme}: no line '{HEADER}'", file=sys.stderr)
        return 1
    if have != want:
        sys.stdout.writelines(
            line + "\n"
            for line in difflib.unified_diff(have, want, readme, "picname-sim --commands",
                                             lineterm=""))
        print(f"{readme}: the command table differs from the sim's (copy the sim's)")
        return 1
    print(f"{readme}: command table matches the sim's {len(want) - 2} entries")
    return 0


if __name__ == "__main__":
    sys.exit(main())
