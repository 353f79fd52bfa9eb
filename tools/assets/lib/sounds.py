"""Synthesises the game's sounds with sox and encodes them to MP3 with lame:
the background loop BG.mp3 and the five effects. Every sound is brought to
the same loudness (RMS) before encoding, with its peak kept below -1 dBFS."""
import os
import re
import subprocess
import sys

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
RATE = "44100"
FMT = ["-r", RATE, "-c", "1", "-b", "16"]
# Background music sits a little under the effects so they stay audible.
TARGET_RMS_DB = {"BG": -21.0}
EFFECT_RMS_DB = -17.0
PEAK_LIMIT_DB = -1.0


def sox(*args):
    result = subprocess.run(["sox", "-D", "-R", *args], stderr=subprocess.PIPE, text=True)
    # Voices are kept quiet enough that sums never clip; a clip is a bug here.
    if result.returncode != 0 or "clipped" in result.stderr:
        raise RuntimeError(f"sox {' '.join(args)}: {result.stderr.strip()}")


def tone(path, seconds, generators, *effects):
    """Renders `synth seconds GENERATORS` through the effects, at half scale
    first so that filters and mixes downstream have headroom."""
    sox("-n", *FMT, path, "synth", str(seconds), *generators, "vol", "0.5", *effects)


def mix(out, inputs):
    """Sums the inputs at full volume (sox -m would scale each by 1/n)."""
    args = []
    for path in inputs:
        args += ["-v", "1", path]
    sox("-m", *args, out) if len(inputs) > 1 else sox(inputs[0], out)


def stats(path):
    result = subprocess.run(["sox", path, "-n", "stats"], check=True,
                            stderr=subprocess.PIPE, text=True).stderr
    rms = float(re.search(r"RMS lev dB\s+(-?[\d.]+)", result).group(1))
    peak = float(re.search(r"Pk lev dB\s+(-?[\d.]+)", result).group(1))
    return rms, peak


def level(src, dst, target):
    rms, peak = stats(src)
    gain = min(target - rms, PEAK_LIMIT_DB - peak)
    sox(src, *FMT, dst, "gain", f"{gain:.2f}")


def encode(wav, mp3, kbps):
    subprocess.run(["lame", "--silent", "--nohist", "--noreplaygain", "-m", "m", "-q", "2",
                    "-b", str(kbps), "--resample", "44.1", wav, mp3], check=True)


# --- effects -----------------------------------------------------------------

def error_buzz(w):
    """Click_1: two short, low, rough buzzes."""
    a, b = f"{w}/buzz_a.wav", f"{w}/buzz_b.wav"
    for path, freq in ((a, "150"), (b, "118")):
        sox("-n", *FMT, path, "synth", "0.16", "sawtooth", freq, "sawtooth",
            str(float(freq) * 1.03), "remix", "-", "lowpass", "1400", "tremolo", "28", "50",
            "fade", "q", "0.005", "0.16", "0.04")
    out = f"{w}/Click_1.wav"
    sox(a, b, out, "pad", "0", "0.05")
    return out


def button_click(w):
    """Click_2: a round, soft pop."""
    body, snap, out = f"{w}/pop_body.wav", f"{w}/pop_snap.wav", f"{w}/Click_2.wav"
    tone(body, 0.09, ["sine", "900:420"], "fade", "q", "0.002", "0.09", "0.07")
    tone(snap, 0.015, ["whitenoise"], "highpass", "3000", "fade", "0", "0.015", "0.012", "vol", "0.3")
    mix(out, [body, snap])
    return out


def tile_tick(w):
    """Click_3: a short, bright wooden tick."""
    out = f"{w}/Click_3.wav"
    tone(out, 0.05, ["pluck", "1760"], "highpass", "600", "fade", "q", "0.001", "0.05", "0.04")
    return out


def sparkle(w):
    """magic_effect: a quick rising run of bell tones with a shimmer tail."""
    notes = ["C6", "E6", "G6", "C7", "E7", "G7"]
    parts = []
    for i, note in enumerate(notes):
        path = f"{w}/spark_{i}.wav"
        tone(path, 0.7, ["sine", f"%{note_offset(note)}"], "fade", "p", "0.003", "0.7", "0.66",
             "vol", "0.12", "pad", f"{i * 0.07:.2f}")
        parts.append(path)
    dry, out = f"{w}/spark_dry.wav", f"{w}/magic_effect.wav"
    mix(dry, parts)
    sox(dry, out, "pad", "0", "0.5", "reverb", "40", "50", "60", "chorus", "0.7", "0.9", "55",
        "0.4", "0.25", "2", "-t", "trim", "0", "1.2", "fade", "0", "1.2", "0.4")
    return out


