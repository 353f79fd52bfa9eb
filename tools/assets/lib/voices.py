"""Speaks every distinct answer of levels.txt into OUT_DIR/voice/ANSWER.mp3 with Festival's US
English HTS voice: the word is synthesised, its leading and trailing silence trimmed, its loudness
brought to one RMS level for every word (peak kept below -1 dBFS) and encoded with lame exactly as
the other effects are (sounds.py). A voice file whose answer no level has any more is removed.
Then tools/voicecheck hears every file and fails naming any that does not say its word.

Usage: voices.py OUT_DIR WORK_DIR"""
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import sounds

HERE = os.path.dirname(os.path.abspath(__file__))
LEVELS = os.path.join(HERE, "..", "levels.txt")
VOICE = "cmu_us_slt_arctic_hts"
# Speech has a higher crest factor than the effects: at the effects' RMS its peaks would clip,
# so the words sit a little lower and the peak limit decides for the loudest few.
VOICE_RMS_DB = -20.0
# Silence is what stays under this level at the word's ends (Festival leaves about 0.1 s of it
# before and 0.2 s after each word); a few milliseconds of it are kept so the first consonant is
# never cut.
SILENCE_DB = "-50d"
EDGE_SECONDS = 0.02
# The completion sound follows the green answer after 1.0 s; a voice must be over before it. The
# few longer words are said a little faster (sox tempo keeps the pitch) to end by then.
LONGEST_SECONDS = 0.9


def answers(path=LEVELS):
    """The distinct answers of levels.txt (second field of each level line), sorted."""
    words = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.split()
            if len(fields) == 3 and not fields[0].startswith("#"):
                words.add(fields[1])
    return sorted(words)


def seconds(path):
    out = subprocess.run(["soxi", "-D", path], check=True, stdout=subprocess.PIPE, text=True)
    return float(out.stdout)


def speak(word, work, out_dir):
    raw, trimmed = f"{work}/{word}_raw.wav", f"{work}/{word}_trim.wav"
    levelled = f"{work}/{word}_level.wav"
    # Lower case and a full stop: the voice reads it as a word said on its own, falling at the end.
    subprocess.run(["text2wave", "-eval", f"(voice_{VOICE})", "-o", raw],
                   input=word.lower() + ".", text=True, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    sounds.sox(raw, *sounds.FMT, trimmed,
               "silence", "1", "0.01", SILENCE_DB, "reverse", "silence", "1", "0.01", SILENCE_DB,
               "reverse", "pad", str(EDGE_SECONDS), str(EDGE_SECONDS))
    length = seconds(trimmed)
    if length < 0.15:
        raise RuntimeError(f"voice {word}: only {length:.2f} s of speech")
    if length > LONGEST_SECONDS:
        quicker = f"{work}/{word}_quick.wav"
        sounds.sox(trimmed, quicker, "tempo", "-s", f"{length / LONGEST_SECONDS:.3f}",
                   "trim", "0", str(LONGEST_SECONDS))
        trimmed, length = quicker, seconds(quicker)
    sounds.level(trimmed, levelled, VOICE_RMS_DB)
    sounds.encode(levelled, os.path.join(out_dir, word + ".mp3"), 64)
    return word, length, sounds.stats(levelled)


def main(out_dir, work_dir):
    voice_dir = os.path.join(out_dir, "voice")
    os.makedirs(voice_dir, exist_ok=True)
    os.makedirs(work_dir, exist_ok=True)
    words = answers()
    for name in os.listdir(voice_dir):
        if name[:-len(".mp3")] not in words:
            os.remove(os.path.join(voice_dir, name))
    with ThreadPoolExecutor(max_workers=min(4, os.cpu_count() or 1)) as pool:
        done = list(pool.map(lambda w: speak(w, work_dir, voice_dir), words))
    longest = max(done, key=lambda d: d[1])
    rms = [d[2][0] for d in done]
    print(f"voices: {len(done)} files, longest {longest[0]} {longest[1]:.2f} s, "
          f"RMS {min(rms):.1f} to {max(rms):.1f} dB")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
