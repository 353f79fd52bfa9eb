"""Composes mock-up screenshots of the game's screens from the built assets,
placed at the game's design coordinates (768x1024, origin bottom-left), so the
art can be judged together before (and apart from) the engine drawing it.

Usage: python3 mockups.py ASSET_DIR OUT_DIR  -> title.png, packs.png, play.png,
solved.png, popups.png in OUT_DIR."""
import base64
import os
import plistlib
import struct
import subprocess
import sys

W, H = 768, 1024


class Screen:
    def __init__(self, assets):
        self.assets = assets
        self.parts = []

    def size(self, name):
        with open(os.path.join(self.assets, name), "rb") as f:
            return struct.unpack(">II", f.read(24)[16:24])

    def sprite(self, name, x, y, ax=0.5, ay=0.5, opacity=1.0, scale=1.0):
        """Draws an image with its anchor (ax, ay) at design point (x, y)."""
        w, h = self.size(name)
        w, h = w * scale, h * scale
        with open(os.path.join(self.assets, name), "rb") as f:
            data = base64.b64encode(f.read()).decode()
        left, top = x - ax * w, H - y - (1 - ay) * h
        self.parts.append(f'<image x="{left:.1f}" y="{top:.1f}" width="{w:.1f}" height="{h:.1f}" '
                          f'opacity="{opacity}" xlink:href="data:image/png;base64,{data}"/>')

    def label(self, text, x, y, size, colour="#ffffff"):
        """Text centred on (x, y) as the game's labels are."""
        baseline = H - y + size * 0.36
        self.parts.append(f'<text x="{x}" y="{baseline:.1f}" font-family="Liberation Sans" '
                          f'font-weight="bold" font-size="{size}" text-anchor="middle" '
                          f'fill="{colour}">{text}</text>')

    def save(self, path):
        svg = path[:-4] + ".svg"
        with open(svg, "w") as f:
            f.write(f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
                    f'width="{W}" height="{H}">' + "".join(self.parts) + "</svg>")
        subprocess.run(["rsvg-convert", svg, "-o", path], check=True)


def top_bar(s, middle, middle_size):
    s.sprite("Top_Frame.png", 384, 1024, 0.5, 1.0)
    s.sprite("BACK_BTN.png", 60, 900)
    s.label(middle, 384, 900, middle_size)
    s.sprite("Coin_frame.png", 660, 900)
    s.label("120", 690, 900, 40)


def answer_row(s, word, filled, y=450):
    first = 384 - (len(word) - 1) * 50
    for i, letter in enumerate(word):
        x = first + i * 100
        s.sprite("Blank_Box.png", x, y)
        if i < filled:
            s.label(letter, x, y, 60)


def main(assets, out):
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(assets, "Animal.plist"), "rb") as f:
        answer = plistlib.load(f)["ANIMAL_4"]

    s = Screen(assets)
    s.sprite("mainscreen_bg.png", 384, 512)
    s.sprite("mainscreen_title.png", 384, 800)
    s.sprite("mainscreen_title2.png", 384, 550)
    s.sprite("Play_BTN.png", 384, 350)
    s.save(os.path.join(out, "title.png"))

    s = Screen(assets)
    s.sprite("playscreen_bg.png", 384, 512)
    for x, y, k in ((120, 300, 1.0), (650, 520, 0.7), (300, 120, 0.6), (520, 760, 0.9), (90, 640, 0.5)):
        s.sprite("bubble.png", x, y, scale=k, opacity=0.5)
    progress = ["3/40", "0/22", "12/21", "29/29", "21/21"]
    for i in range(5):
        cy = 690 - i * 300
        s.sprite(f"Level_{i + 1}.png", 384, cy)
        left, bottom = 384 - 320, cy - 135
        s.sprite("LVL_Play.png" if i % 2 == 0 else "LVL_Play2.png", left + 200, bottom + 120)
        s.label(progress[i], left + 200, bottom + 50, 34, "#f2f2f2")
    top_bar(s, "PACKS", 60)
    s.save(os.path.join(out, "packs.png"))

    def play_screen(s):
        s.sprite("playscreen_bg.png", 384, 512)
        top_bar(s, "4/40", 50)
        s.sprite("LOGO_BG.png", 384, 680)
        s.sprite("Animal_4.png", 384, 680)
        s.sprite("Name_Hint_BTN.png", 768, 600, 1.0, 0.5)
        s.label("30", 768 - 130 + 65, 600 - 65 + 35, 30)
        s.sprite("Remove_Char_BTN.png", 768, 750, 1.0, 0.5)
        s.label("20", 768 - 130 + 65, 750 - 65 + 35, 30)
        s.sprite("Bottom_frame.png", 384, 0, 0.5, 0.0)
        tiles = "PGXIKAOMTEBRSL"
        for row, y in enumerate((220, 120)):
            for col in range(7):
                x = 85 + col * 100
                s.sprite("Name_Box.png", x, y)
                s.label(tiles[row * 7 + col], x, y, 60, "#000000")

    s = Screen(assets)
    play_screen(s)
    answer_row(s, answer, 1)
    s.save(os.path.join(out, "play.png"))

    s = Screen(assets)
    play_screen(s)
    s.sprite("LC_BG.png", 384, 512, opacity=230 / 255)
    s.sprite("Animal_4.png", 384, 680)
    answer_row(s, answer, len(answer))
    s.label("PERFECT !", 384, 900, 60)
    s.sprite("Coin_frame.png", 384, 250)
    s.label("+10", 414, 250, 40)
    s.sprite("Home_BTN.png", 184, 100)
    s.sprite("Next_BTN.png", 584, 100)
    s.save(os.path.join(out, "solved.png"))

    s = Screen(assets)
    play_screen(s)
    s.parts.append(f'<rect width="{W}" height="{H}" fill="#000000" opacity="0.45"/>')
    s.sprite("Popup_Frame_1.png", 384, 512)
    s.sprite("Popup_Yes.png", 264, 400)
    s.sprite("Popup_No.png", 504, 400)
    s.save(os.path.join(out, "popups.png"))
    print(f"mock-ups in {out}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
