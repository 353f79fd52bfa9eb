"""Journey: a hint bought less than half a second (its delay) before the level is answered by hand
or before the player leaves the play screen costs nothing and does nothing when it comes due; nor
does one bought on a level without an answer. Either hint, every way of getting there."""

import os
import shutil
import tempfile
from collections import Counter

from simdriver import (Sim, answer_tiles, assets_without, check, check_eq, logs, main, sounds,
                       store_sets)

HINTS = {"Remove_Char_Btn": "Remove_Char_Ready", "Name_Hint_Btn": "Name_Hint_Ready"}
LEAVE = {"back button": "tap-node Back_Btn", "back key": "key back"}


def coin_writes(events):
    return [v for k, v in store_sets(events) if k == "COIN_STORE_KEY"]


def answered_meanwhile(binary, assets, button):
    what = f"{button}, then the last letter"
    sim = Sim(binary, assets)
    level = sim.launch_to_pack(1)
    tiles = answer_tiles(level)
    sim.spell_answer(level, len(tiles) - 1)
    sim.send(f"tap-node {button}", "frames 1", f"tap-node Letter_Tile[{tiles[-1]}]", "frames 1")
    solved = sim.dump()
    s = solved["members"]
    check_eq((s["Input_Open"], s["Correct_Count"]), (False, s["Name_Length"]),
             f"{what}: answered by hand")
    check_eq(s[HINTS[button]], False, f"{what}: the hint was sold")

    sim.send("wait 0.5")  # the purchase comes due
    due = sim.dump()
    m = due["members"]
    check_eq((due["globals"]["COIN_STORE"], due["store"]["COIN_STORE_KEY"]), (1000, 1000),
             f"{what}: nothing charged")
    check_eq(set(coin_writes(due["events"])), {1000}, f"{what}: no other balance written")
    per_frame = Counter(e["frame"] for e in due["events"]
                        if e["kind"] == "store" and e["op"] == "set")
    check_eq(set(per_frame.values()), {1}, f"{what}: only the frame routine's write each frame")
    check("Dress_Sound.mp3" not in sounds(due["events"]), f"{what}: no hint ran")
    check_eq((m["Letter_State"], m["Answer_Filled"], m["Chars_Removed"]),
             (s["Letter_State"], s["Answer_Filled"], 0), f"{what}: the board is as answered")
    check_eq(m[HINTS[button]], True, f"{what}: the hint is for sale again")
    check_eq((m["Can_Remove_Char"], m["Can_Name_Hint"]), (s["Can_Remove_Char"], s["Can_Name_Hint"]),
             f"{what}: can-flags untouched")
    check_eq(due["nodes"]["Remove_Char_Btn"]["opacity"], 255, f"{what}: remove button not dimmed")

    sim.send("wait 0.6")
    done = sim.dump()
    check_eq((done["globals"]["COIN_STORE"], done["store"]["COIN_STORE_KEY"]), (1010, 1010),
             f"{what}: the completion pays its 10 coins")
    length = m["Name_Length"]
    spelled = [done["nodes"][f"Answer_Box[{s}]"]["tag"] for s in range(length)]
    check_eq(spelled, m["Name_Chars"][:length], f"{what}: the answer boxes keep every letter")
    check_eq(logs(sim.events).count("***** level complete *****"), 1, f"{what}: solved once")
    sim.quit()


def left_meanwhile(binary, assets, button, leave):
    what = f"{button}, then the {leave}"
    sim = Sim(binary, assets)
    sim.launch_to_pack(1)
    sim.send(f"tap-node {button}", "frames 1", LEAVE[leave], "wait 1")
    gone = sim.dump()
    check_eq(gone["scene"], "Level_Screen", f"{what}: the category screen")
    check_eq((gone["globals"]["COIN_STORE"], gone["store"]["COIN_STORE_KEY"]), (1000, 1000),
             f"{what}: nothing charged")
    check_eq(set(coin_writes(sim.events)), {1000}, f"{what}: no other balance written")
    check("Dress_Sound.mp3" not in sounds(sim.events), f"{what}: no hint ran")
    check_eq(gone["globals"]["CURRENT_STEP_1"], 1, f"{what}: no progress")
    sim.quit()


def empty_level(binary, assets):
    work = tempfile.mkdtemp(prefix="picname-journey-")
    try:
        # Without its list the Fruit pack's level has no answer.
        sim = Sim(binary, assets_without(assets, {"Fruit.plist"}, os.path.join(work, "assets")))
        level = sim.launch_to_pack(2)
        check_eq(level["members"]["Name_Length"], 0, "an empty level")
        for button, ready in HINTS.items():
            sim.send(f"tap-node {button}", "wait 0.6")
            due = sim.dump()
            check_eq((due["globals"]["COIN_STORE"], due["store"]["COIN_STORE_KEY"]), (1000, 1000),
                     f"{button} on an empty level: nothing charged")
            check_eq(due["members"][ready], True, f"{button} on an empty level: still for sale")
        check("Dress_Sound.mp3" not in sounds(sim.events), "no hint ran on the empty level")
        sim.quit()
    finally:
        shutil.rmtree(work, ignore_errors=True)


def journey(binary, assets):
    for button in HINTS:
        answered_meanwhile(binary, assets, button)
        for leave in LEAVE:
            left_meanwhile(binary, assets, button, leave)
    empty_level(binary, assets)


if __name__ == "__main__":
    main(journey)
