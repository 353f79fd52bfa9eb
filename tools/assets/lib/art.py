"""Renders the game's own art (tools/assets/art/*.svg) to PNG at each SVG's
natural size. A comment <!--emoji SET:NAME x=.. y=.. size=.. rotate=..--> in an
SVG source is replaced by that emoji icon placed in a size x size box."""
import os
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import emoji
import pngopt

HERE = os.path.dirname(os.path.abspath(__file__))
ART = os.path.join(HERE, "..", "art")
EMOJI_COMMENT = re.compile(r"<!--emoji (\w+):([\w-]+)((?: \w+=-?[\d.]+)*)\s*-->")
# Full-screen art with long smooth gradients keeps 24-bit colour when 8-bit
# would band; everything else goes through the palette optimiser.
QUALITY = {"mainscreen_bg": "85-98", "playscreen_bg": "85-98", "LC_BG": "85-98"}
# Images a host draws at a size of its own instead of the art's: one file per pixel size,
# NAME_SIZE.png, each rendered from the SVG at that size (the speaker icon: 44 design units at one,
# two and three device pixels a unit, a little over so that it is never magnified).
SIZES = {"Speaker_On": (48, 96, 144), "Speaker_Off": (48, 96, 144)}


def expand_emoji(text):
    count = 0

    def place(match):
        nonlocal count
        count += 1
        set_name, name = match.group(1), match.group(2)
        args = {k: float(v) for k, v in re.findall(r"(\w+)=(-?[\d.]+)", match.group(3))}
        size = args.get("size", 128)
        x, y = args.get("x", 0), args.get("y", 0)
        inner = emoji.nested_svg(set_name, name, 0, 0, size, f"e{count}_")
        centre = size / 2
        return (f'<g transform="translate({x} {y}) rotate({args.get("rotate", 0)} {centre} {centre})">'
                f"{inner}</g>")

    return EMOJI_COMMENT.sub(place, text)


def render(source, out_dir, work_dir):
    name = os.path.splitext(os.path.basename(source))[0]
    with open(source, encoding="utf-8") as f:
        text = expand_emoji(f.read())
    svg = os.path.join(work_dir, name + ".svg")
    with open(svg, "w", encoding="utf-8") as f:
        f.write(text)
    for size in SIZES.get(name, (None,)):
        png = os.path.join(out_dir, name + (f"_{size}" if size else "") + ".png")
        scale = ["-w", str(size), "-h", str(size)] if size else []
        subprocess.run(["rsvg-convert", *scale, svg, "-o", png], check=True)
        pngopt.optimise(png, QUALITY.get(name, "75-95"))
    return name


def main(out_dir, work_dir):
    os.makedirs(work_dir, exist_ok=True)
    sources = sorted(os.path.join(ART, f) for f in os.listdir(ART) if f.endswith(".svg"))
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        names = list(pool.map(lambda s: render(s, out_dir, work_dir), sources))
    print(f"art: {len(names)} images")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
