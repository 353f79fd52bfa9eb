"""Journey: stored level numbers outside a pack's levels (0, negative, beyond a list that became
shorter) are set back to level 1 at launch, each with one log line, all written in one flush; a
pack whose list is missing (no levels) and valid numbers are left as they are."""

import os
import plistlib
import shutil
import tempfile

from simdriver import Sim, assets_without, check, check_eq, logs, main, run_script

PACKS = ["Animal", "Fruit", "Vegetable", "Vehicle", "Bird"]
MISSING = "Fruit.plist"  # pack 2 has no list, so no levels


def level_count(assets, pack):
    with open(os.path.join(assets, f"{pack}.plist"), "rb") as f:
        return len(plistlib.load(f))


def store_events(events):
    return [(e["op"], e["key"], e["value"]) for e in events if e["kind"] == "store"]


def journey(binary, real_assets):
    work = tempfile.mkdtemp(prefix="picname-journey-")
    try:
        assets = assets_without(real_assets, {MISSING}, os.path.join(work, "assets"))
        data = os.path.join(work, "data")
        vehicles = level_count(real_assets, "Vehicle")
        birds = level_count(real_assets, "Bird")
        check(birds >= 3, "the Bird pack has at least three levels")
        # Per pack: stored level, level after the launch, corrected?
        cases = [(0, 1, True), (-4, -4, False), (-1, 1, True), (vehicles + 1, 1, True),
                 (3, 3, False)]

        sim = Sim(binary, assets, data=data)
        sim.send("store ONE_TIME_LOAD_KEY 1", "store COIN_STORE_KEY 500")
        for n, (stored, _, _) in enumerate(cases, 1):
            sim.send(f"store CURRENT_STEP_{n}_KEY {stored}")
        sim.dump()  # the prepared store's own events
        title = sim.launch_to_title()
        g = title["globals"]
        check_eq(g["MAX_2"], 0, "the pack without a list has no levels")
        check_eq([g[f"CURRENT_STEP_{n}"] for n in range(1, 6)], [c[1] for c in cases],
                 "levels after the launch")
        check_eq([title["store"][f"CURRENT_STEP_{n}_KEY"] for n in range(1, 6)],
                 [c[1] for c in cases], "levels in the store")
        check_eq(g["COIN_STORE"], 500, "coins untouched")

        corrected = [(n, c[0]) for n, c in enumerate(cases, 1) if c[2]]
        check_eq(store_events(title["events"]),
                 [("set", f"CURRENT_STEP_{n}_KEY", 1) for n, _ in corrected] + [("flush", "", 1)],
                 "the corrections are written together and flushed once")
        lines = [t for t in logs(title["events"]) if "CURRENT_STEP_" in t]
        check_eq(len(lines), len(corrected), f"one log line per correction: {lines}")
        for (n, old), line in zip(corrected, lines):
            check(f"CURRENT_STEP_{n}_KEY" in line and str(old) in line,
                  f"the line names the key and the old value {old}: {line!r}")

        packs = sim.title_to_packs()
        labels = [packs["nodes"][f"Progress_Labels[{i}]"]["text"] for i in range(3)]
        check_eq(labels, ["0/" + str(g["MAX_1"]), "-5/0", "0/" + str(g["MAX_3"])],
                 "the category screen counts from the corrected levels")
        level = sim.open_pack(3)
        check_eq(level["nodes"]["Progress_Label"]["text"], f"1/{g['MAX_3']}", "Vegetable level 1")
        check(level["members"]["Name_Length"] > 0, "the corrected level has an answer")
        sim.quit()

        status, dumps, err = run_script(binary, assets, "launch_dump.sim", data)
        check_eq((status, err), (0, []), "the relaunch runs cleanly")
        check_eq(store_events(dumps[0]["events"]), [], "nothing left to correct at the relaunch")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main(journey)
