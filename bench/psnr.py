#!/usr/bin/python3
"""Prints the PSNR, in decibels, of a picture against a true-colour one of
the same size, with every colour of the picture first shown as the startup
screen's 6-bit DAC shows it (v = c << 2 | c >> 4 of c = v >> 2), as a
palette of 256 colours is shown there.

Usage: psnr.py REFERENCE PICTURE
"""
import math
import sys

from PIL import Image


def on_screen(value):
    level = value >> 2
    return level << 2 | level >> 4


def main():
    reference = Image.open(sys.argv[1]).convert("RGB")
    picture = Image.open(sys.argv[2]).convert("RGB")
    if reference.size != picture.size:
        sys.exit(f"{sys.argv[2]} is {picture.size}, not {reference.size}")
    squared = 0
    for (r1, g1, b1), (r2, g2, b2) in zip(reference.getdata(), picture.getdata()):
        squared += ((r1 - on_screen(r2)) ** 2 + (g1 - on_screen(g2)) ** 2
                    + (b1 - on_screen(b2)) ** 2)
    mean = squared / (3 * reference.size[0] * reference.size[1])
    print("inf" if mean == 0 else f"{10 * math.log10(255 * 255 / mean):.2f}")


if __name__ == "__main__":
    main()
