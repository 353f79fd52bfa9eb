"""Writes the five level lists (Animal.plist ...) and renders one picture per
level (Animal_1.png ...) from levels.txt, the single source of the packs."""
import os
import plistlib
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import emoji
import pngopt

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
PACKS = ["Animal", "Fruit", "Vegetable", "Vehicle", "Bird"]
PICTURE_SIZE = 280


def read_levels(path):
    """Returns {pack: [(answer, source), ...]} in file order, or exits with a
    message naming the bad line."""
    packs = {p: [] for p in PACKS}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split()
            if len(fields) != 3 or fields[0] not in packs:
                sys.exit(f"{path}:{number}: expected 'PACK ANSWER SOURCE', got {line!r}")
            packs[fields[0]].append((fields[1], fields[2]))
    return packs


def picture_svg(source, work):
    kind, _, name = source.partition(":")
    if kind == "noto":
        text = emoji.document("noto", name)
    elif kind == "draw":
        with open(os.path.join(ROOT, "pictures", name + ".svg"), encoding="utf-8") as f:
            text = f.read()
    else:
        sys.exit(f"unknown picture source {source!r}")
    path = os.path.join(work, source.replace(":", "_") + ".svg")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def render(svg, png):
    subprocess.run(["rsvg-convert", "-w", str(PICTURE_SIZE), "-h", str(PICTURE_SIZE),
                    svg, "-o", png], check=True)
    pngopt.optimise(png)


def main(out_dir, work_dir):
    os.makedirs(work_dir, exist_ok=True)
    packs = read_levels(os.path.join(ROOT, "levels.txt"))
    jobs = []
    for pack, levels in packs.items():
        entries = {f"{pack.upper()}_{i}": answer for i, (answer, _) in enumerate(levels, 1)}
        with open(os.path.join(out_dir, pack + ".plist"), "wb") as f:
            plistlib.dump(entries, f, sort_keys=False)
        for i, (_, source) in enumerate(levels, 1):
            jobs.append((picture_svg(source, work_dir), os.path.join(out_dir, f"{pack}_{i}.png")))
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        list(pool.map(lambda job: render(*job), jobs))
    for pack, levels in packs.items():
        print(f"{pack}: {len(levels)} levels")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
