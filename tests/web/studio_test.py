#!/usr/bin/python3
"""The page as a place to make a startup picture, driven in headless
Chromium with real clicks and keys: a band edited and downloaded with one
click; the sample and the photograph built into the page; a picture
pasted; a broken layer that keeps the last picture; a refused value shown
beside its field while the screen stays at the last one accepted; and a
broken PNG told by its real reason. Every download is compared byte for
byte with what the native programs make.

Usage: studio_test.py PAGE_DIR PROGRAMS_DIR SAMPLE PHOTO

Exits 77 (skipped) when Chromium or its driver is missing, unless
HUESPIN_TESTS_REQUIRE_ALL is set, when that is a failure.
"""
import base64
import os
import shutil
import sys
import time
import unittest

import page_support
from page_support import PageCase, png_with_chunks
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.select import Select
from selenium.webdriver.support.ui import WebDriverWait

PAGE_DIR, PROGRAMS_DIR, SAMPLE, PHOTO = sys.argv[1:5]

# A digest of the canvas's pixels, to tell whether what it shows changed.
CANVAS_DIGEST = """
    const data = document.getElementById('screen').getContext('2d')
        .getImageData(0, 0, 640, 480).data;
    let digest = 2166136261;
    for (let i = 0; i < data.length; ++i) digest = Math.imul(digest ^ data[i], 16777619);
    return digest >>> 0;"""


def native(*arguments, cwd=None):
    return page_support.native(PROGRAMS_DIR, *arguments, cwd=cwd)


