#!/usr/bin/python3
"""Draws and alters the packcheck fixture's pictures (Debian's python3-pil).

  pictures.py fixture DIR            draws the valid fixture's ten pictures
  pictures.py move FILE DX DY        shifts the content (pixels, may leave the frame's centre)
  pictures.py shrink FILE SHARE      scales the content down to SHARE of the frame, centred
  pictures.py clear FILE             makes every pixel transparent
  pictures.py flat FILE              fills the frame with one opaque colour
  pictures.py copy SRC DST DX DY     writes SRC shifted by (DX, DY) as a palette PNG
  pictures.py grow FILE              scales the content up to the whole frame
  pictures.py recolour SRC DST       writes SRC's shape with its colours inverted"""
import sys

from PIL import Image, ImageDraw

SIZE = 64
# (picture, shape, fill, outline): ten different shapes and colours.
FIXTURE = [
    ("Animal_1", "circle", (230, 120, 40), (90, 40, 10)),
    ("Animal_2", "square", (40, 40, 40), (250, 250, 250)),
    ("Fruit_1", "triangle", (160, 200, 40), (60, 90, 10)),
    ("Fruit_2", "diamond", (250, 210, 40), (120, 80, 0)),
    ("Vegetable_1", "cross", (60, 160, 60), (10, 60, 10)),
    ("Vegetable_2", "ring", (240, 240, 220), (120, 160, 60)),
    ("Vehicle_1", "wide", (240, 180, 20), (30, 30, 30)),
    ("Vehicle_2", "tall", (220, 40, 40), (40, 40, 120)),
    ("Bird_1", "star", (150, 100, 60), (250, 220, 120)),
    ("Bird_2", "arrow", (30, 30, 30), (230, 40, 40)),
]


def draw(shape, fill, outline):
    image = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    a, b = 6, SIZE - 7  # the shape spans the frame but a small margin
    m = SIZE // 2
    polygons = {
        "triangle": [(m, a), (b, b), (a, b)],
        "diamond": [(m, a), (b, m), (m, b), (a, m)],
        "cross": [(24, a), (40, a), (40, 24), (b, 24), (b, 40), (40, 40), (40, b), (24, b),
                  (24, 40), (a, 40), (a, 24), (24, 24)],
        "star": [(m, a), (38, 24), (b, 24), (42, 36), (48, b), (m, 44), (16, b), (22, 36),
                 (a, 24), (26, 24)],
        "arrow": [(a, 24), (36, 24), (36, a), (b, m), (36, b), (36, 40), (a, 40)],
    }
    if shape == "circle":
        d.ellipse([a, a, b, b], fill=fill, outline=outline, width=4)
    elif shape == "ring":
        d.ellipse([a, a, b, b], fill=outline)
        d.ellipse([20, 20, 43, 43], fill=fill)
    elif shape == "square":
        d.rectangle([a, a, b, b], fill=fill, outline=outline, width=5)
    elif shape == "wide":
        d.rectangle([a, 20, b, 43], fill=fill, outline=outline, width=4)
    elif shape == "tall":
        d.rectangle([20, a, 43, b], fill=fill, outline=outline, width=4)
    else:
        d.polygon(polygons[shape], fill=fill, outline=outline, width=3)
    return image


def content(image):
    return image.crop(image.getchannel("A").getbbox())


def main(argv):
    command, args = argv[1], argv[2:]
    if command == "fixture":
        for name, shape, fill, outline in FIXTURE:
            draw(shape, fill, outline).save(f"{args[0]}/{name}.png")
        return
    path = args[0]
    image = Image.open(path).convert("RGBA")
    out = Image.new("RGBA", image.size, (0, 0, 0, 0))
    if command == "move":
        out.paste(image, (int(args[1]), int(args[2])))
    elif command == "shrink":
        part = content(image)
        side = int(image.size[0] * float(args[1]))
        part = part.resize((side, side * part.size[1] // part.size[0]))
        out.paste(part, ((image.size[0] - part.size[0]) // 2, (image.size[1] - part.size[1]) // 2))
    elif command == "clear":
        pass
    elif command == "flat":
        out = Image.new("RGBA", image.size, (200, 200, 200, 255))
    elif command == "grow":
        out = content(image).resize(image.size)
    elif command == "recolour":
        red, green, blue, alpha = image.split()
        out = Image.merge("RGBA", [c.point(lambda v: 255 - v) for c in (red, green, blue)] + [alpha])
        path = args[1]
    elif command == "copy":
        out.paste(image, (int(args[2]), int(args[3])))
        out = out.quantize(colors=64)
        path = args[1]
    else:
        sys.exit(__doc__)
    out.save(path)


if __name__ == "__main__":
    main(sys.argv)
