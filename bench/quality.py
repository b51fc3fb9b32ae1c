#!/usr/bin/python3
"""Compares huespin-convert's colours on photographs with pngquant's and
ImageMagick's, as a user would get them: each photograph scaled to
320 x 400 true colour, reduced by each tool, every result shown at the
startup screen's 6-bit levels (v = c << 2 | c >> 4 of c = v >> 2), then
measured against the true-colour picture by PSNR, SSIM (scikit-image) and
butteraugli (lower is better). Prints one row a photograph and the means.

By default each tool dithers as it does by default. With --undithered,
huespin-convert runs with -n, pngquant with --nofs, ImageMagick with
+dither: the palettes alone. With --band, huespin-convert keeps its
default band of animated rows (380 to 399) and 236 still colours, the
others make 236 colours, and only rows 0 to 379 are compared.

Usage: quality.py [--undithered] [--band] CONVERTER PHOTO...
"""
import argparse
import os
import subprocess
import sys
import tempfile

import numpy
from PIL import Image
from skimage.metrics import structural_similarity

WIDTH, HEIGHT = 320, 400
BAND_TOP = 380
IMAGEMAGICK = "/usr/bin/convert"


def on_screen(pixels):
    level = pixels >> 2
    return level << 2 | level >> 4


def rgb_array(path, rows):
    picture = numpy.asarray(Image.open(path).convert("RGB"), dtype=numpy.uint8)
    if picture.shape[:2] != (HEIGHT, WIDTH):
        sys.exit(f"{path} is {picture.shape[1]} x {picture.shape[0]}, not {WIDTH} x {HEIGHT}")
    return picture[:rows]


def butteraugli(reference_png, picture_png):
    done = subprocess.run(["butteraugli", reference_png, picture_png],
                          check=True, capture_output=True, text=True)
    return float(done.stdout.split()[0])


def measure(reference, picture, work):
    """PSNR, SSIM and butteraugli of picture as the screen shows it."""
    shown = on_screen(picture)
    squared = numpy.mean((reference.astype(numpy.float64) - shown) ** 2)
    psnr = float("inf") if squared == 0 else 10 * numpy.log10(255 * 255 / squared)
    ssim = structural_similarity(reference, shown, channel_axis=2, data_range=255)
    reference_png = os.path.join(work, "reference.png")
    shown_png = os.path.join(work, "shown.png")
    Image.fromarray(reference).save(reference_png)
    Image.fromarray(shown).save(shown_png)
    return psnr, ssim, butteraugli(reference_png, shown_png)


def reduce_all(converter, true_colour, options, work):
    """Each tool's result for one photograph, by name."""
    colours = "236" if options.band else "256"
    ours = os.path.join(work, "ours.sys")
    command = [converter, "-m", "stretch", "-o", ours]
    if not options.band:
        command += ["-b", "none"]
    if options.undithered:
        command.append("-n")
    subprocess.run(command + [true_colour], check=True, stdout=subprocess.DEVNULL)
    pngquant = os.path.join(work, "pngquant.png")
    subprocess.run(["pngquant", "--force", "--output", pngquant]
                   + (["--nofs"] if options.undithered else []) + [colours, true_colour],
                   check=True)
    imagemagick = os.path.join(work, "imagemagick.png")
    subprocess.run([IMAGEMAGICK, true_colour]
                   + (["-treedepth", "8", "+dither"] if options.undithered else [])
                   + ["-colors", colours, imagemagick], check=True)
    return {"huespin-convert": ours, "pngquant": pngquant, "ImageMagick": imagemagick}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--undithered", action="store_true")
    parser.add_argument("--band", action="store_true")
    parser.add_argument("converter")
    parser.add_argument("photos", nargs="+")
    options = parser.parse_args()
    rows = BAND_TOP if options.band else HEIGHT
    tools = ["huespin-convert", "pngquant", "ImageMagick"]
    totals = {tool: numpy.zeros(3) for tool in tools}
    print(f"  {'photo':<18}" + "".join(f" {tool + ' PSNR/SSIM/butteraugli':>38}" for tool in tools))
    with tempfile.TemporaryDirectory() as work:
        for photo in options.photos:
            true_colour = os.path.join(work, "true-colour.png")
            subprocess.run([IMAGEMAGICK, photo, "-resize", f"{WIDTH}x{HEIGHT}!", "-strip",
                            "PNG24:" + true_colour], check=True)
            reference = rgb_array(true_colour, rows)
            results = reduce_all(options.converter, true_colour, options, work)
            row = []
            for tool in tools:
                figures = measure(reference, rgb_array(results[tool], rows), work)
                totals[tool] += figures
                row.append(figures)
            name = os.path.splitext(os.path.basename(photo))[0]
            print(f"  {name:<18}" + "".join(f" {p:16.2f} {s:10.4f} {b:10.3f}" for p, s, b in row),
                  flush=True)
    count = len(options.photos)
    print(f"  {'mean':<18}" + "".join(
        f" {t[0] / count:16.2f} {t[1] / count:10.4f} {t[2] / count:10.3f}"
        for t in (totals[tool] for tool in tools)))


if __name__ == "__main__":
    main()
