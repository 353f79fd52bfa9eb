"""Reads tools/assets/packs.txt, the one list of the game's level packs that the
picture build (levels.py) and tools/packcheck share."""
import os
import sys

PACK_LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packs.txt")


def read_packs(path=PACK_LIST):
    """Returns [(name, list file, key prefix), ...] in the game's order, or
    exits with a message naming the bad line."""
    packs = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split()
            if len(fields) != 3:
                sys.exit(f"{path}:{number}: expected 'NAME LIST_FILE KEY_PREFIX', got {line!r}")
            packs.append(tuple(fields))
    return packs
