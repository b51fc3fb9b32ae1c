#!/usr/bin/python3
"""The web page's longest main-thread task, as Chromium's PerformanceObserver
'longtask' entries tell it (tasks of 50 ms or more), while the page opens and
converts a large JPEG and a large PNG, and while it makes the preview GIF.
The pictures are drawn here with Pillow: a photograph-like JPEG of about
18 megapixels and a PNG of 96 megapixels, near the 100 the converter takes.

Each picture is opened RUNS times (3 by default), each run told.

Usage: web_longtask.py PAGE_DIR [RUNS]
"""
import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading
import time

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

# Every long task from here on, kept in the page.
OBSERVE = """
    window.longtasks = [];
    new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.longtasks.push(entry.duration);
    }).observe({type: 'longtask'});
"""


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *arguments):
        pass


def drawn(width, height):
    """A picture with a photograph's fine detail: noise over smooth ramps."""
    def ramp(kind):
        return kind("L").resize((width, height), Image.BILINEAR)
    noise = Image.effect_noise((width, height), 48)
    return Image.merge("RGB", (Image.blend(ramp(Image.linear_gradient), noise, 0.3),
                               ramp(Image.radial_gradient),
                               Image.blend(ramp(Image.linear_gradient).rotate(90, expand=False),
                                           noise, 0.2)))


def longest(browser, start, done):
    """Runs start, waits until done holds, and gives the longest task
    meanwhile and the time it took, in seconds."""
    browser.execute_script("window.longtasks.length = 0;")
    began = time.time()
    start()
    WebDriverWait(browser, 600, poll_frequency=0.05).until(lambda _: done())
    took = time.time() - began
    tasks = browser.execute_script("return window.longtasks")
    return max(tasks, default=0) / 1000, took


def main():
    page = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    work = tempfile.mkdtemp(prefix="huespin-longtask.")
    pictures = {
        "JPEG, 4896 x 3672": (os.path.join(work, "photo.jpg"), (4896, 3672), {"quality": 90}),
        "PNG, 12000 x 8000": (os.path.join(work, "large.png"), (12000, 8000),
                              {"compress_level": 1}),
    }
    for path, size, options in pictures.values():
        drawn(*size).save(path, **options)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(Quiet, directory=page))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", f"--user-data-dir={work}/profile"):
        options.add_argument(argument)
    browser = webdriver.Chrome(options=options,
                               service=Service(executable_path=shutil.which("chromedriver")))
    try:
        browser.get(f"http://127.0.0.1:{server.server_port}/index.html")
        status = browser.find_element(By.ID, "status")
        WebDriverWait(browser, 60).until(lambda _: "Open a picture" in status.text)
        browser.execute_script(OBSERVE)
        for what, (path, _, _) in pictures.items():
            name = os.path.basename(path)
            for _ in range(runs):
                browser.execute_script("document.getElementById('file').value = '';")
                task, took = longest(
                    browser, lambda path=path: browser.find_element(By.ID, "file").send_keys(path),
                    lambda name=name: status.text.startswith(f"{name}, made into"))
                print(f"{what}: opened and converted in {took:.1f} s, "
                      f"longest main-thread task {task:.3f} s")
        gif = browser.find_element(By.ID, "download-gif")
        task, took = longest(browser, gif.click, lambda: "made into" in status.text)
        print(f"The preview GIF: made in {took:.1f} s, longest main-thread task {task:.3f} s")
    finally:
        browser.quit()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
