"""Journey: coins earned near the largest balance an int holds stop there instead of wrapping to
a negative balance: the completion's 10 coins and a reward's 100, on screen and in the store."""

from simdriver import Sim, check_eq, main

INT_MAX = 2**31 - 1

# balance before, how coins are earned, balance after
CASES = [
    (INT_MAX, "completion", INT_MAX),
    (INT_MAX - 3, "completion", INT_MAX),
    (INT_MAX - 10, "completion", INT_MAX),
    (INT_MAX, "reward", INT_MAX),
    (INT_MAX - 99, "reward", INT_MAX),
    (INT_MAX - 100, "reward", INT_MAX),
    (INT_MAX - 150, "reward", INT_MAX - 50),
]


def earn(binary, assets, before, how):
    sim = Sim(binary, assets)
    sim.send("store ONE_TIME_LOAD_KEY 1", f"store COIN_STORE_KEY {before}",
             "store CURRENT_STEP_1_KEY 1")
    level = sim.launch_to_pack(1)
    if how == "completion":
        sim.spell_answer(level)
        sim.send("wait 1.1")
    else:
        sim.send("reward", "frames 2")
    state = sim.dump()
    sim.quit()
    return (state["globals"]["COIN_STORE"], state["store"]["COIN_STORE_KEY"],
            state["nodes"]["Coin_Label"]["text"])


def journey(binary, assets):
    for before, how, after in CASES:
        check_eq(earn(binary, assets, before, how), (after, after, str(after)),
                 f"{before} coins and a {how}: balance, stored, shown")


if __name__ == "__main__":
    main(journey)
