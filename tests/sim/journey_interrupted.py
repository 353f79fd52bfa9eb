"""Journey: the game killed at every boundary between two writes of the settings file, during a
first launch and during a level completion, then launched again as a new process. Whatever the
moment of the kill, the relaunch finds a playable game: the first-run defaults complete, and a
completed level's progress only together with its 10 coins."""

import shutil
import signal
import tempfile

from simdriver import Sim, check, check_eq, main, run_script

FIRST_RUN_KEYS = {"COIN_STORE_KEY": 1000, "CURRENT_STEP_1_KEY": 1, "CURRENT_STEP_2_KEY": 1,
                  "CURRENT_STEP_3_KEY": 1, "CURRENT_STEP_4_KEY": 1, "CURRENT_STEP_5_KEY": 1,
                  "ONE_TIME_LOAD_KEY": 1}
KILLED = -signal.SIGKILL


def relaunch(binary, assets, data):
    """A new process on the same store: its globals and store after the launch."""
    status, dumps, err = run_script(binary, assets, "launch_dump.sim", data)
    check_eq((status, err), (0, []), "the relaunch runs cleanly")
    return dumps[0]


def first_launch(binary, assets):
    # The first launch writes seven keys, each flushed on its own: seven boundaries to kill at.
    for writes in range(1, 8):
        data = tempfile.mkdtemp(prefix="picname-journey-")
        try:
            sim = Sim(binary, assets, data=data)
            sim.send(f"kill-after-writes {writes}", "launch", "dump")
            code, rest, err = sim.finish()
            check_eq((code, rest), (KILLED, ""), f"first launch killed after write {writes} ({err})")
            state = relaunch(binary, assets, data)
            g = state["globals"]
            what = f"relaunch after a first launch killed after write {writes}"
            check_eq(state["store"], FIRST_RUN_KEYS, f"{what}: store")
            check_eq([g["COIN_STORE"]] + [g[f"CURRENT_STEP_{n}"] for n in range(1, 6)],
                     [1000, 1, 1, 1, 1, 1], f"{what}: coins and progress")
            check_eq(state["scene"], "HelloWorld", f"{what}: the title screen shows")
        finally:
            shutil.rmtree(data, ignore_errors=True)


def completion(binary, assets):
    # Kill after the first, second, ... write from the right answer on; the last case outlives the
    # completion's writes and ends normally.
    for writes in range(1, 4):
        data = tempfile.mkdtemp(prefix="picname-journey-")
        try:
            sim = Sim(binary, assets, data=data)
            level = sim.launch_to_pack(3)
            before = (level["globals"]["CURRENT_STEP_3"], level["globals"]["COIN_STORE"])
            check_eq(before, (1, 1000), "Vegetable level 1 with 1000 coins")
            sim.spell_answer(level)
            sim.send(f"kill-after-writes {writes}", "wait 1.1", "dump")
            code, rest, err = sim.finish()
            killed = code == KILLED
            check(killed or writes > 1, "the completion writes the settings file")
            check(killed or code == 0, f"sim ended by the kill or normally (status {code}: {err})")
            state = relaunch(binary, assets, data)
            g = state["globals"]
            after = (g["CURRENT_STEP_3"], g["COIN_STORE"])
            stored = (state["store"]["CURRENT_STEP_3_KEY"], state["store"]["COIN_STORE_KEY"])
            what = f"relaunch after a completion {'killed' if killed else 'run'} at write {writes}"
            check(after in ((1, 1000), (2, 1010)), f"{what}: progress only with its coins: {after}")
            check_eq(stored, after, f"{what}: store and globals agree")
            if not killed:
                check_eq(after, (2, 1010), f"{what}: the completion was stored")
        finally:
            shutil.rmtree(data, ignore_errors=True)


def journey(binary, assets):
    first_launch(binary, assets)
    completion(binary, assets)


if __name__ == "__main__":
    main(journey)
