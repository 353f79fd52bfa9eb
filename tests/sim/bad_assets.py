"""Bad assets: every file the game loads (images, the font, sounds, lists, particle files, the image
atlas index) deleted, emptied and cut in half in turn, and the game walked on it in picname-sim:
title -> category screen -> that file's pack (at that file's level) -> a hint -> the level solved,
as far as the damage allows. A missing button or tile image leaves a node that cannot be tapped,
and the walk stops there (the sim's tap-node error). For every damaged file:
- no crash and no sanitizer report (the sweep is meant for the sanitizer build), no hang;
- a clear log line names the file, for each file the walk loads (the sim's sound engine records
  calls and reads no sound file, so sounds have none); a file the game reads twice (the pack
  lists) is named twice, and the sweep notes it;
- a walk that is not blocked solves its level.

    bad_assets.py <picname-sim> <asset dir> [--jobs N] [--only SUBSTRING]
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

from simdriver import JourneyFailed, Sim

PACKS = {"Animal": 1, "Fruit": 2, "Vegetable": 3, "Vehicle": 4, "Bird": 5}
KINDS = ("deleted", "empty", "cut")
LOADED = (".png", ".ttf", ".mp3", ".plist", ".atlas")
# Loaded by a host, never by the game (the desktop window's icon, the speaker icon the window and
# the page draw): the sim cannot meet them.
HOST_ONLY = {"Window_Icon.png"} | {f"Speaker_{state}_{size}.png" for state in ("On", "Off")
                                   for size in (48, 96, 144)}


def pack_and_level(name):
    """The pack and level at which the walk meets the file: a level picture at its own level."""
    m = re.fullmatch(r"([A-Za-z]+)_(\d+)\.png", name)
    if m and m.group(1) in PACKS:
        return PACKS[m.group(1)], int(m.group(2))
    m = re.fullmatch(r"([A-Za-z]+)\.plist", name)
    if m and m.group(1) in PACKS:
        return PACKS[m.group(1)], 1
    return 1, 1


def damaged_assets(assets, name, kind, into):
    """A folder of links to every asset but name, which is missing, empty or cut."""
    os.makedirs(into)
    for f in os.listdir(assets):
        if f != name:
            os.symlink(os.path.abspath(os.path.join(assets, f)), os.path.join(into, f))
    if kind == "deleted":
        return
    with open(os.path.join(assets, name), "rb") as f:
        data = f.read()
    with open(os.path.join(into, name), "wb") as f:
        f.write(b"" if kind == "empty" else data[:len(data) // 2])


class Blocked(Exception):
    """The next node to tap has no image (size 0): the walk stops there."""


def tap(sim, state, node, *after):
    box = (state["nodes"].get(node) or {}).get("box", [0, 0, 0, 0])
    if box[2] <= 0 or box[3] <= 0:
        raise Blocked(node)
    sim.send(f"tap-node {node}", *after)


def walk(binary, assets, name, kind, root):
    """Plays the walk; returns (stage reached, solved, lines naming the file, problem or None)."""
    where = tempfile.mkdtemp(dir=root)
    bad = os.path.join(where, "assets")
    damaged_assets(assets, name, kind, bad)
    pack, level = pack_and_level(name)
    sim = Sim(binary, bad, data=os.path.join(where, "data"))
    stage, solved = "launch", False
    try:
        sim.send("store ONE_TIME_LOAD_KEY 1", "store COIN_STORE_KEY 1000")
        for n in range(1, 6):
            sim.send(f"store CURRENT_STEP_{n}_KEY {level if n == pack else 1}")
        sim.send("launch", "wait 1.6")
        state = sim.dump()
        stage = "title"
        tap(sim, state, "Play_Btn", "wait 0.6")
        state = sim.dump()
        stage = "category"
        if pack >= 4:  # the last packs are further down the list: drag it up
            sim.send("down 384 900", "frames 1", "move 384 700", "frames 1", "move 384 500",
                     "frames 1", "move 384 300", "frames 1", "up 384 300", "wait 1")
            state = sim.dump()
        tap(sim, state, f"Pack_Play_Btn[{pack - 1}]", "wait 1.1")
        state = sim.dump()
        stage = "play"
        if state["scene"] == f"Play_Scene_{pack}" and state["members"]["Name_Length"] > 0:
            tap(sim, state, "Remove_Char_Btn", "wait 0.5")
            state = sim.dump()
            stage = "hint"
            m = state["members"]
            used = set()
            for letter in m["Name_Chars"][:m["Name_Length"]]:
                tile = next(i for i, l in enumerate(m["Pool_Letters"])
                            if l == letter and i not in used and m["Letter_State"][i] == 0)
                used.add(tile)
                tap(sim, state, f"Letter_Tile[{tile}]", "frames 1")
            sim.send("wait 1.1")
            done = sim.dump()
            # The last level of a pack wraps to the first.
            last = done["globals"][f"MAX_{pack}"]
            solved = done["globals"][f"CURRENT_STEP_{pack}"] == (1 if level == last else level + 1)
            stage = "solved" if solved else "not solved"
        sim.send("quit")
    except Blocked as node:
        stage += f" (blocked: {node} has no image)"
        sim.send("quit")
    except (JourneyFailed, BrokenPipeError):
        pass
    try:
        sim.proc.stdin.close()
    except BrokenPipeError:
        pass
    try:
        sim.proc.stdout.read()
        code = sim.proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        sim.proc.kill()
        return stage, solved, [], "hangs"
    err = sim.error_text()
    lines = [e["text"] for e in sim.events if e["kind"] == "log" and name in e["text"]]
    problem = None
    if code not in (0, 2) or re.search(r"Sanitizer|runtime error", err):
        problem = f"exit {code}: {err[-300:]}"
    elif code == 2 and not re.search(r"tap-node|has no node|off screen", err):
        problem = f"stopped at {stage}: {err.strip()}"
    shutil.rmtree(where, ignore_errors=True)
    return stage, solved, lines, problem


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("assets")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--only", default="")
    args = parser.parse_args()
    names = sorted(f for f in os.listdir(args.assets)
                   if f.endswith(LOADED) and f not in HOST_ONLY and args.only in f)
    root = tempfile.mkdtemp(prefix="picname-bad-assets-")
    failures, counts, repeated = [], {}, {}
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            jobs = {pool.submit(walk, args.binary, args.assets, n, k, root): (n, k)
                    for n in names for k in KINDS}
            for job in concurrent.futures.as_completed(jobs):
                name, kind = jobs[job]
                stage, solved, lines, problem = job.result()
                counts[stage] = counts.get(stage, 0) + 1
                if problem:
                    failures.append(f"{name} {kind}: {problem}")
                elif name.endswith(".mp3") and lines:
                    failures.append(f"{name} {kind}: the sim read a sound file: {lines}")
                elif not name.endswith(".mp3") and stage != "launch" and not lines:
                    failures.append(f"{name} {kind}: no log line names it")
                elif len(set(lines)) < len(lines):
                    repeated[name] = lines[0]
                elif stage == "not solved":
                    failures.append(f"{name} {kind}: the walk went through but did not solve")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    walks = len(names) * len(KINDS)
    summary = ", ".join(f"{k} {v}" for k, v in sorted(counts.items()))
    print(f"bad assets: {walks} walks over {len(names)} files; furthest stage: {summary}")
    for name, line in sorted(repeated.items()):
        print(f"note: {name}: the same line more than once (the file is read twice): {line}")
    for f in sorted(failures):
        print(f"FAILED: {f}", file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