def whoosh(w):
    """Dress_Sound: a swelling rush of air that sweeps past."""
    out = f"{w}/Dress_Sound.wav"
    tone(out, 0.6, ["pinknoise"], "highpass", "300", "lowpass", "4500",
         "flanger", "0", "4", "0", "80", "2", "sine", "50", "lin",
         "fade", "h", "0.28", "0.6", "0.3")
    return out


def note_offset(name):
    """Semitones from A4 of a note name such as C6 or G#3 (sox's %n form)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    match = re.fullmatch(r"([A-G])(#?)(\d)", name)
    letter, sharp, octave = match.groups()
    return steps[letter] + (1 if sharp else 0) + (int(octave) - 4) * 12


# --- background loop ------------------------------------------------------------

BPM = 96
BAR = 4 * 60 / BPM            # 2.5 s
EIGHTH = BAR / 8
# One chord a bar; twelve bars make a 30 s loop that returns to C.
CHORDS = [
    ("C", ["C4", "E4", "G4"]), ("A", ["A3", "C4", "E4"]), ("F", ["F3", "A3", "C4"]), ("G", ["G3", "B3", "D4"]),
    ("C", ["C4", "E4", "G4"]), ("E", ["E4", "G4", "B4"]), ("F", ["F3", "A3", "C4"]), ("G", ["G3", "B3", "D4"]),
    ("A", ["A3", "C4", "E4"]), ("F", ["F3", "A3", "C4"]), ("D", ["D4", "F4", "A4"]), ("G", ["G3", "B3", "D4"]),
]
ARPEGGIO = [0, 1, 2, 3, 2, 1, 2, 1]  # indices into chord tones an octave up (3 = top octave root)
TAIL = 2.0


def up(note, octaves):
    return note[:-1] + str(int(note[-1]) + octaves)


def bar_audio(w, index, root, tones):
    """One bar with its ringing tail: pad chord, bass, music-box arpeggio,
    shaker. Every bar plays through, the last one too: its tail is folded onto
    the loop's start, so the end flows into the beginning with no rest."""
    parts = []
    pad_length = BAR + 0.6
    for k, t in enumerate(tones):
        pad = f"{w}/bar{index}_pad{k}.wav"
        tone(pad, pad_length, ["sine", f"%{note_offset(t)}"], "lowpass", "1200",
             "fade", "h", "0.4", str(pad_length), "0.9", "vol", "0.02")
        parts.append(pad)
    bass_note = up(root + "2", 0)
    for beat in (0, 2):
        path = f"{w}/bar{index}_bass{beat}.wav"
        tone(path, 1.2, ["pluck", f"%{note_offset(bass_note)}"], "lowpass", "900",
             "fade", "q", "0.005", "1.2", "0.5", "vol", "0.12", "pad", f"{beat * BAR / 4:.4f}")
        parts.append(path)
    chord_up = [up(t, 1) for t in tones] + [up(tones[0], 2)]
    for step, pick in enumerate(ARPEGGIO):
        path = f"{w}/bar{index}_arp{step}.wav"
        note = chord_up[pick]
        tone(path, 0.9, ["pluck", f"%{note_offset(note)}"], "lowpass", "4500",
             "fade", "p", "0.004", "0.9", "0.8", "vol", "0.06" if step % 2 else "0.08",
             "pad", f"{step * EIGHTH:.4f}")
        parts.append(path)
    for step in range(1, 8, 2):
        path = f"{w}/bar{index}_shk{step}.wav"
        tone(path, 0.06, ["whitenoise"], "highpass", "7000", "fade", "q", "0.003", "0.06", "0.05",
             "vol", "0.012", "pad", f"{step * EIGHTH:.4f}")
        parts.append(path)
    raw, out = f"{w}/bar{index}_raw.wav", f"{w}/bar{index}.wav"
    mix(raw, parts)
    # Every bar file is exactly BAR + TAIL long so bars can be laid end to end.
    sox(raw, out, "pad", "0", str(BAR + TAIL), "trim", "0", str(BAR + TAIL))
    return out


