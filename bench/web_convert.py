#!/usr/bin/python3
"""Times the web page converting a photograph in headless Chromium: from
the file handed to the page to the startup picture made and shown, as the
mean of several runs. Prints the seconds.

Usage: web_convert.py PAGE_DIR PHOTO [RUNS]
"""
import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *arguments):
        pass


def main():
    page, photo = sys.argv[1], os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(Quiet, directory=page))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    profile = tempfile.mkdtemp(prefix="huespin-bench.")
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", f"--user-data-dir={profile}"):
        options.add_argument(argument)
    browser = webdriver.Chrome(options=options,
                               service=Service(executable_path=shutil.which("chromedriver")))
    try:
        browser.get(f"http://127.0.0.1:{server.server_port}/index.html")
        status = browser.find_element(By.ID, "status")
        WebDriverWait(browser, 60).until(lambda _: "Open a picture" in status.text)
        # The time the page spends, measured in the page: its conversion is
        # timed from the status it sets before converting to the one after.
        browser.execute_script("""
            window.times = [];
            new MutationObserver(() => {
                const text = document.getElementById('status').textContent;
                if (text.startsWith('Reading')) window.started = performance.now();
                if (text.includes('made into a startup picture'))
                    window.times.push(performance.now() - window.started);
            }).observe(document.getElementById('status'), {childList: true, subtree: true});
        """)
        for run in range(runs):
            browser.find_element(By.ID, "file").send_keys(photo)
            WebDriverWait(browser, 600).until(
                lambda _, done=run + 1: browser.execute_script("return window.times.length")
                >= done)
            browser.execute_script("document.getElementById('file').value = '';")
        times = browser.execute_script("return window.times")
    finally:
        browser.quit()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    print(f"{sum(times) / len(times) / 1000:.2f}")


if __name__ == "__main__":
    main()
