#!/usr/bin/python3
"""The settings that change a download, each changed on the page as a user
changes it and the download compared byte for byte with what
huespin-convert makes with the same option: the fill mode of a picture
that is not 4:3, where fill and fit lay it out apart; the reverse box;
and a layer chosen after another, whose result is the second's alone.

Usage: downloads_test.py PAGE_DIR PROGRAMS_DIR

Exits 77 (skipped) when Chromium or its driver is missing, unless
HUESPIN_TESTS_REQUIRE_ALL is set, when that is a failure.
"""
import os
import sys
import unittest

import page_support
from page_support import PageCase, png_with_chunks
from selenium.webdriver.support.select import Select
from selenium.webdriver.support.ui import WebDriverWait

PAGE_DIR, PROGRAMS_DIR = sys.argv[1:3]


class Downloads(PageCase):
    page_dir = PAGE_DIR

    def draw(self, name, width, height, pixel):
        path = os.path.join(self.scratch, name)
        with open(path, "wb") as file:
            file.write(png_with_chunks(width, height, pixel, []))
        return path

    def converted(self, picture, *options):
        """What huespin-convert makes of picture with the options."""
        target = os.path.join(self.scratch, "expected.sys")
        run = page_support.native(PROGRAMS_DIR, "huespin-convert", *options, "-o", target,
                                  os.path.basename(picture), cwd=self.scratch)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(target, "rb") as file:
            return file.read()

    def open_converted(self, picture):
        self.open(picture)
        self.wait_for_status(f"{os.path.basename(picture)}, made into a startup picture")

    def download_when(self, told):
        """The converted picture's download, once the report tells the change."""
        WebDriverWait(self.browser, 60).until(lambda browser: told in self.report())
        WebDriverWait(self.browser, 60).until(
            lambda browser: self.element("download-converted").is_enabled())
        return self.download("download-converted", "LOGO.SYS")

    def test_fill_mode_changed_on_a_picture_twice_as_wide_as_high(self):
        # Fill keeps its middle, fit all of it between black bars: every
        # column differs, so that the two layouts cannot be mistaken.
        wide = self.draw("wide.png", 400, 200,
                         lambda x, y: (x * 255 // 399, y * 255 // 199, (x // 10 % 2) * 200))
        self.open_converted(wide)
        self.assertIn("screen: fill", self.report())
        fit = self.converted(wide, "-m", "fit")
        self.assertNotEqual(fit, self.converted(wide))
        Select(self.element("mode")).select_by_value("fit")
        self.assertEqual(self.download_when("screen: fit"), fit)
        Select(self.element("mode")).select_by_value("stretch")
        self.assertEqual(self.download_when("screen: stretch"),
                         self.converted(wide, "-m", "stretch"))

    def test_reverse_box(self):
        picture = self.draw("reversed.png", 320, 240, lambda x, y: (x % 256, y, 90))
        self.open_converted(picture)
        reversed_ = self.converted(picture, "-r")
        self.assertNotEqual(reversed_, self.converted(picture))
        self.element("reversed").click()
        self.assertEqual(self.download_when("moving left to right"), reversed_)
        self.element("reversed").click()
        self.assertEqual(self.download_when("moving right to left"), self.converted(picture))

    def test_second_layer_chosen_replaces_the_first(self):
        picture = self.draw("under.png", 320, 240, lambda x, y: (40, x % 256, y))
        # Each layer lights a different part, on black that stays still.
        first = self.draw("first.png", 320, 240,
                          lambda x, y: (250, 200, 0) if x < 100 and y < 120 else (0, 0, 0))
        second = self.draw("second.png", 320, 240,
                           lambda x, y: (0, 120, 250) if x > 200 and y > 100 else (0, 0, 0))
        self.open_converted(picture)
        self.open(first, chooser="layer")
        WebDriverWait(self.browser, 60).until(lambda browser: "layer first.png" in self.report())
        expected = self.converted(picture, "-a", "second.png")
        self.assertNotEqual(expected, self.converted(picture, "-a", "first.png"))
        self.open(second, chooser="layer")
        self.assertEqual(self.download_when("layer second.png"), expected)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
