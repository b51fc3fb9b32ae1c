#!/usr/bin/python3
"""Makes docs/smooth-sky.png: one smooth part of the project's own drawn
photograph (build/example.bmp, a coast at dusk), side by side as the true
colours, as huespin-convert makes it by default and as pngquant 256 makes
it, each shown at the startup screen's 6-bit levels and with its pixels
2 wide and 1.2 high, as the screen shows them (here 5 x 3).

Usage: smooth_crop.py CONVERTER EXAMPLE_BMP OUTPUT_PNG
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image

WIDTH, HEIGHT = 320, 400
# The sky around the sun, in the 320 x 400 picture.
CROP = (140, 120, 220, 180)
SCALE_X, SCALE_Y = 5, 3
GAP = 6


def on_screen(picture):
    return picture.point(lambda value: (value >> 2) << 2 | value >> 6)


def shown(path):
    picture = on_screen(Image.open(path).convert("RGB")).crop(CROP)
    width, height = picture.size
    return picture.resize((width * SCALE_X, height * SCALE_Y), Image.NEAREST)


def main():
    converter, example, output = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as work:
        true_colour = os.path.join(work, "true-colour.png")
        ours = os.path.join(work, "ours.sys")
        theirs = os.path.join(work, "pngquant.png")
        subprocess.run(["/usr/bin/convert", example, "-resize", f"{WIDTH}x{HEIGHT}!",
                        "PNG24:" + true_colour], check=True)
        subprocess.run([converter, "-o", ours, example], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["pngquant", "--force", "--output", theirs, "256", true_colour], check=True)
        parts = [Image.open(true_colour).convert("RGB").crop(CROP), None, None]
        width, height = parts[0].size
        parts[0] = parts[0].resize((width * SCALE_X, height * SCALE_Y), Image.NEAREST)
        parts[1] = shown(ours)
        parts[2] = shown(theirs)
        part_width, part_height = parts[0].size
        sheet = Image.new("RGB", (3 * part_width + 2 * GAP, part_height), "white")
        for i, part in enumerate(parts):
            sheet.paste(part, (i * (part_width + GAP), 0))
        sheet.save(output, optimize=True)


if __name__ == "__main__":
    main()
