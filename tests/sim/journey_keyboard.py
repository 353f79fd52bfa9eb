"""Journey: keys pressed a moment too early, with keyboard play on (--keyboard, as the desktop
window and the page have it). Enter on the title while PLAY is still to come presses it once it
is on screen; N while the hint pop-up opens is NO once it is open; Enter right after the typed
answer is NEXT once the completion panel is up. Without --keyboard, as on the phone, the same
keys do nothing. With --feedback the screens' announcements come as events: what a screen
reader hears on the page; without it none."""

from simdriver import Sim, check, check_eq, main, scenes, sounds, word


def announced(events):
    return [e["text"] for e in events if e["kind"] == "announce"]


def early_keys(binary, assets):
    sim = Sim(binary, assets, options=["--keyboard", "--feedback"])
    sim.send("launch", "key enter", "wait 0.6")
    title = sim.dump()
    check_eq((title["scene"], scenes(title["events"])), ("HelloWorld", ["HelloWorld"]),
             "Enter before PLAY rises waits")
    sim.send("wait 1.0")
    rose = sim.dump()
    check_eq(sounds(rose["events"]), ["Click_1.mp3"], "the held Enter pressed PLAY once")
    check_eq(scenes(rose["events"]), ["Level_Screen"], "and left for the packs")
    sim.send("wait 0.6", "key 1", "wait 1.1")
    play = sim.dump()
    check_eq(play["scene"], "Play_Scene_1", "1 opens the Animal pack")

    # The coin counter's hint pop-up opens for 1 s; N at 0.4 s waits for it.
    sim.send("tap-node Coin_Frame", "wait 0.4", "key n", "wait 0.4")
    opening = sim.dump()
    check_eq((opening["members"]["Input_Open"], sounds(opening["events"])),
             (True, ["Click_2.mp3"]), "still opening: only the counter's own click")
    sim.send("wait 0.3")
    opened = sim.dump()
    check_eq(sounds(opened["events"]), ["Click_2.mp3"], "the held N pressed NO")
    sim.send("wait 1.1")
    closed = sim.dump()
    check_eq(closed["members"]["Input_Open"], True, "NO closed the pop-up")
    check_eq(closed["globals"]["COIN_STORE"], 1000, "nothing bought")

    answer = word(closed).lower()
    sim.send(*[f"key {c}" for c in answer], "key enter", "wait 0.5")
    solved = sim.dump()
    check_eq(solved["members"]["Correct_Count"], len(answer), f"{answer} typed and right")
    check_eq(scenes(solved["events"]), [], "the panel is not up yet")
    sim.send("wait 0.6")
    panel = sim.dump()
    check_eq(panel["globals"]["COIN_STORE"], 1010, "the level's coins")
    check_eq(scenes(panel["events"]), ["Play_Scene_1"], "the held Enter was NEXT")
    told = announced(sim.events)
    check_eq(told[0], "picname: Name the Picture! PLAY: Enter.", "the title, announced")
    check(any(t.startswith("Animal, level 1 of ") for t in told), f"the level, announced: {told}")
    check(f"Right: {answer.upper()}. Plus 10 coins, 1010 coins. NEXT: Enter." in told,
          f"the solved level, announced: {told}")
    sim.quit()


def phone_keys(binary, assets):
    sim = Sim(binary, assets)
    sim.send("launch", "key enter", "wait 1.6", "key enter", "wait 0.6")
    title = sim.dump()
    check_eq((title["scene"], sounds(title["events"])), ("HelloWorld", []),
             "without keyboard play Enter does nothing, early or late")
    check_eq(announced(title["events"]), [], "nothing announced without --feedback")
    sim.quit()


def journey(binary, assets):
    early_keys(binary, assets)
    phone_keys(binary, assets)


if __name__ == "__main__":
    main(journey)
