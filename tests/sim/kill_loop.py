"""Kill loop: plays the game in picname-sim and SIGKILLs it at random moments, hundreds of times
by hand (a few seconds in ctest), then checks what a relaunch finds.

Each round goes on from the store the previous round left: a fresh store now and then (so kills
land in the very first launch), then the title, the Animal pack and level after level. A third of
the kills are aimed at the launch, a third at the moments around a level's completion flush. After each kill:
- the settings file is absent (nothing flushed yet) or complete and checksummed, never damaged;
- before the first launch's marker (ONE_TIME_LOAD_KEY, written last) it holds first-run defaults
  only, which the next launch writes again;
- it holds the last store the game reported before the kill (the dump's fresh read of the file)
  or the one flush in flight after it: the same or one more solved level, never a mix;
- every solved level has its coins: COIN_STORE_KEY = 1000 + 10 x (levels solved);
- a relaunch on it starts with exactly those values.
A kill that leaves a settings.txt.tmp.<pid> file landed inside a flush; the loop counts them.

    kill_loop.py <picname-sim> <asset dir> [--seconds S] [--kills N] [--seed N]
"""

import argparse
import os
import random
import re
import shutil
import signal
import sys
import tempfile
import threading
import time
import zlib

from simdriver import JourneyFailed, Sim, check, check_eq

STEP_KEYS = [f"CURRENT_STEP_{i}_KEY" for i in range(1, 6)]


def read_store(path):
    """The settings file as a dict, None when absent; raises JourneyFailed when damaged."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        return None
    text = data.decode("ascii", errors="replace")
    lines = text.split("\n")
    check(text.endswith("\n") and lines[0] == "picname-settings 1", f"damaged store: {text[:80]!r}")
    closing = lines[-2]
    m = re.fullmatch(r"end (\d+) ([0-9a-f]{8})", closing)
    check(m is not None, f"damaged store, closing line {closing!r}")
    body = data[:len(data) - len(closing) - 1]
    check_eq(int(m.group(2), 16), zlib.crc32(body) & 0xFFFFFFFF, "store checksum")
    values = {}
    for line in lines[1:-2]:
        key, value = line.split(" ")
        values[key] = int(value)
    check_eq(len(values), int(m.group(1)), "store key count")
    return values


def solved(store):
    return sum(store.get(k, 1) - 1 for k in STEP_KEYS)


def check_consistent(store, what):
    """A stored state the game can have written: first-run defaults and coins for every level."""
    if store is None:
        return
    if "ONE_TIME_LOAD_KEY" not in store:
        # A first launch cut short: the defaults written so far (its marker goes last, and the
        # next launch writes them all again).
        for key, value in store.items():
            check_eq(value, 1000 if key == "COIN_STORE_KEY" else 1, f"{what}: first-run {key}")
        return
    for key in ["COIN_STORE_KEY"] + STEP_KEYS:
        check(key in store, f"{what}: {key} stored with the others ({store})")
    check_eq(store["COIN_STORE_KEY"], 1000 + 10 * solved(store), f"{what}: coins for every level")


def play(sim, reported, levels=3, completions=None):
    """Plays from the title on, a few levels; reported[0] follows the store of each dump, and
    completions (when given) gets the time of each level's completion."""
    def dump():
        state = sim.dump()
        reported[0] = state["store"] if state["store"] != {} else None
        return state

    sim.send("launch", "wait 1.6")
    dump()
    sim.send("tap-node Play_Btn", "wait 0.6")
    dump()
    sim.send("tap-node Pack_Play_Btn[0]", "wait 1.1")
    state = dump()
    for _ in range(levels):
        m = state["members"]
        if m["Name_Length"] <= 0:
            return  # the pack is finished
        used = set()
        for letter in m["Name_Chars"][:m["Name_Length"]]:
            tile = next(i for i, l in enumerate(m["Pool_Letters"])
                        if l == letter and i not in used and m["Letter_State"][i] == 0)
            used.add(tile)
            sim.send(f"tap-node Letter_Tile[{tile}]", "frames 1")
        sim.send("wait 1.1")
        dump()
        if completions is not None:
            completions.append(time.monotonic())
        sim.send("tap-node Next_Btn", "wait 0.6")
        state = dump()


