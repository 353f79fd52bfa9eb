"""Drives picname-sim through pipes for the end-to-end journeys: sends commands, reads each dump
before the next command, and offers the steps the journeys share (reach a play screen, spell the
answer). Every journey gets the sim binary and the asset folder on its command line."""

import json
import os
import shutil
import subprocess
import sys
import tempfile


class JourneyFailed(Exception):
    pass


_started = []  # every Sim of this journey, so that main() can clean up after a failure


def check(condition, message):
    if not condition:
        raise JourneyFailed(message)


def check_eq(actual, expected, what):
    if actual != expected:
        raise JourneyFailed(f"{what}: expected {expected!r}, got {actual!r}")


class Sim:
    """One picname-sim process; commands go in one a line, dumps come back one a line."""

    def __init__(self, binary, assets, data=None, host="none", seed=1, screen=None, options=()):
        self.own_data = data is None
        self.data = data or tempfile.mkdtemp(prefix="picname-journey-")
        args = [binary, "--assets", assets, "--data", self.data, "--host", host, *options]
        if seed is not None:
            args += ["--seed", str(seed)]
        if screen:
            args += ["--screen", screen]
        # A file, not a pipe: whatever the sim writes there can never block it.
        self.stderr = tempfile.TemporaryFile(mode="w+")
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=self.stderr, text=True)
        _started.append(self)
        self.events = []  # every event of every dump so far, in order
        self.lines = 0  # lines sent so far (the sim names a bad line by its number)

    def send(self, *commands):
        for command in commands:
            self.proc.stdin.write(command + "\n")
            self.lines += 1
        self.proc.stdin.flush()

    def dump(self):
        self.send("dump")
        line = self.proc.stdout.readline()
        if not line:
            self.proc.wait(timeout=30)
            raise JourneyFailed(f"picname-sim ended without a dump; stderr: {self.error_text()}")
        state = json.loads(line)
        self.events.extend(state["events"])
        return state

    def error_text(self):
        self.stderr.seek(0)
        return self.stderr.read().strip()

    def finish(self):
        """Closes the sim's input; returns its exit status and what it wrote to stderr."""
        self.proc.stdin.close()
        rest = self.proc.stdout.read()
        code = self.proc.wait(timeout=30)
        return code, rest, self.error_text()

    def quit(self):
        self.send("quit")
        code, rest, err = self.finish()
        if self.own_data:
            shutil.rmtree(self.data, ignore_errors=True)
        check_eq(code, 0, f"exit status of picname-sim (stderr: {err})")
        check(rest == "", f"output after the last dump: {rest!r}")

    # Steps shared by the journeys -------------------------------------------------------------

    def launch_to_title(self):
        self.send("launch", "wait 1.6")  # the play button has risen after 1.5 s
        state = self.dump()
        check_eq(state["scene"], "HelloWorld", "first screen")
        return state

    def title_to_packs(self):
        self.send("tap-node Play_Btn", "wait 0.6")
        state = self.dump()
        check_eq(state["scene"], "Level_Screen", "screen after the title's play button")
        check(not state["transition"], "the fade to the category screen has ended")
        return state

    def open_pack(self, n):
        """From the category screen, the play screen of pack n (1..5)."""
        self.send(f"tap-node Pack_Play_Btn[{n - 1}]", "wait 1.1")
        state = self.dump()
        check_eq(state["scene"], f"Play_Scene_{n}", f"screen after pack {n}'s play button")
        check(not state["transition"], "the fade to the play screen has ended")
        return state

    def launch_to_pack(self, n):
        """From launch, through the title and the category screen, the play screen of pack n;
        returns its dump."""
        self.launch_to_title()
        self.title_to_packs()
        return self.open_pack(n)

    def spell_answer(self, state, slots=None):
        """Taps, slot by slot, a pool tile carrying the slot's letter (the first `slots` slots, or
        all of them); returns the last dump."""
        for tile in answer_tiles(state)[:slots]:
            self.send(f"tap-node Letter_Tile[{tile}]", "frames 1")
        return self.dump()


def answer_tiles(state):
    """For each answer slot in turn, a distinct pool tile that carries the slot's letter."""
    m = state["members"]
    length = m["Name_Length"]
    check(length > 0, "the level has an answer")
    used = []
    for slot, letter in enumerate(m["Name_Chars"][:length]):
        tile = next((i for i, l in enumerate(m["Pool_Letters"])
                     if l == letter and i not in used and m["Letter_State"][i] == 0), None)
        check(tile is not None, f"a pool tile with {chr(letter)} for slot {slot}")
        used.append(tile)
    return used


def run_script(binary, assets, script, data, host="none", seed=1):
    """Runs a .sim file in one process; returns (exit status, dumps, stderr lines)."""
    args = [binary, "--assets", assets, "--data", data, "--host", host, "--script",
            script_path(script)]
    if seed is not None:
        args += ["--seed", str(seed)]
    done = subprocess.run(args, capture_output=True, text=True, timeout=60)
    dumps = [json.loads(line) for line in done.stdout.splitlines()]
    return done.returncode, dumps, done.stderr.splitlines()


def assets_without(assets, missing, folder):
    """Makes folder, with links to every asset file except those named in missing; returns it."""
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(assets):
        if name not in missing:
            os.symlink(os.path.join(os.path.abspath(assets), name), os.path.join(folder, name))
    return folder


def logs(events):
    return [e["text"] for e in events if e["kind"] == "log"]


def scenes(events):
    return [e["to"] for e in events if e["kind"] == "scene"]


def sounds(events, op="effect"):
    return [e["file"] for e in events if e["kind"] == "sound" and e["op"] == op]


def store_sets(events):
    return [(e["key"], e["value"]) for e in events if e["kind"] == "store" and e["op"] == "set"]


def word(state):
    m = state["members"]
    return "".join(chr(c) for c in m["Name_Chars"][:m["Name_Length"]])


def box_on_screen(node, width=768, height=1024):
    x, y, w, h = node["box"]
    return w > 0 and h > 0 and 0 <= x + w / 2 < width and 0 <= y + h / 2 < height


def main(journey):
    """Runs journey(binary, assets); exit status 0 when it passes, 1 with the reason when not."""
    if len(sys.argv) != 3:
        print(f"usage: {sys.argv[0]} <picname-sim> <asset dir>", file=sys.stderr)
        sys.exit(2)
    binary, assets = sys.argv[1], sys.argv[2]
    try:
        journey(binary, assets)
    except JourneyFailed as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
    finally:
        for sim in _started:
            if sim.proc.poll() is None:
                sim.proc.kill()
                sim.proc.wait()
            if sim.own_data:
                shutil.rmtree(sim.data, ignore_errors=True)
    print("passed")


def script_path(name):
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), name)
