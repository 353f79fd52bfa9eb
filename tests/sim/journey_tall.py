"""Journey: the hosts' tall layout through picname-sim --tall on a 390x844 phone: the title, the
packs and the first Animal level laid out tall (nothing stretched, the backgrounds at every
edge); two letters placed, the phone turned to landscape and back with `resize` (the 3:4 frame,
then tall again, the letters in their boxes), the level finished by taps, coins and progress
stored."""

from simdriver import Sim, answer_tiles, box_on_screen, check, check_eq, main


def stretched(state):
    """Names of shown nodes whose two scales differ by more than 1 %."""
    out = []
    for name, n in state["nodes"].items():
        if n is None or not n["visible"] or n["sx"] == 0 or n["sy"] == 0:
            continue
        if abs(n["sx"] / n["sy"] - 1) > 0.01:
            out.append(name)
    return out


def tall_checks(state, what):
    w, h = state["members"]["Visible_Size"]["width"], state["members"]["Visible_Size"]["height"]
    check_eq(w, 768, f"{what}: 768 units across")
    check(abs(h - 768 * 844 / 390) < 0.5, f"{what}: as many down as the phone's shape gives ({h})")
    check_eq(stretched(state), [], f"{what}: nothing stretched")
    bx, by, bw, bh = state["nodes"]["BG_Sprite"]["box"]
    check(bx <= 0 and by <= 0 and bx + bw >= w and by + bh >= h, f"{what}: the background covers the screen")
    return w, h


def tall_phone(binary, assets):
    sim = Sim(binary, assets, screen="390x844", options=("--tall",))
    tall_checks(sim.launch_to_title(), "title")
    tall_checks(sim.title_to_packs(), "packs")
    level = sim.open_pack(1)
    w, h = tall_checks(level, "play screen")
    check(box_on_screen(level["nodes"]["Letter_Tile[13]"], w, h), "the last tile on screen")
    tiles = answer_tiles(level)
    for tile in tiles[:2]:
        sim.send(f"tap-node Letter_Tile[{tile}]", "frames 1")

    sim.send("resize 844x390", "frames 1")
    wide = sim.dump()
    check_eq(wide["members"]["Visible_Size"], {"width": 768, "height": 1024}, "landscape: the 3:4 frame")
    sim.send("resize 390x844", "frames 1")
    back = sim.dump()
    tall_checks(back, "turned back")
    m = back["members"]
    check_eq(m["Filled_Count"], 2, "the placed letters stay placed")
    for tile in tiles[:2]:
        slot = back["nodes"][f"Letter_Label[{tile}]"]["tag"]
        t, b = back["nodes"][f"Letter_Tile[{tile}]"], back["nodes"][f"Answer_Box[{slot}]"]
        check_eq((t["x"], t["y"]), (b["x"], b["y"]), f"tile {tile} in its box after the turns")

    for tile in tiles[2:]:
        sim.send(f"tap-node Letter_Tile[{tile}]", "frames 1")
    sim.send("wait 1.1")
    done = sim.dump()
    check_eq((done["globals"]["COIN_STORE"], done["globals"]["CURRENT_STEP_1"]), (1010, 2),
             "the level finished after the turns: coins and progress")
    check_eq((done["store"]["COIN_STORE_KEY"], done["store"]["CURRENT_STEP_1_KEY"]), (1010, 2),
             "stored")
    check(box_on_screen(done["nodes"]["Next_Btn"], w, h), "NEXT on screen")
    sim.quit()


if __name__ == "__main__":
    main(tall_phone)
