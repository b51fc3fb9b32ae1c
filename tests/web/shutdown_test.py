#!/usr/bin/python3
"""The shutdown pictures on the page: a still conversion downloaded as
LOGOW.SYS and LOGOS.SYS, the bytes huespin-convert -b none makes; a
LOGOW.SYS opened checked as huespin-preview checks it, still whatever its
byte 50 says; and the "Where it goes" panel naming where they go.

Usage: shutdown_test.py PAGE_DIR PROGRAMS_DIR SAMPLE

Exits 77 (skipped) when Chromium or its driver is missing, unless
HUESPIN_TESTS_REQUIRE_ALL is set, when that is a failure.
"""
import os
import sys
import unittest

import page_support
from page_support import PageCase, png_with_chunks
from selenium.webdriver.support.ui import WebDriverWait

PAGE_DIR, PROGRAMS_DIR, SAMPLE = sys.argv[1:4]


class Shutdown(PageCase):
    page_dir = PAGE_DIR

    def native(self, *arguments):
        run = page_support.native(PROGRAMS_DIR, *arguments, cwd=self.scratch)
        self.assertEqual(run.returncode, 0, run.stderr)
        return run

    def test_still_conversion_downloads_under_both_names(self):
        path = os.path.join(self.scratch, "dusk.png")
        with open(path, "wb") as file:
            file.write(png_with_chunks(320, 240, lambda x, y: (x % 256, y, 120), []))
        self.open(path)
        self.wait_for_status("dusk.png, made into a startup picture")
        # With the band, a picture that animates, they are not offered.
        self.assertFalse(self.element("download-logow").is_displayed())
        self.element("animated-none").click()
        WebDriverWait(self.browser, 60).until(
            lambda browser: "animated: none" in self.report())
        self.assertEqual(self.element("download-logow").text, "Download LOGOW.SYS")
        self.assertEqual(self.element("download-logos").text, "Download LOGOS.SYS")
        target = os.path.join(self.scratch, "expected.sys")
        self.native("huespin-convert", "-b", "none", "-o", target, "dusk.png")
        with open(target, "rb") as file:
            expected = file.read()
        self.assertEqual(self.download("download-logow", "LOGOW.SYS"), expected)
        self.assertEqual(self.download("download-logos", "LOGOS.SYS"), expected)
        self.assertEqual(self.download("download-converted", "LOGO.SYS"), expected)
        self.element("animated-band").click()
        WebDriverWait(self.browser, 60).until(
            lambda browser: not self.element("download-logos").is_displayed())

    def test_shutdown_picture_opened_is_checked_still(self):
        with open(SAMPLE, "rb") as file:
            picture = bytearray(file.read())
        # On LOGO.SYS byte 50 would animate colours 236 to 255.
        picture[50] = 236
        path = os.path.join(self.scratch, "logow.sys")
        with open(path, "wb") as file:
            file.write(picture)
        self.open(path)
        self.wait_for_status("logow.sys is a shutdown picture that Windows shows still.")
        preview = self.native("huespin-preview", "-o", os.devnull, "logow.sys")
        expected = [line for line in preview.stdout.decode().splitlines()
                    if not line.startswith("gif:")]
        self.assertEqual(self.report().splitlines(), expected)
        self.assertIn("screen: the shutdown picture shown while Windows shuts down",
                      self.report())
        self.assertEqual(self.element("frame-shown").text, "frame 1 of 1")
        self.assertFalse(self.element("start").is_displayed())

    def test_where_it_goes_names_the_shutdown_pictures_and_huespin_disk(self):
        self.browser.find_element("css selector", "#where summary").click()
        panel = self.element("where").text
        for words in ("C:\\WINDOWS\\LOGOW.SYS", "C:\\WINDOWS\\LOGOS.SYS",
                      "Windows ME skips LOGOW.SYS", "huespin-disk win95.img put LOGOW.SYS"):
            self.assertIn(words, panel)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
