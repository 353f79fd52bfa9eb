"""Journey: the error path. An unknown command or a bad argument ends the run with status 2 and
one error line naming the script and line; nothing the game stored before is lost, so the next
process finds the progress and coins of the level solved before the error."""

import os
import shutil
import subprocess
import tempfile

from simdriver import Sim, check, check_eq, main, run_script

# Second line of a script whose first line is "launch": the command, and a word of the message.
BAD_LINES = [
    ("jump 3", "unknown command 'jump'"),
    ("frames x", "frames"),
    ("frames -1", "frames"),
    ("wait soon", "wait"),
    ("tap 10", "tap wants X Y"),
    ("down 10 ten", "down wants X Y"),
    ("key f1", "key wants"),
    ("reward many", "reward"),
    ("store BAD/KEY 1", "bad key"),
    ("store COIN_STORE_KEY 99999999999", "32-bit"),
    ("launch", "already running"),
    ("tap-node Nope", "has no node 'Nope'"),
    ("tap-node Title_Sprite_X", "has no node"),
    ("dump now", "dump takes no arguments"),
]


def run_stdin(binary, assets, data, text):
    return subprocess.run([binary, "--assets", assets, "--data", data, "--seed", "1"],
                          input=text, capture_output=True, text=True, timeout=60)


def bad_lines(binary, assets, data):
    for command, words in BAD_LINES:
        done = run_stdin(binary, assets, data, f"launch\n{command}\ndump\n")
        err = done.stderr.splitlines()
        check_eq(done.returncode, 2, f"exit status for '{command}'")
        check_eq(len(err), 1, f"one error line for '{command}' (got {err})")
        check(err[0].startswith("picname-sim: stdin:2: "), f"'{command}' names its line: {err[0]}")
        check(words in err[0], f"'{command}': message says {words!r}: {err[0]}")
        check_eq(done.stdout, "", f"no dump after the bad line '{command}'")
    # Commands that need a running game are refused before the launch.
    done = run_stdin(binary, assets, data, "tap 10 10\n")
    check_eq((done.returncode, done.stderr.strip()), (2, "picname-sim: stdin:1: tap before launch"),
             "tap before launch")
    # A node that exists but lies off screen (a pack further down the scrolling list).
    done = run_stdin(binary, assets, data,
                     "launch\nwait 1.6\ntap-node Play_Btn\nwait 0.6\ntap-node Pack_Play_Btn[4]\n")
    check_eq(done.returncode, 2, "off-screen node refused")
    check("Pack_Play_Btn[4]' is off screen" in done.stderr, f"off screen: {done.stderr.strip()}")


def script_error(binary, assets, data):
    status, dumps, err = run_script(binary, assets, "unknown_command.sim", data)
    check_eq(status, 2, "exit status of unknown_command.sim")
    check_eq(dumps, [], "the dump after the bad line never runs")
    check_eq(len(err), 1, f"one error line (got {err})")
    check(err[0].endswith("unknown_command.sim:7: unknown command 'jump'"), f"line named: {err[0]}")
    status, dumps, err = run_script(binary, assets, "launch_dump.sim", data)
    check_eq((status, err), (0, []), "the next process runs")
    # The launch has set the packs' absent levels (0) to level 1.
    levels = {f"CURRENT_STEP_{n}_KEY": 1 for n in range(1, 6)}
    check_eq(dumps[0]["store"], {"ONE_TIME_LOAD_KEY": 1, "COIN_STORE_KEY": 1234, **levels},
             "the prepared store survives the error")


def progress_survives(binary, assets, data):
    sim = Sim(binary, assets, data=data)
    sim.spell_answer(sim.launch_to_pack(1))
    sim.send("wait 1.1")
    done = sim.dump()
    check_eq((done["globals"]["COIN_STORE"], done["globals"]["CURRENT_STEP_1"]), (1010, 2),
             "a solved level")
    sim.send("frames 3", "no-such-command")
    code, rest, err = sim.finish()
    check_eq((code, rest), (2, ""), "exit status and output after the unknown command")
    check_eq(err, f"picname-sim: stdin:{sim.lines}: unknown command 'no-such-command'",
             "the error line")
    status, dumps, err = run_script(binary, assets, "launch_dump.sim", data)
    check_eq((status, err), (0, []), "the next process runs")
    g = dumps[0]["globals"]
    check_eq((g["COIN_STORE"], g["CURRENT_STEP_1"]), (1010, 2), "progress and coins kept")


def non_ascii_answer(binary, assets, data):
    """A pack whose first answer is not ASCII: the game logs it byte by byte, so the log holds
    bytes that are not UTF-8 on their own. The dump still comes, with those bytes as U+FFFD."""
    pack = os.path.join(data, "assets")
    shutil.copytree(assets, pack)
    path = os.path.join(pack, "Animal.plist")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace("<string>CAT</string>", "<string>CAF\u00c9</string>", 1))
    sim = Sim(binary, pack, data=os.path.join(data, "store"))
    state = sim.launch_to_pack(1)
    texts = [e["text"] for e in sim.events if e["kind"] == "log"]
    check(any("CAF\u00c9" in t for t in texts), "the whole answer is logged as it is")
    check(any("\ufffd" in t for t in texts), "a lone byte of it is logged as U+FFFD")
    check_eq(state["scene"], "Play_Scene_1", "the game plays on")
    sim.quit()


def journey(binary, assets):
    for part in (bad_lines, script_error, progress_survives, non_ascii_answer):
        data = tempfile.mkdtemp(prefix="picname-journey-")
        try:
            part(binary, assets, data)
        finally:
            shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    main(journey)