def background(w):
    bars = [bar_audio(w, i, root, tones) for i, (root, tones) in enumerate(CHORDS)]
    assert TAIL <= BAR
    # Even and odd bars go on two tracks, each bar in a slot of two bars, so a
    # bar's tail overlaps the next bar without cutting it off.
    slot = 2 * BAR
    tracks = []
    for parity in (0, 1):
        pieces = []
        for i in range(parity, len(bars), 2):
            piece = f"{w}/slot{i}.wav"
            sox(bars[i], piece, "pad", "0", str(slot - BAR - TAIL))
            pieces.append(piece)
        track = f"{w}/track{parity}.wav"
        sox(*pieces, track, "pad", str(parity * BAR), "0")
        tracks.append(track)
    full = f"{w}/bg_full.wav"
    mix(full, tracks)
    # Fold whatever rings past the loop length back onto its start, so the end
    # flows into the beginning exactly as one bar flows into the next.
    length = len(CHORDS) * BAR
    body, tail, out = f"{w}/bg_body.wav", f"{w}/bg_tail.wav", f"{w}/BG.wav"
    sox(full, body, "trim", "0", str(length))
    sox(full, tail, "trim", str(length))
    mix(out, [body, tail])
    return wrap_reverb(w, out, length)


def wrap_reverb(w, dry, length):
    """Adds a little room; the reverb's own tail is wrapped onto the start too."""
    wet_full = f"{w}/bg_wet_full.wav"
    sox(dry, wet_full, "pad", "0", "2", "reverb", "20", "50", "40")
    body, tail, out = f"{w}/bg_wet_body.wav", f"{w}/bg_wet_tail.wav", f"{w}/BG_final.wav"
    sox(wet_full, body, "trim", "0", str(length))
    sox(wet_full, tail, "trim", str(length))
    mix(out, [body, tail])
    return out


SEAM_WINDOW = 0.02  # seconds
SEAM_REACH = 10     # windows on each side of the loop point


def seam_report(wav, path):
    """Writes the lossless loop's 20 ms RMS windows around its loop point (the
    last SEAM_REACH and the first SEAM_REACH) and the median window of the whole
    loop, for the test that plays the encoded loop and compares."""
    raw = subprocess.run(["sox", wav, "-t", "raw", "-r", RATE, "-c", "1", "-b", "16", "-e", "signed",
                          "-"], check=True, stdout=subprocess.PIPE).stdout
    samples = [int.from_bytes(raw[i:i + 2], "little", signed=True) for i in range(0, len(raw) - 1, 2)]
    n = int(SEAM_WINDOW * int(RATE))
    windows = [(sum(x * x for x in samples[i:i + n]) / n) ** 0.5 / 32768
               for i in range(0, len(samples) - n + 1, n)]
    median = sorted(windows)[len(windows) // 2]
    seam = windows[-SEAM_REACH:] + windows[:SEAM_REACH]
    with open(path, "w", encoding="utf-8") as f:
        f.write("# BG.mp3 before encoding: 20 ms RMS windows across the loop point (written by\n"
                "# tools/assets). median, then the windows from 0.2 s before to 0.2 s after.\n")
        f.write(f"median {median:.6f}\n")
        f.write("seam " + " ".join(f"{v:.6f}" for v in seam) + "\n")
    print(f"sounds: BG seam: quietest window {min(seam) / median:.2f} of the median")


def main(out_dir, work_dir):
    os.makedirs(work_dir, exist_ok=True)
    jobs = [("Click_1", error_buzz), ("Click_2", button_click), ("Click_3", tile_tick),
            ("magic_effect", sparkle), ("Dress_Sound", whoosh), ("BG", background)]
    for name, make in jobs:
        raw = make(work_dir)
        levelled = f"{work_dir}/{name}_level.wav"
        level(raw, levelled, TARGET_RMS_DB.get(name, EFFECT_RMS_DB))
        encode(levelled, os.path.join(out_dir, name + ".mp3"), 96 if name == "BG" else 64)
        if name == "BG":
            seam_report(levelled, os.path.join(REPO, "tests", "desktop", "fixtures", "bg_seam.txt"))
    print(f"sounds: {len(jobs)} files")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
