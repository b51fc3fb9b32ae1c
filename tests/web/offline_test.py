#!/usr/bin/python3
"""The web page installed and used offline, in headless Chromium: its
manifest and icons load and Chromium finds it installable; online, a file
of the page changed on the server is the one used; after one visit, with
the server stopped and the network off, a reload opens the page, a
startup picture opens and animates, a picture converts, and both
downloads are the native programs' bytes.

Usage: offline_test.py PAGE_DIR PROGRAMS_DIR SAMPLE PHOTO

Exits 77 (skipped) when Chromium or its driver is missing, unless
HUESPIN_TESTS_REQUIRE_ALL is set, when that is a failure.
"""
import os
import shutil
import sys
import tempfile
import unittest

import page_support
from page_support import PageCase
from selenium.webdriver.support.ui import WebDriverWait

PAGE_DIR, PROGRAMS_DIR, SAMPLE, PHOTO = sys.argv[1:5]

# The page's service worker, once it holds the page's files.
SERVICE_WORKER_READY = """
    const done = arguments[arguments.length - 1];
    navigator.serviceWorker.ready.then((registration) => done(registration.active.state));"""

ICON_SIZE = """
    const done = arguments[arguments.length - 1];
    const icon = new Image();
    icon.onload = () => done([icon.naturalWidth, icon.naturalHeight]);
    icon.onerror = () => done(null);
    icon.src = arguments[0];"""


class Offline(PageCase):
    """The page served from a copy of its own, which a test changes."""

    @classmethod
    def setUpClass(cls):
        cls.page_dir = tempfile.mkdtemp(prefix="huespin-offline-page.")
        shutil.copytree(PAGE_DIR, cls.page_dir, dirs_exist_ok=True)
        super().setUpClass()

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.page_dir, ignore_errors=True)

    def wait_for_service_worker(self):
        self.browser.set_script_timeout(60)
        self.assertEqual(self.browser.execute_async_script(SERVICE_WORKER_READY), "activated")

    def native(self, *arguments):
        run = page_support.native(PROGRAMS_DIR, *arguments, cwd=self.scratch)
        self.assertEqual(run.returncode, 0, run.stderr)
        return run

    def canvas(self):
        return self.browser.execute_script(
            "return document.getElementById('screen').toDataURL();")

    def test_installable_with_its_manifest_and_icons(self):
        manifest = self.browser.execute_cdp_cmd("Page.getAppManifest", {})
        self.assertEqual(manifest["errors"], [])
        self.assertTrue(manifest["url"].endswith("/manifest.webmanifest"), manifest["url"])
        for size in (192, 512):
            self.assertEqual(self.browser.execute_async_script(ICON_SIZE, f"icon-{size}.png"),
                             [size, size])
        self.wait_for_service_worker()
        errors = self.browser.execute_cdp_cmd("Page.getInstallabilityErrors", {})
        self.assertEqual(errors["installabilityErrors"], [])

    def test_newer_files_win_online(self):
        self.wait_for_service_worker()
        index = os.path.join(self.page_dir, "index.html")
        with open(index, encoding="utf-8") as file:
            page = file.read()
        with open(index, "w", encoding="utf-8") as file:
            file.write(page.replace("<title>huespin", "<title>huespin, built again"))
        self.browser.refresh()
        self.wait_for_status("Open a picture to begin.")
        self.assertTrue(self.browser.title.startswith("huespin, built again"), self.browser.title)

    def test_works_offline_after_one_visit(self):
        self.wait_for_service_worker()
        # No server, and no network either.
        self.server.shutdown()
        self.server.server_close()
        self.browser.execute_cdp_cmd("Network.enable", {})
        self.browser.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        self.browser.refresh()
        self.assertFalse(self.browser.execute_script("return navigator.onLine;"))
        self.wait_for_status("Open a picture to begin.")
        # A startup picture opens and moves.
        sample = os.path.join(self.scratch, "LOGO.SYS")
        shutil.copyfile(SAMPLE, sample)
        self.open(sample)
        self.wait_for_status("is a startup picture")
        self.set_start(236)
        if self.element("pause").text == "Play":
            self.element("pause").click()
        before = self.canvas()
        WebDriverWait(self.browser, 10, poll_frequency=0.05).until(
            lambda browser: self.canvas() != before)
        patched = self.download("download-patched", "LOGO.SYS")
        self.assertEqual(self.native("huespin", sample, "236").stdout.strip(), b"OK!")
        with open(sample, "rb") as file:
            self.assertEqual(patched, file.read())
        # A picture converts.
        photo = os.path.join(self.scratch, os.path.basename(PHOTO))
        shutil.copyfile(PHOTO, photo)
        self.open(photo)
        self.wait_for_status("made into a startup picture")
        WebDriverWait(self.browser, 60).until(
            lambda browser: self.element("download-converted").is_enabled())
        made = self.download("download-converted", "LOGO.SYS")
        self.native("huespin-convert", "-o", "expected.sys", os.path.basename(photo))
        with open(os.path.join(self.scratch, "expected.sys"), "rb") as file:
            self.assertEqual(made, file.read())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
