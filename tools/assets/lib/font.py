"""The game's font: Liberation Sans Bold cut to the characters the game can draw, and the check
that the shipped font has every one of them.

  font.py subset OUT_DIR SOURCE_DIR...   writes OUT_DIR/arial.ttf from the system's Liberation
                                         Sans Bold, keeping the characters the game can draw
  font.py check ASSET_DIR SOURCE_DIR...  exits 1, naming each, when ASSET_DIR/arial.ttf lacks
                                         a character the game can draw

What the game can draw: the text of every label it makes (the string literals of the text
argument of its createWithTTF, addLabel and setString calls in the sources under SOURCE_DIR (the game's and
the hosts'), or of the assignment
of the variable passed there, with "%d" standing for any integer,
"-" and the ten digits, and "%c" for a tile's letter: A to Z, the fillers, and the answers'
characters), and every answer of the level lists in the asset folder (the <Pack>.plist files),
so a new answer is checked as soon as its list is. Both read the same lists: the subset follows
the answers the asset build has just written.

The cut font keeps the glyphs' outlines, metrics, kerning and hinting as they are, so text is
drawn to the same pixels. Liberation is a Reserved Font Name of its licence: a modified version
may not carry it, so the cut font is named "picname Sans"; its copyright and licence entries
stay. Runs on Debian's python3 with fonttools (tools/setup)."""
import glob
import os
import plistlib
import re
import string
import subprocess
import sys

SOURCE = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"
FONT = "arial.ttf"
FAMILY = "picname Sans"
LABEL_CALLS = re.compile(r"\b(?:createWithTTF|addLabel|setString)\s*\(")
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
CONVERSION = re.compile(r"%[-+ #0]*\d*(?:\.\d+)?([a-zA-Z%])")


def call_arguments(text, start):
    """The first argument and the whole argument text of the call whose "(" ends at start."""
    depth, i, first = 1, start, None
    while i < len(text) and depth > 0:
        if text[i] == '"':
            m = LITERAL.match(text, i)
            i = m.end() if m else i + 1
            continue
        if text[i] == "," and depth == 1 and first is None:
            first = text[start:i]
        depth += {"(": 1, ")": -1, "[": 1, "]": -1, "{": 1, "}": -1}.get(text[i], 0)
        i += 1
    whole = text[start:i - 1]
    return (whole if first is None else first).strip(), whole


def answers(asset_dir):
    """Every answer of the level lists in asset_dir."""
    found = []
    for path in sorted(glob.glob(os.path.join(asset_dir, "*.plist"))):
        try:
            with open(path, "rb") as f:
                entries = plistlib.load(f)
        except Exception:  # a list that does not parse is packcheck's to report
            continue
        if not isinstance(entries, dict) or not any(k.endswith("_1") for k in entries):
            continue  # not a level list (a particle definition)
        found += [v for v in entries.values() if isinstance(v, str)]
    return found


def label_texts(source_dirs):
    """(text, where) of the text of every label call of the game's sources: the string literals of
    its text argument, or of the assignment of the variable it names; raises on one it cannot
    tell."""
    texts = []
    paths = [p for d in source_dirs for p in glob.glob(os.path.join(d, "**", "*.cpp"), recursive=True)]
    for path in sorted(paths):
        with open(path, encoding="utf-8") as f:
            source = f.read()
        for call in LABEL_CALLS.finditer(source):
            where = f"{os.path.relpath(path)}:{source.count(chr(10), 0, call.start()) + 1}"
            first, _ = call_arguments(source, call.end())
            if first.startswith("const std::string&"):
                continue  # the declaration of a label helper, not a call
            literals = LITERAL.findall(first)
            if not literals and re.fullmatch(r"[A-Za-z_]\w*", first):
                # A variable: the literals of its last assignment before the call.
                assigned = list(re.finditer(rf"\b{first}\s*=([^;]*);", source[:call.start()]))
                literals = LITERAL.findall(assigned[-1].group(1)) if assigned else []
                helper = rf"\b(?:createWithTTF|addLabel|setString)\(const std::string& {first}\b"
                if not assigned and re.search(helper, source[:call.start()]):
                    continue  # a label helper handing its text on: its callers are read
            if not literals:
                raise SystemExit(f"font: {where}: cannot tell what the label's text "
                                 f"({first}) can show")
            texts += [(literal, where) for literal in literals]
    return texts


def what_the_game_draws(asset_dir, source_dirs):
    """{character: where it comes from} for everything the game can draw."""
    chars = {}

    def add(text, where):
        for c in text:
            chars.setdefault(c, where)

    for literal, where in label_texts(source_dirs):
        for kind in CONVERSION.findall(literal):
            if kind == "d":
                add("-" + string.digits, where + " (%d)")
            elif kind == "c":
                add(string.ascii_uppercase, where + " (%c: a tile's letter)")
            elif kind != "%":
                raise SystemExit(f"font: {where}: cannot tell what %{kind} in \"{literal}\" shows")
        add(CONVERSION.sub(lambda m: "%" if m.group(1) == "%" else "", literal), where)
    for answer in answers(asset_dir):
        add(answer, f"the answer {answer}")
    return chars


def subset(out_dir, source_dirs):
    chars = what_the_game_draws(out_dir, source_dirs)
    text = "".join(sorted(chars))
    target = os.path.join(out_dir, FONT)
    subprocess.run(["pyftsubset", SOURCE, f"--text={text}", f"--output-file={target}",
                    "--layout-features=*", "--name-IDs=*", "--name-languages=*", "--name-legacy",
                    "--notdef-outline", "--glyph-names"], check=True)
    rename(target)
    print(f"font: {FONT} cut to {len(text)} characters, {os.path.getsize(target)} bytes "
          f"(from {os.path.getsize(SOURCE)})")


def rename(path):
    from fontTools.ttLib import TTFont
    font = TTFont(path, recalcTimestamp=False)  # keeps the build reproducible
    names = {1: FAMILY, 3: f"{FAMILY} Bold; cut for picname", 4: f"{FAMILY} Bold",
             6: FAMILY.replace(" ", "") + "-Bold", 16: FAMILY, 17: "Bold"}
    for record in font["name"].names:
        if record.nameID in names:
            record.string = names[record.nameID]
    font.save(path)


def check(asset_dir, source_dirs):
    from fontTools.ttLib import TTFont
    path = os.path.join(asset_dir, FONT)
    try:
        cmap = TTFont(path)["cmap"].getBestCmap() or {}
    except Exception as e:
        print(f"font: cannot read {path} ({e})")
        return 1
    chars = what_the_game_draws(asset_dir, source_dirs)
    missing = sorted((c, where) for c, where in chars.items() if c != " " and ord(c) not in cmap)
    if " " in chars and 32 not in cmap:
        missing.append((" ", chars[" "]))
    for c, where in missing:
        print(f"font: {FONT} has no glyph for {c!r} ({where})")
    print(f"font: {len(chars)} characters the game can draw, {len(missing)} missing from {path}")
    return 1 if missing else 0


def main(argv):
    if len(argv) < 4 or argv[1] not in ("subset", "check"):
        sys.exit(__doc__)
    if argv[1] == "subset":
        subset(argv[2], argv[3:])
        return 0
    return check(argv[2], argv[3:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
