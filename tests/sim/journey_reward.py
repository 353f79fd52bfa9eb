"""Journey: rewarded coins. The host activity (a real JVM) grants rewards from a thread of its own
through the library's native callback: one raised on the title screen waits for the first play
screen, two within one frame count once, and one raised while the app is in the background is
credited on the first frame after it returns. Without a JVM the callback is called from a plain
native thread and credits the same way."""

from simdriver import Sim, check, check_eq, logs, main, sounds, store_sets

REWARD_LOGS = ["coinReward: reward received from the host", "coinReward: reward flag raised"]


def through_the_jvm(binary, assets):
    sim = Sim(binary, assets, host="jvm")
    sim.launch_to_title()
    sim.send("reward", "frames 1")
    title = sim.dump()
    check_eq(logs(title["events"]), REWARD_LOGS, "the callback's two log lines")
    check_eq((title["globals"]["reward"], title["globals"]["COIN_STORE"]), (True, 1000),
             "on the title screen the flag waits")
    packs = sim.title_to_packs()
    check_eq(packs["globals"]["reward"], True, "still waiting on the category screen")
    check_eq(packs["nodes"]["Coin_Label"]["text"], "1000", "nothing credited yet")

    play = sim.open_pack(1)
    check_eq((play["globals"]["reward"], play["globals"]["COIN_STORE"]), (False, 1100),
             "the first play screen credits 100 coins once")
    check_eq(play["store"]["COIN_STORE_KEY"], 1100, "the new balance is stored")
    check(("COIN_STORE_KEY", 1100) in store_sets(play["events"]), "written by the play screen")
    check_eq(play["nodes"]["Coin_Label"]["text"], "1100", "coin counter")

    sim.send("reward 2", "frames 1")
    twice = sim.dump()
    check_eq(logs(twice["events"]).count(REWARD_LOGS[1]), 2, "two rewards reported")
    check_eq(twice["globals"]["COIN_STORE"], 1200, "two rewards in one frame credit 100")

    sim.send("background", "reward", "frames 30")
    away = sim.dump()
    check_eq([e["op"] for e in away["events"] if e["kind"] == "sound"],
             ["pause_music", "pause_effects"], "going to the background pauses all sound")
    check_eq(away["frame"], twice["frame"], "no frame runs in the background")
    check_eq((away["globals"]["reward"], away["globals"]["COIN_STORE"]), (True, 1200),
             "the reward waits while the frame loop is stopped")
    sim.send("foreground", "frames 1")
    back = sim.dump()
    check_eq([e["op"] for e in back["events"] if e["kind"] == "sound"],
             ["resume_music", "resume_effects"], "returning resumes all sound")
    check_eq((back["globals"]["reward"], back["globals"]["COIN_STORE"]), (False, 1300),
             "credited on the first frame back")
    host = [e for e in sim.events if e["kind"] == "host"]
    check_eq(host, [], "rewards call no host method")
    sim.quit()


def without_a_jvm(binary, assets):
    sim = Sim(binary, assets, host="none")
    sim.launch_to_pack(1)
    sim.send("reward", "frames 1")
    state = sim.dump()
    check_eq(logs(state["events"])[:2], REWARD_LOGS, "the callback ran")
    check_eq((state["globals"]["COIN_STORE"], state["store"]["COIN_STORE_KEY"]), (1100, 1100),
             "credited and stored")
    check_eq(sounds(state["events"]), [], "a reward plays no sound")
    sim.quit()


def journey(binary, assets):
    through_the_jvm(binary, assets)
    without_a_jvm(binary, assets)


if __name__ == "__main__":
    main(journey)
