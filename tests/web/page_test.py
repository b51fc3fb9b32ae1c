#!/usr/bin/python3
"""The web page as a user meets it, in headless Chromium: a startup
picture opened through the file chooser, checked and played frame by frame
by the rotation rule, patched and downloaded; a picture converted and
downloaded; a picture's colour chunks applied as the converter applies
them; a broken file told; and, after the page has loaded, no request
to the network. Every download is compared byte for byte with what the
native programs make of the same file.

Usage: page_test.py PAGE_DIR PROGRAMS_DIR SAMPLE PHOTO [SCREENSHOT]

Exits 77 (skipped) when Chromium or its driver is missing, unless
HUESPIN_TESTS_REQUIRE_ALL is set, when that is a failure.
"""
import os
import shutil
import sys
import time
import unittest
import zlib

import page_support
from page_support import PageCase, Requests, png_with_chunks, shown
from selenium.webdriver.support.select import Select
from selenium.webdriver.support.ui import WebDriverWait

PAGE_DIR, PROGRAMS_DIR, SAMPLE, PHOTO = sys.argv[1:5]
SCREENSHOT = sys.argv[5] if len(sys.argv) > 5 else None


def native(*arguments, cwd=None):
    """A native program's run."""
    return page_support.native(PROGRAMS_DIR, *arguments, cwd=cwd)


