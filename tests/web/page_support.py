"""What the web page's tests in headless Chromium share: the page served
and opened, the user's actions on it, and the startup picture's format read
independently of the programs.

Importing it exits 77 (skipped) when Chromium or its driver is missing,
unless HUESPIN_TESTS_REQUIRE_ALL is set, when that is a failure.
"""
import functools
import json
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

SKIPPED = 77
WIDTH, HEIGHT = 640, 480


def lacking(what):
    """Skips, or fails where every test must run."""
    message = f"needs {what}, which this machine lacks"
    if os.environ.get("HUESPIN_TESTS_REQUIRE_ALL"):
        sys.exit(f"{message}; with HUESPIN_TESTS_REQUIRE_ALL set that is a failure")
    print(f"skipped: {message}")
    sys.exit(SKIPPED)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    lacking("Python's selenium (python3-selenium)")
for program in ("chromium", "chromedriver"):
    if shutil.which(program) is None:
        lacking(f"{program} (chromium, chromium-driver)")


# The startup picture's format, read independently of the programs.
def palette_and_pixels(picture):
    """The palette (256 RGB triples) and the 320 x 400 entries, top row
    first, of a startup picture."""
    palette = [(picture[54 + 4 * i + 2], picture[54 + 4 * i + 1], picture[54 + 4 * i])
               for i in range(256)]
    start = int.from_bytes(picture[10:14], "little")
    rows = [picture[start + 320 * row:start + 320 * (row + 1)] for row in range(400)]
    return palette, rows[::-1]


def palette_at(base, start, frame):
    """The palette after frame steps of the rotation as Windows 95 plays
    it, step after step: each entry from start to 254 takes the colour of
    the one after it, and 255 takes start's. A start colour of 0 is still."""
    palette = list(base)
    if start == 0:
        return palette
    for _ in range(frame):
        palette = palette[:start] + palette[start + 1:] + [palette[start]]
    return palette


