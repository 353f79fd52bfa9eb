"""Writes the level lists (Animal.plist ...) and renders one picture per level
(Animal_1.png ...) from levels.txt, the single source of the levels; the packs
themselves (names, list files, key prefixes) come from packs.txt, which
tools/packcheck reads too."""
import os
import plistlib
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import emoji
import pngopt
from packs import read_packs

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
PICTURE_SIZE = 280
# A picture whose visible content sits further than this share of the frame
# from its centre is rendered again, moved to the centre (emoji vehicles rest
# on the bottom edge of their square). Pictures within it stay as drawn.
RECENTRE_BEYOND = 0.03
VISIBLE_ALPHA = 32  # the alpha (of 255) from which a pixel counts as content


PACKS = [name for name, _, _ in read_packs()]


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


def content_offset(png):
    """(dx, dy) in pixels from the frame's centre to the centre of the visible
    content's bounding box."""
    from PIL import Image  # Debian's python3-pil; only the picture build needs it
    with Image.open(png) as image:
        alpha = image.convert("RGBA").getchannel("A")
        box = alpha.point(lambda a: 255 if a >= VISIBLE_ALPHA else 0).getbbox()
        width, height = image.size
    if box is None:
        return 0, 0
    left, top, right, bottom = box
    return (left + right) / 2 - width / 2, (top + bottom) / 2 - height / 2


def recentred(svg, dx, dy):
    """Rewrites the SVG's viewBox so that its content moves by (-dx, -dy)
    rendered pixels; returns the new file's path."""
    with open(svg, encoding="utf-8") as f:
        text = f.read()
    match = re.search(r'viewBox="([-0-9.]+) ([-0-9.]+) ([0-9.]+) ([0-9.]+)"', text)
    x, y, w, h = (float(v) for v in match.groups())
    scale = w / PICTURE_SIZE
    box = f'viewBox="{x + dx * scale:g} {y + dy * scale:g} {w:g} {h:g}"'
    path = svg[:-4] + "-centred.svg"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text[:match.start()] + box + text[match.end():])
    return path


def render(svg, png):
    command = ["rsvg-convert", "-w", str(PICTURE_SIZE), "-h", str(PICTURE_SIZE)]
    subprocess.run(command + [svg, "-o", png], check=True)
    dx, dy = content_offset(png)
    if max(abs(dx), abs(dy)) > RECENTRE_BEYOND * PICTURE_SIZE:
        subprocess.run(command + [recentred(svg, dx, dy), "-o", png], check=True)
    pngopt.optimise(png)


def main(out_dir, work_dir):
    os.makedirs(work_dir, exist_ok=True)
    packs = read_levels(os.path.join(ROOT, "levels.txt"))
    jobs = []
    for pack, list_name, key_prefix in read_packs():
        levels = packs[pack]
        entries = {f"{key_prefix}_{i}": answer for i, (answer, _) in enumerate(levels, 1)}
        with open(os.path.join(out_dir, list_name), "wb") as f:
            plistlib.dump(entries, f, sort_keys=False)
        for i, (_, source) in enumerate(levels, 1):
            jobs.append((picture_svg(source, work_dir), os.path.join(out_dir, f"{pack}_{i}.png")))
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        list(pool.map(lambda job: render(*job), jobs))
    for pack, levels in packs.items():
        print(f"{pack}: {len(levels)} levels")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
