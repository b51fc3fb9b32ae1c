#!/usr/bin/python3
"""How the web page looks, in headless Chromium: on a phone every control
is at least 24 CSS px each way and nothing scrolls sideways; on a wide
screen the startup screen and its settings are in view together; the
screen's zoom and full screen; an animation asked to move less starts
paused; and the original shown before and after the result, as the
screen shows it.

Usage: layout_test.py PAGE_DIR SAMPLE PHOTO [SCREENSHOT_DIR]

With SCREENSHOT_DIR it also takes the README's screenshots there, at a
desktop's and a phone's size, playing the sample: web-page.png and
web-page-phone.png.

Exits 77 (skipped) when Chromium, its driver or Python's PIL is missing,
unless HUESPIN_TESTS_REQUIRE_ALL is set, when that is a failure.
"""
import io
import os
import sys
import time
import unittest

import page_support
from page_support import HEIGHT, WIDTH, PageCase
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

try:
    from PIL import Image
except ImportError:
    page_support.lacking("Python's PIL (python3-pil)")

PAGE_DIR, SAMPLE, PHOTO = sys.argv[1:4]
SCREENSHOT_DIR = sys.argv[4] if len(sys.argv) > 4 else None

# Every control a person can reach, visible, with its size.
CONTROLS = """
    return [...document.querySelectorAll('input, select, button, summary, textarea')]
      .filter((element) => element.getClientRects().length > 0 &&
        getComputedStyle(element).visibility !== 'hidden')
      .map((element) => {
        const box = element.getBoundingClientRect();
        return [element.id || element.name || element.tagName, box.width, box.height];
      });"""


def box(browser, id_):
    """An element's box on the screen: left, top, right, bottom."""
    return browser.execute_script("""
        const box = document.getElementById(arguments[0]).getBoundingClientRect();
        return [box.left, box.top, box.right, box.bottom];""", id_)