def shown(picture, start, frame, x, y):
    """The colour at screen point x, y: each pixel 2 wide, the 400 rows
    spread over 480 by the row under each screen row's middle."""
    palette, rows = palette_and_pixels(picture)
    row = (2 * y + 1) * 400 // (2 * HEIGHT)
    return palette_at(palette, start, frame)[rows[row][x // 2]]


def png_with_chunks(width, height, pixel, chunks):
    """An 8-bit RGB PNG whose pixel (x, y) is pixel(x, y), with the chunks,
    (type, data) pairs, before its pixels."""
    def chunk(kind, data):
        return (len(data).to_bytes(4, "big") + kind + data +
                zlib.crc32(kind + data).to_bytes(4, "big"))
    header = width.to_bytes(4, "big") + height.to_bytes(4, "big") + bytes([8, 2, 0, 0, 0])
    rows = b"".join(b"\0" + bytes(channel for x in range(width) for channel in pixel(x, y))
                    for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            b"".join(chunk(kind, data) for kind, data in chunks) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def native(programs, *arguments, cwd=None):
    """A run of the native program named first in the folder programs."""
    return subprocess.run([os.path.join(programs, arguments[0]), *arguments[1:]],
                          capture_output=True, check=False, cwd=cwd)


class Requests(http.server.SimpleHTTPRequestHandler):
    """Serves the page and notes every request: the page's, and apart,
    those of its service worker as it keeps the page's files."""
    seen = []
    kept = []

    def log_message(self, *arguments):
        by_service_worker = self.headers.get("Referer", "").endswith("/service-worker.js")
        (Requests.kept if by_service_worker else Requests.seen).append(self.path)


class PageCase(unittest.TestCase):
    """The page served from page_dir, open in headless Chromium, and what a
    user does with it."""
    page_dir = None

    @classmethod
    def setUpClass(cls):
        cls.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Requests, directory=cls.page_dir))
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.scratch = tempfile.mkdtemp(prefix="huespin-page.")
        cls.downloads = os.path.join(cls.scratch, "downloads")
        os.mkdir(cls.downloads)
        options = webdriver.ChromeOptions()
        options.binary_location = shutil.which("chromium")
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic",
                         "--no-first-run", "--disable-background-networking",
                         "--disable-component-update", "--disable-sync",
                         "--window-size=1000,1400", f"--user-data-dir={cls.scratch}/profile"):
            options.add_argument(argument)
        options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
        service = Service(executable_path=shutil.which("chromedriver"))
        cls.browser = webdriver.Chrome(options=options, service=service)
        cls.browser.execute_cdp_cmd("Browser.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": cls.downloads})
        cls.browser.get(f"http://127.0.0.1:{cls.server.server_port}/index.html")
        cls.wait_for_status(cls, "Open a picture to begin.")
        # What was asked of the network up to now; after this, nothing.
        cls.browser.get_log("performance")

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.shutdown()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    # The page's parts.
    def element(self, id_):
        return self.browser.find_element(By.ID, id_)

    def wait_for_status(self, words):
        WebDriverWait(self.browser, 60).until(
            lambda browser: words in browser.find_element(By.ID, "status").text)

    def wait_for_text(self, id_, text):
        WebDriverWait(self.browser, 60).until(lambda browser: self.element(id_).text == text)

    def set_start(self, colour):
        """Types a startup picture's start colour and waits for its report."""
        self.type_into("start", str(colour))
        WebDriverWait(self.browser, 60).until(
            lambda browser: f"start colour: {colour}," in self.report())

    def open(self, path, chooser="file"):
        self.element(chooser).send_keys(os.path.abspath(path))

    def report(self):
        return self.element("report").get_attribute("textContent")

    def type_into(self, id_, text):
        field = self.element(id_)
        field.clear()
        field.send_keys(text)

    def pixel(self, x, y):
        return tuple(self.browser.execute_script(
            "return Array.from(document.getElementById('screen').getContext('2d')"
            ".getImageData(arguments[0], arguments[1], 1, 1).data.slice(0, 3));", x, y))

    def paused_at_first_frame(self):
        """Pauses the animation, and steps on to its first frame again."""
        if self.element("pause").text == "Pause":
            self.element("pause").click()
        frames = int(self.element("frame-shown").text.split()[-1])
        while self.element("frame-shown").text != f"frame 1 of {frames}":
            self.element("step").click()
        return frames

    def download(self, button, name):
        target = os.path.join(self.downloads, name)
        if os.path.exists(target):
            os.remove(target)
        self.element(button).click()
        deadline = time.time() + 30
        while not os.path.exists(target) and time.time() < deadline:
            time.sleep(0.1)
        time.sleep(0.2)
        with open(target, "rb") as file:
            return file.read()

    def expect_frames(self, picture, start, points):
        """The canvas shows the rotation rule's colours at each point for
        the first frame and the two after it."""
        frames = self.paused_at_first_frame()
        for frame in range(3 if frames > 2 else 1):
            for x, y in points:
                self.assertEqual(self.pixel(x, y), shown(picture, start, frame, x, y),
                                 f"frame {frame}, point {x},{y}")
            self.element("step").click()


# What Chromium fetches itself, not the page, to know the page installable:
# its manifest and the manifest's icons, at a moment of its own choosing.
INSTALLABILITY_FILES = ("/manifest.webmanifest", "/icon-192.png", "/icon-512.png")


def asked_of_the_network(browser):
    """The addresses the page asked for since the performance log was last
    read, but for its own blob: and data: URLs and Chromium's installability
    fetches from the page's own server."""
    messages = [json.loads(entry["message"])["message"]
                for entry in browser.get_log("performance")]
    urls = [message["params"]["request"]["url"] for message in messages
            if message["method"] == "Network.requestWillBeSent"]
    origin = "/".join(browser.current_url.split("/")[:3])
    return [url for url in urls if not url.startswith(("blob:", "data:")) and
            url not in [origin + path for path in INSTALLABILITY_FILES]]