class Page(PageCase):
    page_dir = PAGE_DIR

    def test_startup_picture_is_checked_played_and_patched(self):
        with open(SAMPLE, "rb") as file:
            sample = file.read()
        self.open(SAMPLE)
        self.wait_for_status("is a startup picture")
        # The report is huespin-preview's, without the GIF's line, its
        # advice said as the page means it.
        folder, name = os.path.split(SAMPLE)
        preview = native("huespin-preview", "-o", os.devnull, name, cwd=folder)
        expected = [line.replace("huespin sets a start colour", "set a start colour")
                    for line in preview.stdout.decode().splitlines()
                    if not line.startswith("gif:")]
        self.assertEqual(self.report().splitlines(), expected)
        # As it comes, byte 50 holds 0: the picture is still.
        self.assertEqual(self.element("frame-shown").text, "frame 1 of 1")
        band = [(x, 345 * 480 // 400) for x in range(0, 640, 37)]
        self.expect_frames(sample, 0, band)
        # A start colour, with huespin's rules, in the page's words.
        self.type_into("start", "12a")
        self.wait_for_text("start-message", "12a is not a start colour: give 0 to 255")
        self.assertEqual(self.element("start").get_attribute("aria-invalid"), "true")
        self.type_into("start", "256")
        self.wait_for_text("start-message", "256 is not a start colour: give 0 to 255")
        self.set_start(236)
        self.assertEqual(self.element("start-message").text, "")
        self.assertIsNone(self.element("start").get_attribute("aria-invalid"))
        self.assertIn("start colour: 236, as set here: colours 236 to 255 cycle",
                      self.report())
        self.expect_frames(sample, 236, band + [(100, 100), (639, 479)])
        self.set_start(240)
        self.expect_frames(sample, 240, band)
        if SCREENSHOT:
            self.set_start(236)
            self.element("pause").click()
            self.browser.execute_script("document.activeElement.blur(); window.scrollTo(0, 0);")
            time.sleep(0.5)
            self.browser.save_screenshot(SCREENSHOT)
        # Downloaded, it is what huespin makes of it.
        self.set_start(123)
        patched = self.download("download-patched", "LOGO.SYS")
        copy = os.path.join(self.scratch, "LOGO.SYS")
        shutil.copyfile(SAMPLE, copy)
        self.assertEqual(native("huespin", copy, "123").stdout.strip(), b"OK!")
        with open(copy, "rb") as file:
            self.assertEqual(patched, file.read())

    def test_picture_is_converted_as_huespin_convert_converts_it(self):
        self.open(PHOTO)
        self.wait_for_status("made into a startup picture")
        self.type_into("convert-start", "200")
        Select(self.element("mode")).select_by_value("fit")
        self.element("dither").click()
        # Settings that cannot be converted are told in the page's words,
        # beside their field, and a download then gives nothing.
        self.type_into("band-first", "")
        self.element("band-first").send_keys("\t")
        refused = native("huespin-convert", "-b", "-399", "-o", os.devnull, PHOTO)
        self.assertEqual(refused.returncode, 2)
        self.wait_for_text("band-message", "Give the band's first and last rows: 0 to 399")
        self.assertEqual(self.element("band-first").get_attribute("aria-invalid"), "true")
        self.element("download-gif").click()
        self.wait_for_status("Nothing downloaded: Give the band's first and last rows")
        # A picture opened meanwhile shows nothing of the one before.
        os.makedirs(os.path.join(self.scratch, "other"), exist_ok=True)
        other = os.path.join(self.scratch, "other", os.path.basename(PHOTO))
        shutil.copyfile(PHOTO, other)
        self.open(other)
        self.wait_for_status("can be made into a startup picture")
        self.assertEqual(self.report(), "")
        self.assertFalse(self.element("screen-section").is_displayed())
        self.type_into("band-first", "0")
        self.type_into("band-last", "9")
        self.element("band-last").send_keys("\t")
        WebDriverWait(self.browser, 60).until(
            lambda browser: "rows 0 to 9" in self.report() and "not dithered" in self.report())
        # While a change waits to be converted, the downloads stay in the
        # keyboard's order: a click converts first.
        self.assertFalse(self.browser.execute_script("""
            const field = document.getElementById('band-last');
            field.value = '98';
            field.dispatchEvent(new Event('input'));
            return document.getElementById('download-converted').disabled;"""))
        self.type_into("band-last", "9")
        self.element("band-last").send_keys("\t")
        WebDriverWait(self.browser, 60).until(
            lambda browser: self.element("download-converted").is_enabled())
        made = self.download("download-converted", "LOGO.SYS")
        expected = os.path.join(self.scratch, "converted.sys")
        gif = os.path.join(self.scratch, "converted.gif")
        run = native("huespin-convert", "-c", "200", "-m", "fit", "-n", "-b", "0-9", "-o",
                     expected, "-g", gif, PHOTO)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(expected, "rb") as file:
            self.assertEqual(made, file.read())
        with open(gif, "rb") as file:
            self.assertEqual(self.download("download-gif", "LOGO.gif"), file.read())
        # The report is huespin-convert's.
        for line in run.stdout.decode().splitlines()[:4]:
            self.assertIn(line.replace(PHOTO, os.path.basename(PHOTO)), self.report())
        self.expect_frames(made, 200, [(x, 6) for x in range(0, 640, 41)] + [(300, 240)])
        # A layer chosen stays for the next picture opened.
        layer = os.path.join(self.scratch, "layer.png")
        again = os.path.join(self.scratch, "again" + os.path.splitext(PHOTO)[1])
        shutil.copyfile(PHOTO, layer)
        shutil.copyfile(PHOTO, again)
        self.open(layer, chooser="layer")
        WebDriverWait(self.browser, 60).until(
            lambda browser: "layer layer.png" in self.report())
        self.open(again)
        WebDriverWait(self.browser, 60).until(
            lambda browser: os.path.basename(again) in self.report())
        self.assertIn("layer layer.png", self.report())
        self.assertTrue(self.element("download-converted").is_enabled())
        # A start colour set aside for a still picture is warned of.
        self.element("animated-none").click()
        self.type_into("convert-start", "88")
        still = native("huespin-convert", "-b", "none", "-c", "88", "-o", os.devnull, PHOTO)
        warning = still.stdout.decode().splitlines()[-1]
        self.assertTrue(warning.startswith("warning: -c 88"), warning)
        # Said as the page means it.
        warning = warning.replace("-c 88", "start colour 88").replace(
            "-b none", "None as the animated part")
        WebDriverWait(self.browser, 60).until(lambda browser: warning in self.report())

    def test_broken_picture_is_told_and_the_page_keeps_working(self):
        with open(SAMPLE, "rb") as file:
            broken = file.read()[:100000]
        path = os.path.join(self.scratch, "BROKEN.SYS")
        with open(path, "wb") as file:
            file.write(broken)
        self.open(path)
        self.wait_for_status("BROKEN.SYS cannot be opened: ")
        preview = native("huespin-preview", "-o", os.devnull, "BROKEN.SYS", cwd=self.scratch)
        for line in preview.stdout.decode().splitlines():
            if line.startswith("problem:"):
                self.assertIn(line, self.report())
        self.assertIn("BROKEN.SYS cannot be read as a BMP picture", self.report())
        # A file larger than the programs read is told without being read.
        huge = os.path.join(self.scratch, "huge.bin")
        with open(huge, "wb") as file:
            file.truncate((1 << 30) + 1)
        self.open(huge)
        self.wait_for_status("huge.bin is larger than 1 GiB, more than is read of a picture")
        os.remove(huge)
        self.open(SAMPLE)
        self.wait_for_status("is a startup picture")

    def test_colour_chunks_are_applied_as_huespin_convert_applies_them(self):
        # Adobe RGB's primaries and a gamma of 1.8, and a profile cut short.
        values = (31270, 32900, 64000, 33000, 21000, 71000, 15000, 6000)
        chromaticities = b"".join(value.to_bytes(4, "big") for value in values)
        pictures = {
            "wide.png": [(b"gAMA", (55556).to_bytes(4, "big")), (b"cHRM", chromaticities)],
            "cut.png": [(b"iCCP", b"cut\0\0" + zlib.compress(bytes(200))[:-6])],
        }
        for name, chunks in pictures.items():
            path = os.path.join(self.scratch, name)
            with open(path, "wb") as file:
                file.write(png_with_chunks(
                    320, 400, lambda x, y: (x * 255 // 319, y * 255 // 399, (x + y) % 256),
                    chunks))
            run = native("huespin-convert", "-o", name + ".sys", name, cwd=self.scratch)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.open(path)
            WebDriverWait(self.browser, 60).until(
                lambda browser, name=name: f"picture: {name}" in self.report())
            lines = run.stdout.decode().splitlines()
            told = [line for line in lines if line.startswith(("colour profile:", "warning:"))]
            self.assertEqual(len(told), 1, lines)
            for line in lines:
                if not line.startswith("logo:"):
                    self.assertIn(line, self.report())
            WebDriverWait(self.browser, 60).until(
                lambda browser: self.element("download-converted").is_enabled())
            with open(os.path.join(self.scratch, name + ".sys"), "rb") as file:
                self.assertEqual(self.download("download-converted", "LOGO.SYS"), file.read())

    # Named to run last: everything above done, the page has asked the
    # network for nothing since it loaded; the files it opened and the
    # downloads it made were its own (blob: and data: URLs). Chromium may
    # fetch the manifest and its icons itself, when it pleases, to know the
    # page installable.
    def test_z_nothing_is_asked_of_the_network_after_loading(self):
        self.assertEqual(page_support.asked_of_the_network(self.browser), [])
        # The worker, started again to cancel work, asks for nothing either:
        # each of the page's files was asked for once, and once again by
        # the service worker that keeps them, from this server alone.
        asked = [path for path in Requests.seen
                 if path not in page_support.INSTALLABILITY_FILES]
        self.assertEqual(sorted(asked), sorted(set(asked)))
        self.assertIn("/huespin.wasm", Requests.seen)
        self.assertEqual(sorted(Requests.kept), sorted(set(Requests.kept)))
        for path in Requests.kept:
            self.assertTrue(os.path.isfile(os.path.join(PAGE_DIR, path.lstrip("/") or
                                                        "index.html")), path)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
