"""Journey: coins and progress survive a restart (the process's game state ends, the store is read
again from its file), while what lives only in the process (the advertisement count, the reward
flag) starts afresh; and a restart shows the same state a new process would."""

import shutil
import tempfile

from simdriver import Sim, check, check_eq, main, run_script, store_sets


def after_restart(events):
    marks = [i for i, e in enumerate(events) if e["kind"] == "restart"]
    check_eq(len(marks), 1, "one restart marker among the events")
    return events[marks[0] + 1:]


def played_then_restarted(binary, assets, data):
    sim = Sim(binary, assets, data=data)
    level = sim.launch_to_pack(2)
    check_eq(level["globals"]["CURRENT_STEP_2"], 1, "Fruit starts at level 1")
    sim.spell_answer(level)
    sim.send("wait 1.1")
    done = sim.dump()
    check_eq((done["globals"]["COIN_STORE"], done["globals"]["CURRENT_STEP_2"],
              done["globals"]["LOAD_ADD"]), (1010, 2, 1), "coins, Fruit progress, ad count")

    # A reward that arrives just before the app is killed dies with the process.
    sim.send("reward", "restart")
    fresh = sim.dump()
    check_eq(fresh["scene"], "HelloWorld", "a restart launches to the title screen")
    check_eq(fresh["frame"], 1, "a restart counts frames from its own launch")
    g = fresh["globals"]
    check_eq((g["COIN_STORE"], g["CURRENT_STEP_2"], g["CURRENT_STEP_1"]), (1010, 2, 1),
             "coins and progress read back from the store")
    check_eq((g["LOAD_ADD"], g["reward"]), (0, False), "process-only state starts afresh")
    check_eq(g["MAX_2"], done["globals"]["MAX_2"], "level counts recomputed")
    relaunch = after_restart(fresh["events"])
    check_eq(store_sets(relaunch), [], "the relaunch writes no first-run defaults")
    check_eq([e["to"] for e in relaunch if e["kind"] == "scene"], ["HelloWorld"], "first scene")

    sim.send("wait 1.6")
    sim.title_to_packs()
    packs = sim.dump()
    check_eq(packs["nodes"]["Progress_Labels[1]"]["text"], f"1/{g['MAX_2']}",
             "the category screen shows the Fruit progress after the restart")
    check_eq(packs["nodes"]["Coin_Label"]["text"], "1010", "and the balance")
    level2 = sim.open_pack(2)
    check_eq(level2["nodes"]["Progress_Label"]["text"], f"2/{g['MAX_2']}",
             "Fruit continues at level 2")
    check_eq(level2["globals"]["COIN_STORE"], 1010, "the dropped reward was never credited")
    sim.spell_answer(level2)
    sim.send("wait 1.1")
    done2 = sim.dump()
    # The first completion of the new process: no advertisement yet.
    check_eq(done2["globals"]["LOAD_ADD"], 1, "the ad count restarted at 0")
    logs = [e["text"] for e in sim.events if e["kind"] == "log"]
    check("show admob interstitial" not in logs, "no interstitial in either process")
    check_eq(done2["store"]["COIN_STORE_KEY"], 1020, "coins stored")
    sim.quit()


def prepared_store(binary, assets, data):
    status, dumps, err = run_script(binary, assets, "prepared_store.sim", data)
    check_eq((status, err), (0, []), "prepared_store.sim runs cleanly")
    check_eq(len(dumps), 2, "two dumps")
    for name, state in zip(("launch", "restart"), dumps):
        g = state["globals"]
        check_eq((g["COIN_STORE"], g["CURRENT_STEP_3"]), (1240, 7), f"{name}: stored state")
        # Keys that were never written read as 0, which is no level: the first launch sets them
        # to level 1 and stores that.
        check_eq((g["CURRENT_STEP_1"], g["CURRENT_STEP_5"]), (1, 1), f"{name}: absent keys")
        check_eq(state["store"], {"ONE_TIME_LOAD_KEY": 1, "COIN_STORE_KEY": 1240,
                                  "CURRENT_STEP_1_KEY": 1, "CURRENT_STEP_2_KEY": 1,
                                  "CURRENT_STEP_3_KEY": 7, "CURRENT_STEP_4_KEY": 1,
                                  "CURRENT_STEP_5_KEY": 1}, f"{name}: store file")
    check_eq(store_sets(after_restart(dumps[1]["events"])), [], "no defaults after the restart")

    # A new process on the same store shows what the restart showed.
    status, fresh, err = run_script(binary, assets, "launch_dump.sim", data)
    check_eq((status, err), (0, []), "launch_dump.sim runs cleanly")
    restarted = {k: v for k, v in dumps[1].items() if k != "events"}
    new_process = {k: v for k, v in fresh[0].items() if k != "events"}
    check_eq(restarted, new_process, "restart state vs. a new process's state")


def journey(binary, assets):
    for part in (played_then_restarted, prepared_store):
        data = tempfile.mkdtemp(prefix="picname-journey-")
        try:
            part(binary, assets, data)
        finally:
            shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    main(journey)
