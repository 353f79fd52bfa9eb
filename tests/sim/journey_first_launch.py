"""Journey: a first launch on an empty store, through the title and the category screen, to two
solved Animal levels (the second one asks the host activity, a real JVM, for its interstitial),
and back to the category screen, which shows the new progress and balance."""

import os
import plistlib
import struct
import tempfile
import zlib

from simdriver import (Sim, check, check_eq, box_on_screen, main, sounds, store_sets, word)

# In their write order: the first-run marker comes last.
FIRST_RUN_KEYS = {"COIN_STORE_KEY": 1000, "CURRENT_STEP_1_KEY": 1, "CURRENT_STEP_2_KEY": 1,
                  "CURRENT_STEP_3_KEY": 1, "CURRENT_STEP_4_KEY": 1, "CURRENT_STEP_5_KEY": 1,
                  "ONE_TIME_LOAD_KEY": 1}


def png_size_and_variety(path):
    """Width, height and the number of distinct byte values of the image data of a PNG."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is a PNG")
    pos, idat, size = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            size = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    return size, len(set(zlib.decompress(idat)))


def animal_answers(assets):
    with open(os.path.join(assets, "Animal.plist"), "rb") as f:
        return plistlib.load(f)


def solve_and_complete(sim, state, level):
    """Spells the level's answer, checks the right-answer reaction and the completion."""
    solved = sim.spell_answer(state)
    m = solved["members"]
    check_eq(m["Correct_Count"], m["Name_Length"], f"level {level}: letters right")
    check_eq(m["Input_Open"], False, f"level {level}: play input closed by the right answer")
    placed = [i for i, s in enumerate(m["Letter_State"]) if s == 1]
    check_eq(len(placed), m["Name_Length"], f"level {level}: tiles placed")
    for i in placed:
        check_eq(solved["nodes"][f"Letter_Label[{i}]"]["color"], [0, 255, 0],
                 f"level {level}: colour of placed letter {i}")
    texts = [e["text"] for e in solved["events"] if e["kind"] == "log"]
    check("***** level complete *****" in texts, f"level {level}: completion logged")
    check("Click_1.mp3" not in sounds(solved["events"]), f"level {level}: no wrong-answer sound")
    check(not box_on_screen(solved["nodes"]["Next_Btn"]), "Next waits until the completion")

    sim.send("wait 1.1")
    done = sim.dump()
    check_eq(sounds(done["events"]), ["magic_effect.mp3"], f"level {level}: completion sound")
    check_eq(done["globals"]["CURRENT_STEP_1"], level + 1, f"level {level}: progress advanced")
    check_eq(done["store"]["CURRENT_STEP_1_KEY"], level + 1, f"level {level}: progress stored")
    check_eq(done["store"]["COIN_STORE_KEY"], 1000 + 10 * level, f"level {level}: coins stored")
    check_eq(done["nodes"]["Coin_Label"]["text"], str(1000 + 10 * level), "coin counter")
    check_eq(done["nodes"]["Progress_Label"]["text"], f"{level}/{done['globals']['MAX_1']}",
             "the solved level's number stays on the progress label")
    check(box_on_screen(done["nodes"]["Next_Btn"]), "Next is on screen after the completion")
    check(("CURRENT_STEP_1_KEY", level + 1) in store_sets(done["events"]), "progress written")
    return done


def journey(binary, assets):
    sim = Sim(binary, assets, host="jvm")
    title = sim.launch_to_title()
    check_eq(title["store"], FIRST_RUN_KEYS, "store after the first launch")
    check_eq(store_sets(title["events"])[:7], list(FIRST_RUN_KEYS.items()),
             "first-run defaults, in their order")
    check_eq(sounds(title["events"], "music"), ["BG.mp3"], "background music")
    check_eq([e for e in title["events"] if e["kind"] == "scene"],
             [{"kind": "scene", "to": "HelloWorld", "fade": 0.0, "frame": 1}], "first scene")
    check_eq(title["members"]["Scale_X"], 1.0, "title Scale_X on 768x1024")

    packs = sim.title_to_packs()
    max1 = packs["globals"]["MAX_1"]
    check(max1 >= 2, "the Animal pack has at least two levels")
    check_eq(packs["nodes"]["Progress_Labels[0]"]["text"], f"0/{max1}", "fresh Animal progress")
    check_eq(packs["nodes"]["Coin_Label"]["text"], "1000", "coins on the category screen")
    scenes = [(e["to"], e["fade"]) for e in packs["events"] if e["kind"] == "scene"]
    check_eq(scenes, [("Level_Screen", 0.5)], "title to category screen fade")

    level1 = sim.open_pack(1)
    check_eq(level1["nodes"]["Progress_Label"]["text"], f"1/{max1}", "level 1 of the pack")
    answers = animal_answers(assets)
    check_eq(len(answers), max1, "level count = entries of the Animal list")
    check_eq(word(level1), answers["ANIMAL_1"], "level 1's answer from the Animal list")
    solve_and_complete(sim, level1, 1)
    host_calls = [e for e in sim.events if e["kind"] == "host"]
    check_eq(host_calls, [], "no host call after the first completion")

    sim.send("tap-node Next_Btn", "wait 0.6")
    level2 = sim.dump()
    check_eq(level2["scene"], "Play_Scene_1", "Next opens the same category")
    check_eq(level2["nodes"]["Progress_Label"]["text"], f"2/{max1}", "Next opens level 2")
    check_eq(word(level2), answers["ANIMAL_2"], "level 2's answer from the Animal list")
    done2 = solve_and_complete(sim, level2, 2)
    host = [e for e in done2["events"] if e["kind"] == "host"]
    check_eq([(e["method"], e["sig"]) for e in host], [("showInterstitial", "()V")],
             "the second completion asks the host for its interstitial")
    check_eq(done2["globals"]["LOAD_ADD"], 0, "the advertisement count starts again")
    logs = [e["text"] for e in done2["events"] if e["kind"] == "log"]
    check("show admob interstitial" in logs, "the bridge logs its call")

    sim.send("key back", "wait 0.6")
    back = sim.dump()
    check_eq(back["scene"], "Level_Screen", "the back key leads to the category screen")
    check_eq(back["nodes"]["Progress_Labels[0]"]["text"], f"2/{max1}", "new Animal progress")
    check_eq(back["nodes"]["Progress_Labels[1]"]["text"], f"0/{back['globals']['MAX_2']}",
             "the other packs are unchanged")
    check_eq(back["nodes"]["Coin_Label"]["text"], "1020", "new balance on the category screen")

    if os.environ.get("PICNAME_SIM_SCREENSHOTS") == "1":
        with tempfile.TemporaryDirectory() as shots:
            shot = os.path.join(shots, "packs.png")
            sim.send(f"screenshot {shot}")
            sim.dump()  # the screenshot is written before the dump answers
            size, variety = png_size_and_variety(shot)
            check_eq(size, (768, 1024), "screenshot size in device pixels")
            check(variety > 32, f"the screenshot shows the screen ({variety} distinct bytes)")
    sim.quit()


if __name__ == "__main__":
    main(journey)