def round_trip(binary, assets, data, delay, reported, completions=None):
    """One sim, killed after delay seconds (None: plays to the end). True when the kill landed."""
    sim = Sim(binary, assets, data=data, seed=None)
    timer = None
    if delay is not None:
        timer = threading.Timer(delay, lambda: sim.proc.send_signal(signal.SIGKILL))
        timer.start()
    try:
        play(sim, reported, completions=completions)
    except (JourneyFailed, BrokenPipeError, StopIteration, ValueError, KeyError):
        pass
    if timer is not None:
        timer.join()
    try:
        sim.proc.stdin.close()
    except BrokenPipeError:
        pass
    code = sim.proc.wait(timeout=30)
    return code == -signal.SIGKILL


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("assets")
    parser.add_argument("--seconds", type=float, default=4.0, help="stop after this long")
    parser.add_argument("--kills", type=int, default=0, help="stop after this many kills (0: time)")
    parser.add_argument("--seed", type=int, default=None)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    root = tempfile.mkdtemp(prefix="picname-kill-")
    data = os.path.join(root, "data")
    store_path = os.path.join(data, "settings.txt")
    try:
        # A round played to the end, timed: kills are spread over that time.
        started = time.monotonic()
        reported, completions = [None], []
        round_trip(args.binary, args.assets, os.path.join(root, "timing"), None, reported,
                   completions)
        full = time.monotonic() - started
        completions = [t - started for t in completions]
        kills = landed = in_flush = fresh = relaunches = 0
        deadline = time.monotonic() + args.seconds
        while (kills < args.kills) if args.kills else (time.monotonic() < deadline):
            if kills % 10 == 0:
                shutil.rmtree(data, ignore_errors=True)  # a first launch now and then
                fresh += 1
            before = read_store(store_path)
            check_consistent(before, "store before the round")
            reported = [before]
            # A third anywhere, a third in the launch, a third around a completion's flush.
            pick = rng.random()
            if pick < 1 / 3:
                delay = rng.uniform(0, full)
            elif pick < 2 / 3:
                delay = rng.uniform(0, full / 8)
            else:
                delay = max(0.0, rng.choice(completions) + rng.uniform(-0.01, 0.005))
            if not round_trip(args.binary, args.assets, data, delay, reported):
                continue  # played to the end before the timer
            kills += 1
            leftovers = [f for f in os.listdir(data)] if os.path.isdir(data) else []
            if any(f.startswith("settings.txt.tmp.") for f in leftovers):
                in_flush += 1
            check(not any(".damaged-" in f for f in leftovers), f"kill {kills}: a damaged store")
            after = read_store(store_path)
            check_consistent(after, f"kill {kills}")
            last = reported[0]
            if after != last:
                check(after is not None, f"kill {kills}: the store went missing")
                want = (0,) if last is None else (solved(last), solved(last) + 1)
                check(solved(after) in want,
                      f"kill {kills}: {after} is neither {last} nor the flush after it")
                landed += 1
            # The next launch finds exactly that.
            sim = Sim(args.binary, args.assets, data=data, seed=None)
            sim.send("launch")
            state = sim.dump()
            relaunches += 1
            if after is not None and "ONE_TIME_LOAD_KEY" in after:
                g = state["globals"]
                check_eq(g["COIN_STORE"], after["COIN_STORE_KEY"], f"kill {kills}: coins relaunched")
                check_eq(g["CURRENT_STEP_1"], after["CURRENT_STEP_1_KEY"], f"kill {kills}: progress")
            sim.quit()
            check(not any(f.startswith("settings.txt.tmp.") for f in os.listdir(data)),
                  f"kill {kills}: leftovers of the killed save stay after the relaunch")
        check(kills > 0, "no kill landed")
        print(f"kill loop: {kills} kills ({fresh} fresh stores), {in_flush} inside a flush, "
              f"{landed} after a flush the game had not reported yet, {relaunches} relaunches "
              f"checked; a full round takes {full:.2f} s")
    except JourneyFailed as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
