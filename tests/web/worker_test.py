#!/usr/bin/python3
"""The web page's work done beside it, in headless Chromium: while a large
picture opens and converts, the page keeps answering and shows that it
works; a picture opened while another is still converting takes its place,
the first one's result never shown, and gives the native converter's bytes,
the worker started again with nothing asked of the network; a file too
large to read leaves the picture open; and the page's choices and defaults
are the converter's.

Usage: worker_test.py PAGE_DIR PROGRAMS_DIR PHOTO

Exits 77 (skipped) when Chromium or its driver is missing, unless
HUESPIN_TESTS_REQUIRE_ALL is set, when that is a failure.
"""
import os
import shutil
import sys
import unittest
import zlib

import page_support
from page_support import PageCase
from selenium.webdriver.support.ui import WebDriverWait

PAGE_DIR, PROGRAMS_DIR, PHOTO = sys.argv[1:4]

# Noted in the page: every status shown, whether the working bar was shown
# while converting, and the frames the page painted while converting.
WATCH_STATUS = """
    window.statuses = [];
    window.framesWhileConverting = 0;
    window.workingShown = false;
    const status = document.getElementById('status');
    const converting = () => status.textContent === 'Converting…';
    new MutationObserver(() => {
        window.statuses.push(status.textContent);
        const working = document.getElementById('working');
        window.workingShown ||= converting() && getComputedStyle(working).display !== 'none';
    }).observe(status, {childList: true, subtree: true, characterData: true});
    const count = () => {
        if (converting()) window.framesWhileConverting += 1;
        requestAnimationFrame(count);
    };
    requestAnimationFrame(count);
"""


def large_png(path, width, height):
    """Writes an RGB PNG of width x height, a few bands of colour ramps,
    drawn a row at a time so that a large one is quick to make."""
    def chunk(kind, data):
        return (len(data).to_bytes(4, "big") + kind + data +
                zlib.crc32(kind + data).to_bytes(4, "big"))
    ramps = [b"\0" + bytes(channel for x in range(width)
                           for channel in ((x * 255 // width + band * 60) % 256, band * 50,
                                           255 - x * 255 // width))
             for band in range(5)]
    packer = zlib.compressobj(1)
    data = b"".join(packer.compress(ramps[y * 5 // height]) for y in range(height))
    data += packer.flush()
    header = width.to_bytes(4, "big") + height.to_bytes(4, "big") + bytes([8, 2, 0, 0, 0])
    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) +
                   chunk(b"IEND", b""))


class Worker(PageCase):
    page_dir = PAGE_DIR

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.large = os.path.join(cls.scratch, "large.png")
        large_png(cls.large, 6000, 4000)

    def native(self, *arguments):
        return page_support.native(PROGRAMS_DIR, *arguments)

    def converted(self, picture):
        """What huespin-convert makes of picture with the page's defaults."""
        target = os.path.join(self.scratch, "expected.sys")
        run = self.native("huespin-convert", "-o", target, picture)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(target, "rb") as file:
            return file.read()

    def test_page_answers_and_shows_progress_while_converting(self):
        self.browser.execute_script(WATCH_STATUS)
        self.open(self.large)
        self.wait_for_status("large.png, made into a startup picture")
        statuses = self.browser.execute_script("return window.statuses")
        self.assertIn("Converting…", statuses)
        self.assertTrue(self.browser.execute_script("return window.workingShown"))
        # Frames were painted while it converted: the page's thread was free.
        self.assertGreater(self.browser.execute_script("return window.framesWhileConverting"), 2)
        self.assertFalse(self.element("working").is_displayed())
        self.assertEqual(self.download("download-converted", "LOGO.SYS"),
                         self.converted(self.large))

    def test_newer_picture_cancels_the_conversion_under_way(self):
        photo = os.path.join(self.scratch, "later" + os.path.splitext(PHOTO)[1])
        shutil.copyfile(PHOTO, photo)
        self.browser.execute_script(WATCH_STATUS)
        self.open(self.large)
        WebDriverWait(self.browser, 60).until(
            lambda browser: self.element("working").is_displayed())
        self.open(photo)
        self.wait_for_status(f"{os.path.basename(photo)}, made into a startup picture")
        self.assertIn(f"picture: {os.path.basename(photo)}", self.report())
        self.assertNotIn("large.png", self.report())
        statuses = self.browser.execute_script("return window.statuses")
        self.assertFalse([status for status in statuses
                          if status.startswith("large.png") and "made into" in status], statuses)
        self.assertEqual(self.download("download-converted", "LOGO.SYS"), self.converted(photo))
        # The worker started again converts as the first did.
        self.element("animated-none").click()
        WebDriverWait(self.browser, 60).until(
            lambda browser: self.element("download-converted").is_enabled())
        target = os.path.join(self.scratch, "still.sys")
        self.native("huespin-convert", "-b", "none", "-o", target, photo)
        with open(target, "rb") as file:
            self.assertEqual(self.download("download-converted", "LOGO.SYS"), file.read())
        self.element("animated-band").click()
        # The worker was started again from the code fetched as the page
        # loaded: nothing was asked of the network.
        self.assertEqual(page_support.asked_of_the_network(self.browser), [])

    def test_file_refused_unread_leaves_the_picture_open(self):
        photo = os.path.join(self.scratch, "kept" + os.path.splitext(PHOTO)[1])
        shutil.copyfile(PHOTO, photo)
        self.open(photo)
        self.wait_for_status("kept")
        self.wait_for_status("made into a startup picture")
        huge = os.path.join(self.scratch, "huge.bin")
        with open(huge, "wb") as file:
            file.truncate((1 << 30) + 1)
        self.open(huge)
        self.wait_for_status("huge.bin is larger than 1 GiB")
        os.remove(huge)
        self.element("dither").click()
        WebDriverWait(self.browser, 60).until(
            lambda browser: "not dithered" in self.report() and
            self.element("download-converted").is_enabled())
        target = os.path.join(self.scratch, "kept.sys")
        self.native("huespin-convert", "-n", "-o", target, photo)
        with open(target, "rb") as file:
            self.assertEqual(self.download("download-converted", "LOGO.SYS"), file.read())
        self.element("dither").click()

    def test_choices_and_defaults_are_the_converters(self):
        refused = self.native("huespin-convert", "-m", "x", PHOTO).stderr.decode()
        named = refused.split("-m takes ")[1].split(", not")[0]
        modes = named.replace(" or ", ", ").split(", ")
        self.assertEqual(self.browser.execute_script(
            "return Array.from(document.getElementById('mode').options, (o) => o.value)"), modes)
        photo = os.path.join(self.scratch, "defaults" + os.path.splitext(PHOTO)[1])
        shutil.copyfile(PHOTO, photo)
        self.open(photo)
        self.wait_for_status("made into a startup picture")
        run = self.native("huespin-convert", "-o", os.devnull, photo)
        lines = [line.replace(photo, os.path.basename(photo))
                 for line in run.stdout.decode().splitlines() if not line.startswith("logo:")]
        for line in lines:
            self.assertIn(line, self.report())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