class Layout(PageCase):
    page_dir = PAGE_DIR

    def setUp(self):
        self.zoom("zoom-fit")

    def tearDown(self):
        self.browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def viewport(self, width, height):
        self.browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
        self.browser.execute_script("window.scrollTo(0, 0);")

    def zoom(self, id_):
        if self.element("screen-section").is_displayed():
            self.element(id_).click()

    def open_again(self, path):
        """Opens path even when it is the file the chooser holds, as the
        chooser's click, which forgets its file, lets a person do."""
        self.browser.execute_script("document.getElementById('file').value = '';")
        self.open(path)

    def open_converted(self):
        self.open_again(PHOTO)
        self.wait_for_status("made into a startup picture")
        WebDriverWait(self.browser, 60).until(
            lambda browser: self.element("download-converted").is_enabled())

    def open_startup(self, start):
        self.open_again(SAMPLE)
        self.wait_for_status("is a startup picture")
        self.set_start(start)

    def reload(self):
        self.browser.refresh()
        self.wait_for_status("Open a picture to begin.")

    def expect_phone_fits(self, state):
        for name, width, height in self.browser.execute_script(CONTROLS):
            self.assertGreaterEqual(min(width, height), 24,
                                    f"{state}: {name} is {width} x {height}")
        width, scrolled = self.browser.execute_script(
            "return [document.documentElement.clientWidth, "
            "document.documentElement.scrollWidth];")
        self.assertLessEqual(scrolled, width, f"{state}: the page scrolls sideways")

    def test_on_a_phone_every_control_is_large_enough_and_nothing_scrolls_sideways(self):
        self.viewport(390, 844)
        self.assertFalse(self.drop_hint_shown())
        self.open_startup(236)
        self.expect_phone_fits("a startup picture")
        self.open_converted()
        self.expect_phone_fits("a picture converted")
        # The band's "to" stays between its two rows, on their line.
        middles = [(top + bottom) / 2 for _, top, _, bottom in (
            box(self.browser, "band-first"), box(self.browser, "band-last"),
            self.browser.execute_script(
                "const box = document.querySelector('.band > span').getBoundingClientRect();"
                "return [box.left, box.top, box.right, box.bottom];"))]
        self.assertLess(max(middles) - min(middles), 4, middles)
        # The settings come right under the result.
        self.assertLess(box(self.browser, "screen-section")[3], box(self.browser, "convert")[1])
        self.zoom("zoom-2")
        self.element("where").find_element("tag name", "summary").click()
        self.expect_phone_fits("zoomed 2x, with where it goes told")

    def drop_hint_shown(self):
        return self.browser.execute_script(
            "return document.querySelector('.drop-hint').getClientRects().length > 0;")

    def test_on_a_wide_screen_the_screen_and_its_settings_are_in_view_together(self):
        self.viewport(1280, 900)
        # Nothing is dropped on a touch screen.
        self.assertTrue(self.drop_hint_shown())
        self.browser.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True})
        try:
            self.assertFalse(self.drop_hint_shown())
        finally:
            self.browser.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
        for opened, settings in ((self.open_converted, "convert"),
                                 (lambda: self.open_startup(236), "startup")):
            opened()
            self.browser.execute_script("window.scrollTo(0, 0);")
            screen, beside = box(self.browser, "screen"), box(self.browser, settings)
            for name, (left, top, right, bottom) in (("screen", screen), (settings, beside)):
                self.assertTrue(left >= 0 and top >= 0 and right <= 1280 and bottom <= 900,
                                f"{name} at {left}, {top} to {right}, {bottom}")
            self.assertGreater(beside[0], screen[2], "the settings are beside the screen")
            self.assertGreaterEqual(screen[2] - screen[0], 640)

    def test_zoom_and_full_screen(self):
        self.viewport(1280, 900)
        self.open_startup(236)
        for id_, width in (("zoom-1", 640), ("zoom-2", 1280)):
            self.zoom(id_)
            left, top, right, bottom = box(self.browser, "screen")
            self.assertEqual((right - left, bottom - top), (width, width * 3 / 4))
        self.assertLessEqual(box(self.browser, "screen-box")[2], 1280)
        # The zoom is a radio group: the arrow keys move along it.
        self.element("zoom-2").send_keys(Keys.ARROW_RIGHT)
        self.assertTrue(self.element("zoom-fit").is_selected())
        self.assertLess(box(self.browser, "screen")[2], 1280)
        self.element("full-screen").click()
        WebDriverWait(self.browser, 10).until(lambda browser: browser.execute_script(
            "return document.fullscreenElement?.id === 'screen-box';"))
        ActionChains(self.browser).send_keys(Keys.ESCAPE).perform()
        WebDriverWait(self.browser, 10).until(lambda browser: browser.execute_script(
            "return document.fullscreenElement === null;"))
        self.assertEqual(self.element("full-screen").text, "Full screen")

    def test_reduced_motion_starts_paused_with_play_shown(self):
        self.browser.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "prefers-reduced-motion", "value": "reduce"}]})
        try:
            self.reload()
            self.open_startup(236)
            frames = self.element("frame-shown").text
            self.assertTrue(frames.startswith("frame 1 of "), frames)
            self.assertTrue(self.element("pause").is_displayed())
            self.assertEqual(self.element("pause").text, "Play")
            time.sleep(0.5)
            self.assertEqual(self.element("frame-shown").text, frames)
            self.element("pause").click()
            WebDriverWait(self.browser, 10).until(
                lambda browser: self.element("frame-shown").text != frames)
            self.assertEqual(self.element("pause").text, "Pause")
        finally:
            self.browser.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
            self.reload()

    def shown_on_screen(self):
        """The pixels of the screen's box as the browser paints them."""
        left, top, right, bottom = (round(edge) for edge in box(self.browser, "stack"))
        shot = Image.open(io.BytesIO(self.browser.get_screenshot_as_png())).convert("RGB")
        return shot.crop((left, top, right, bottom))

    def expect_alike(self, shown, expected, what):
        self.assertEqual(shown.size, expected.size, what)
        points = [(x, y) for x in range(3, shown.width, 29) for y in range(5, shown.height, 31)]
        far = [(x, y, shown.getpixel((x, y)), expected.getpixel((x, y))) for x, y in points
               if max(abs(a - b) for a, b in zip(shown.getpixel((x, y)),
                                                 expected.getpixel((x, y)))) > 2]
        self.assertEqual(far, [], what)

    def original_as_drawn(self):
        """The original canvas's own pixels, as the browser lays them over
        the 640 x 480 box: each pixel drawn whole (crisp), which of the
        neighbouring rows a point takes left to the browser."""
        width, height, data = self.browser.execute_script(
            "const canvas = document.getElementById('original');"
            "return [canvas.width, canvas.height, Array.from(canvas.getContext('2d')"
            ".getImageData(0, 0, canvas.width, canvas.height).data)];")
        return Image.frombytes("RGBA", (width, height), bytes(data)).convert("RGB")

    def expect_original_shown(self, shown, original, columns):
        """Each point of shown, in the columns given, is one of the original
        pixels it may be drawn from."""
        scale_x, scale_y = original.width / WIDTH, original.height / HEIGHT
        far = []
        for x in range(columns[0] + 3, columns[1], 29):
            for y in range(5, HEIGHT, 31):
                near = {original.getpixel((min(int(px), original.width - 1),
                                           min(int(py), original.height - 1)))
                        for px in ((x - 0.5) * scale_x, (x + 0.5) * scale_x)
                        for py in ((y - 0.5) * scale_y, (y + 0.5) * scale_y)}
                got = shown.getpixel((x - columns[0], y))
                if min(max(abs(a - b) for a, b in zip(got, each)) for each in near) > 2:
                    far.append((x, y, got, near))
        self.assertEqual(far, [], "the original as drawn")

    def test_before_and_after_shows_the_original_beside_the_result(self):
        self.viewport(1280, 900)
        self.open_startup(236)
        self.assertFalse(self.element("compare").is_displayed())
        self.open_converted()
        WebDriverWait(self.browser, 30).until(
            lambda browser: self.element("compare").is_displayed())
        self.zoom("zoom-1")
        self.paused_at_first_frame()
        # The example photograph is 4:3 and 640 x 480: it lands on the
        # screen as it is, point for point.
        original = self.original_as_drawn()
        photo = Image.open(PHOTO).convert("RGB").resize(original.size, Image.BOX)
        difference = sum(abs(a - b) for one, other in zip(original.getdata(), photo.getdata())
                         for a, b in zip(one, other)) / (3 * original.width * original.height)
        self.assertLess(difference, 3, "the original is the photograph as placed")
        self.element("split").send_keys(Keys.END)
        self.expect_original_shown(self.shown_on_screen(), original, (0, WIDTH))
        result = Image.frombytes("RGBA", (640, 480), bytes(self.browser.execute_script(
            "return Array.from(document.getElementById('screen').getContext('2d')"
            ".getImageData(0, 0, 640, 480).data);"))).convert("RGB")
        self.element("split").send_keys(Keys.HOME)
        self.expect_alike(self.shown_on_screen(), result, "all after")
        # Halfway: the original on the left, the result on the right.
        for _ in range(50):
            self.element("split").send_keys(Keys.ARROW_RIGHT)
        shown = self.shown_on_screen()
        self.expect_original_shown(shown.crop((0, 0, 310, 480)), original, (0, 310))
        self.expect_alike(shown.crop((330, 0, 640, 480)), result.crop((330, 0, 640, 480)),
                          "right")
        self.element("pause").click()

    # Named to run last, when nothing else changes the page.
    def test_zz_screenshots(self):
        if not SCREENSHOT_DIR:
            self.skipTest("no folder given for the screenshots")
        self.open_startup(236)
        for name, width, height in (("web-page.png", 1280, 900),
                                    ("web-page-phone.png", 390, 844)):
            self.viewport(width, height)
            self.browser.execute_script("document.activeElement.blur();")
            time.sleep(0.5)
            self.browser.save_screenshot(os.path.join(SCREENSHOT_DIR, name))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
