"""Journey: the words said, as the desktop window and the page say them (--voice). The answer's
voice sounds once, in the frame its letters turn green, beside the last tile's click and nothing
else; a tap on the solved level's picture (and key s) says it again once the completion panel is
up, not before. Muted (the hosts' sound switch) or with "Say the words" off nothing is said, and
without --voice nothing at all, the picture being no button. A voice file that is not there
leaves the level silent."""

import os
import tempfile

from simdriver import Sim, check, check_eq, logs, main, word

VOICE_OPTIONS = ("--voice", "--keyboard")


def effects(events):
    """(frame, file) of every effect, in order."""
    return [(e["frame"], e["file"]) for e in events if e["kind"] == "sound" and e["op"] == "effect"]


def solve_first_animal(sim):
    """Spells level 1 of the Animal pack; returns its answer and the events of the spelling."""
    state = sim.launch_to_pack(1)
    answer = word(state)
    before = len(sim.events)
    state = sim.spell_answer(state)
    check(not state["members"]["Input_Open"], "the answer is right")
    return answer, sim.events[before:]


def said(events, answer):
    return [f for _, f in effects(events) if f == f"voice/{answer}.mp3"]


def spoken_when_green_and_again(binary, assets):
    sim = Sim(binary, assets, options=VOICE_OPTIONS)
    answer, events = solve_first_animal(sim)
    voice = f"voice/{answer}.mp3"
    sounded = effects(events)
    check_eq(said(events, answer), [voice], "the word said once as the answer turns green")
    green_frame = next(frame for frame, f in sounded if f == voice)
    check_eq(sorted(f for frame, f in sounded if frame == green_frame), sorted([voice, "Click_3.mp3"]),
             "what sounds in the frame the answer turns green")
    e = next(e for e in events if e.get("file") == voice)
    check_eq((e["loop"], e["pitch"], e["pan"], e["gain"]), (False, 1.0, 0.0, 1.0),
             "the voice plays as every effect does")
    # Before the completion panel the picture is no button yet.
    sim.send("tap-node Picture", "frames 1")
    check_eq(said(sim.dump()["events"], answer), [], "a tap on the picture before the panel")
    sim.send("wait 1.1")
    check_eq([f for _, f in effects(sim.dump()["events"])], ["magic_effect.mp3"],
             "the completion sound a second later")
    sim.send("tap-node Picture", "frames 1")
    check_eq(said(sim.dump()["events"], answer), [voice], "a tap on the picture says it again")
    sim.send("key s", "frames 1")
    check_eq(said(sim.dump()["events"], answer), [voice], "key s says it again")
    sim.quit()


def silent_when_muted_or_switched_off(binary, assets):
    for switch in ("sound", "words"):
        sim = Sim(binary, assets, options=VOICE_OPTIONS)
        sim.send(f"{switch} off")
        answer, events = solve_first_animal(sim)
        sim.send("wait 1.1", "tap-node Picture", "key s", "frames 1")
        events += sim.dump()["events"]
        check_eq(said(events, answer), [], f"{switch} off: the word is not said")
        if switch == "words":
            check("magic_effect.mp3" in [f for _, f in effects(events)],
                  "words off: the other sounds play on")
        else:
            check_eq(effects(events), [], "sound off: nothing sounds")
        sim.send(f"{switch} on", "tap-node Picture", "frames 1")
        check_eq(said(sim.dump()["events"], answer), [f"voice/{answer}.mp3"],
                 f"{switch} on again: the picture says it")
        sim.quit()


def nothing_without_the_option(binary, assets):
    sim = Sim(binary, assets, options=("--keyboard",))
    answer, events = solve_first_animal(sim)
    sim.send("wait 1.1", "tap-node Picture", "key s", "frames 1")
    events += sim.dump()["events"]
    check_eq([f for _, f in effects(events) if f.startswith("voice/")], [], "no voice without --voice")
    check(not any("voice" in line for line in logs(events)), "nothing about voices in the log")
    sim.send("sound off")
    code, _, err = sim.finish()
    check_eq(code, 2, "the hosts' switches are refused without --voice")
    check("need --voice" in err, f"the refusal says why: {err}")


def silent_without_its_voice_file(binary, assets):
    with tempfile.TemporaryDirectory(prefix="picname-novoice-") as folder:
        for name in os.listdir(assets):
            if name != "voice":
                os.symlink(os.path.join(os.path.abspath(assets), name), os.path.join(folder, name))
        sim = Sim(binary, folder, options=VOICE_OPTIONS)
        answer, events = solve_first_animal(sim)
        check_eq(said(events, answer), [], "no voice file: nothing said")
        check(f"voice: no voice file for '{answer}'; the word is not said" in logs(events),
              "the log says the word was not said")
        sim.send("wait 1.1", "tap-node Next_Btn", "wait 0.6")
        check_eq(sim.dump()["scene"], "Play_Scene_1", "the game plays on")
        sim.quit()


def journey(binary, assets):
    spoken_when_green_and_again(binary, assets)
    silent_when_muted_or_switched_off(binary, assets)
    nothing_without_the_option(binary, assets)
    silent_without_its_voice_file(binary, assets)


if __name__ == "__main__":
    main(journey)