def gradient(x, y):
    return (x * 255 // 319, y * 255 // 239, (x * y) % 256)


class Studio(PageCase):
    page_dir = PAGE_DIR

    def setUp(self):
        # Each case starts from the page as it loads, its settings the defaults.
        self.browser.refresh()
        self.wait_for_status("Open a picture to begin.")

    def converted_natively(self, *options, picture=PHOTO):
        target = os.path.join(self.scratch, "native.sys")
        run = native("huespin-convert", *options, "-o", target, picture)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(target, "rb") as file:
            return file.read()

    def canvas(self):
        return self.browser.execute_script(CANVAS_DIGEST)

    def open_photo(self, name):
        path = os.path.join(self.scratch, name)
        shutil.copyfile(PHOTO, path)
        self.open(path)
        self.wait_for_status(f"{name}, made into a startup picture")
        return path

    def nothing_downloaded(self, button, name="LOGO.SYS"):
        target = os.path.join(self.downloads, name)
        if os.path.exists(target):
            os.remove(target)
        self.element(button).click()
        self.wait_for_status("Nothing downloaded: ")
        time.sleep(1)
        self.assertFalse(os.path.exists(target))

    def test_band_edit_then_one_click_downloads_its_bytes(self):
        self.open_photo("band.bmp")
        for rows, last in (("300-399", "399"), ("10-20", "20")):
            first = rows.split("-")[0]
            self.type_into("band-first", first)
            self.type_into("band-last", last)
            # The click blurs the field; the buttons stay in the keyboard's
            # order throughout.
            self.assertIsNone(self.element("download-converted").get_attribute("disabled"))
            made = self.download("download-converted", "LOGO.SYS")
            self.assertEqual(made, self.converted_natively("-b", rows), rows)

    def test_sample_opens_animating_and_downloads_as_patched(self):
        self.element("try-sample").click()
        self.wait_for_status("LOGO.SYS is a startup picture")
        self.assertEqual(self.element("start").get_attribute("value"), "236")
        self.assertIn("start colour: 236, as set here:", self.report())
        self.assertNotIn("command line", self.report())
        frames = int(self.element("frame-shown").text.split()[-1])
        self.assertGreater(frames, 1)
        seen = {self.canvas()}
        deadline = time.time() + 10
        while len(seen) < 3 and time.time() < deadline:
            time.sleep(0.15)
            seen.add(self.canvas())
        self.assertGreaterEqual(len(seen), 3, "the canvas does not change from frame to frame")
        copy = os.path.join(self.scratch, "patched.sys")
        shutil.copyfile(SAMPLE, copy)
        self.assertEqual(native("huespin", copy, "236").returncode, 0)
        with open(copy, "rb") as file:
            self.assertEqual(self.download("download-patched", "LOGO.SYS"), file.read())

    def test_photograph_converts_at_once_and_reset_brings_the_defaults_back(self):
        self.element("try-photograph").click()
        self.wait_for_status("example.bmp, made into a startup picture")
        self.assertEqual(self.download("download-converted", "LOGO.SYS"),
                         self.converted_natively())
        Select(self.element("mode")).select_by_value("stretch")
        self.element("dither").click()
        self.type_into("convert-start", "200")
        self.assertEqual(self.download("download-converted", "LOGO.SYS"),
                         self.converted_natively("-m", "stretch", "-n", "-c", "200"))
        self.element("reset-settings").click()
        WebDriverWait(self.browser, 60).until(
            lambda browser: self.element("convert-start").get_attribute("value") == "236" and
            "start colour 236" in self.report())
        self.assertEqual(Select(self.element("mode")).first_selected_option.get_attribute(
            "value"), "fill")
        self.assertTrue(self.element("dither").is_selected())
        self.assertEqual(self.download("download-converted", "LOGO.SYS"),
                         self.converted_natively())

    def test_pasted_picture_opens(self):
        path = os.path.join(self.scratch, "pasted.png")
        with open(path, "wb") as file:
            file.write(png_with_chunks(320, 240, gradient, []))
        self.browser.execute_cdp_cmd("Browser.grantPermissions", {
            "origin": self.browser.current_url.rsplit("/", 1)[0],
            "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        # Onto the clipboard as another program would put it there.
        with open(path, "rb") as file:
            png = base64.b64encode(file.read()).decode()
        put = self.browser.execute_async_script("""
            const done = arguments[arguments.length - 1];
            fetch('data:image/png;base64,' + arguments[0]).then((reply) => reply.blob())
              .then((png) => navigator.clipboard.write([new ClipboardItem({'image/png': png})]))
              .then(() => done('put'), (error) => done(String(error)));""",
            png)
        self.assertEqual(put, "put")
        self.element("status").click()
        ActionChains(self.browser).key_down(Keys.CONTROL).send_keys("v").key_up(
            Keys.CONTROL).perform()
        self.wait_for_status("made into a startup picture")
        self.assertIn("(PNG, 320 x 240 pixels)", self.report())

    def test_broken_layer_keeps_the_last_picture(self):
        self.open_photo("kept.bmp")
        self.paused_at_first_frame()
        before = self.canvas()
        logo = self.download("download-converted", "LOGO.SYS")
        broken = os.path.join(self.scratch, "broken-layer.png")
        with open(broken, "wb") as file:
            file.write(png_with_chunks(320, 240, gradient, [])[:-200])
        self.open(broken, chooser="layer")
        self.wait_for_status("broken-layer.png cannot be used: ")
        self.wait_for_status("The last picture made stays.")
        self.assertTrue(self.element("screen-section").is_displayed())
        self.assertEqual(self.canvas(), before)
        # The picture shown is not the settings' on screen: neither
        # download gives it for them, and each says why.
        self.nothing_downloaded("download-converted")
        self.wait_for_status("Nothing downloaded: broken-layer.png cannot be used: ")
        self.nothing_downloaded("download-gif", "LOGO.gif")
        self.wait_for_status("Nothing downloaded: broken-layer.png cannot be used: ")
        # Back to the band, whose picture is the one shown.
        self.element("animated-band").click()
        self.wait_for_status("kept.bmp, made into a startup picture: fill.")
        self.assertEqual(self.download("download-converted", "LOGO.SYS"), logo)

    def test_refused_value_leaves_the_last_accepted_shown(self):
        self.element("try-sample").click()
        self.wait_for_status("LOGO.SYS is a startup picture")
        self.type_into("start", "300")
        self.wait_for_text("start-message", "300 is not a start colour: give 0 to 255")
        self.assertEqual(self.element("start").get_attribute("aria-invalid"), "true")
        # What is shown is the last value accepted on the way, whichever
        # the page had shown when 300 came.
        self.wait_for_status("Shown: LOGO.SYS at start colour ")
        shown = self.element("status").text.split("start colour ")[1].split(",")[0]
        self.assertIn(shown, ("236", "3", "30"))
        self.assertIn(f"start colour: {shown}, as set here", self.report())
        self.assertEqual(self.element("start-slider").get_attribute("value"), shown)
        self.nothing_downloaded("download-patched")
        self.element("start").send_keys(Keys.CONTROL, "a")
        self.element("start").send_keys(Keys.DELETE)
        self.wait_for_text("start-message", "Give a start colour: 0 to 255")
        # A picture to convert: its start colour, then its band.
        self.open_photo("refused.bmp")
        self.refused_setting_keeps_the_result("convert-start", "300", "convert-start-message",
                                              "300 is not a start colour: give 1 to 255")
        # Put back, the value shown: the status says what is shown again.
        self.type_into("convert-start", "236")
        self.wait_for_status("refused.bmp, made into a startup picture: fill.")
        self.type_into("band-first", "390")
        WebDriverWait(self.browser, 60).until(
            lambda browser: "rows 390 to 399" in self.report() and
            self.element("convert-start").get_attribute("aria-invalid") is None)
        self.refused_setting_keeps_the_result(
            "band-last", "500", "band-message",
            "390 to 500 is not a band: give rows 0 to 399, the first not past the last")

    def refused_setting_keeps_the_result(self, field, text, message_id, message):
        self.paused_at_first_frame()
        before, report = self.canvas(), self.report()
        self.type_into(field, text)
        self.wait_for_text(message_id, message)
        self.assertEqual(self.element(field).get_attribute("aria-invalid"), "true")
        self.wait_for_status("Shown: refused.bmp as the last settings accepted make it.")
        self.assertEqual(self.report(), report)
        self.assertEqual(self.canvas(), before)
        self.nothing_downloaded("download-converted")

    def test_broken_png_is_told_by_its_reason(self):
        path = os.path.join(self.scratch, "photo.png")
        with open(path, "wb") as file:
            file.write(png_with_chunks(320, 240, gradient, [])[:-200])
        run = native("huespin-convert", "-o", os.devnull, path)
        reason = run.stderr.decode().splitlines()[0].removeprefix("huespin-convert: ")
        reason = reason.replace(path, "photo.png")
        self.assertIn("photo.png cannot be read as a PNG picture: ", reason)
        self.open(path)
        detail = reason.split("picture: ", 1)[1]
        self.wait_for_status(f"photo.png cannot be opened: {detail}")
        self.assertEqual(self.report().splitlines()[0], reason)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
