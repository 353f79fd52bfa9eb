"""Journey: hints bought and paid. With the first-run balance the player removes the wrong letters
(one of them already in a slot) for 20 coins and then reveals the name for 30, which solves the
level; with 25 coins the reveal opens the info pop-up instead and only the removal can be bought."""

import collections
import shutil
import tempfile

from simdriver import Sim, box_on_screen, check, check_eq, main, sounds, word


def tile_letters_left(m):
    return collections.Counter(m["Pool_Letters"][i] for i in range(14) if m["Letter_State"][i] != 10)


def remove_then_reveal(binary, assets):
    sim = Sim(binary, assets)
    level = sim.launch_to_pack(1)
    m = level["members"]
    length = m["Name_Length"]
    fillers = [i for i in range(14) if m["Pool_Letters"][i] not in m["Name_Chars"][:length]]
    check(fillers, "the level has a filler letter that is not in the answer")
    # A wrong letter in slot 0, which the removal has to take out again.
    sim.send(f"tap-node Letter_Tile[{fillers[0]}]", "frames 1")
    placed = sim.dump()
    check_eq(placed["members"]["Filled_Count"], 1, "one wrong tile placed")

    sim.send("tap-node Remove_Char_Btn", "frames 1")
    tapped = sim.dump()
    check_eq(sounds(tapped["events"]), ["Click_2.mp3"], "hint button click")
    check_eq((tapped["members"]["Hint_Choice"], tapped["members"]["Remove_Char_Ready"]), (1, False),
             "removal chosen and no longer for sale")
    check_eq(tapped["globals"]["COIN_STORE"], 1000, "the price is taken when the hint runs")

    sim.send("wait 0.5")
    removed = sim.dump()
    r = removed["members"]
    check_eq(removed["globals"]["COIN_STORE"], 980, "removal costs 20")
    check_eq(removed["store"]["COIN_STORE_KEY"], 980, "balance stored")
    check_eq(removed["nodes"]["Coin_Label"]["text"], "980", "coin counter")
    check_eq(sounds(removed["events"]), ["Dress_Sound.mp3"], "removal sound")
    check_eq(r["Letter_State"].count(10), 14 - length, "one tile removed per filler")
    check_eq(tile_letters_left(r), collections.Counter(r["Name_Chars"][:length]),
             "the tiles left spell exactly the answer's letters")
    check_eq(r["Filled_Count"], 0, "the wrong tile was taken out of its slot")
    check_eq(removed["nodes"]["Remove_Char_Btn"]["opacity"], 100, "used removal button dimmed")
    for i in range(14):
        if r["Letter_State"][i] == 10:
            check(not box_on_screen(removed["nodes"][f"Letter_Tile[{i}]"]), f"tile {i} left the board")

    sim.send("tap-node Remove_Char_Btn", "wait 0.6")
    again = sim.dump()
    check_eq((sounds(again["events"]), again["globals"]["COIN_STORE"]), ([], 980),
             "a bought hint cannot be bought again")

    sim.send("tap-node Name_Hint_Btn", "wait 0.6")
    revealed = sim.dump()
    v = revealed["members"]
    check_eq(revealed["globals"]["COIN_STORE"], 950, "reveal costs 30")
    check_eq(revealed["store"]["COIN_STORE_KEY"], 950, "balance stored")
    check_eq((v["Correct_Count"], v["Input_Open"]), (length, False), "the reveal solves the level")
    spelled = "".join(chr(revealed["nodes"][f"Answer_Box[{s}]"]["tag"]) for s in range(length))
    check_eq(spelled, word(revealed), "the answer boxes hold the answer")
    check("Click_1.mp3" not in sounds(revealed["events"]), "no wrong-answer sound")

    sim.send("wait 1.1")
    done = sim.dump()
    check_eq((done["globals"]["COIN_STORE"], done["store"]["CURRENT_STEP_1_KEY"]), (960, 2),
             "a revealed level completes and earns its 10 coins")
    sim.quit()


def short_of_coins(binary, assets):
    data = tempfile.mkdtemp(prefix="picname-journey-")
    try:
        sim = Sim(binary, assets, data=data)
        sim.send("store ONE_TIME_LOAD_KEY 1", "store COIN_STORE_KEY 25",
                 "store CURRENT_STEP_1_KEY 1")
        level = sim.launch_to_pack(1)
        check_eq((level["members"]["Can_Remove_Char"], level["members"]["Can_Name_Hint"]),
                 (True, False), "25 coins cover the removal only")

        sim.send("tap-node Name_Hint_Btn", "wait 1.1")
        popup = sim.dump()
        check_eq(popup["members"]["Input_Open"], False, "the info pop-up takes the input")
        check_eq(popup["members"]["Name_Hint_Ready"], True, "the reveal stays for sale")
        check_eq(popup["globals"]["COIN_STORE"], 25, "nothing paid")
        check(box_on_screen(popup["nodes"]["Info_Popup"]), "the info pop-up is open")
        check_eq(popup["nodes"]["Info_Popup"]["sx"], 1.0, "fully grown")

        sim.send("tap-node Popup_Ok_Btn", "wait 1.1")
        closed = sim.dump()
        check_eq(closed["members"]["Input_Open"], True, "OK returns to play input")
        check_eq(closed["nodes"]["Info_Popup"]["sx"], 0.0, "the pop-up shrank away")

        sim.send("tap-node Remove_Char_Btn", "wait 0.6")
        paid = sim.dump()
        check_eq((paid["globals"]["COIN_STORE"], paid["store"]["COIN_STORE_KEY"]), (5, 5),
                 "the removal is bought with 25 coins, leaving 5")
        check_eq(paid["members"]["Can_Remove_Char"], False, "5 coins cover no hint")
        sim.quit()
    finally:
        shutil.rmtree(data, ignore_errors=True)


def journey(binary, assets):
    remove_then_reveal(binary, assets)
    short_of_coins(binary, assets)


if __name__ == "__main__":
    main(journey)
