#!/usr/bin/python3
"""The scan page in headless Chromium (Debian's chromium and chromedriver
through python3-selenium): preview, drag the area and see its size change,
scan two feeder sheets with the progress bar moving, cancel the third,
download the pages as one PDF and as a searchable one and check them with
poppler's tools.  Screenshots of a
desktop and a phone-sized window go to SCREENSHOTS (default: the build's
Testing directory).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "serve"))
from serve_harness import Server  # noqa: E402

SCREENSHOTS = os.environ.get("SCREENSHOTS") or tempfile.mkdtemp(prefix="kdscan-screens-")


def browser(language, width, height, downloads):
    """A headless Chromium with a fresh profile; quit() removes the profile."""
    profile = tempfile.mkdtemp(prefix="kdscan-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
                     "--window-size=%d,%d" % (width, height), "--lang=" + language]:
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.add_experimental_option("prefs", {"intl.accept_languages": language, "download.default_directory": downloads,
                                              "download.prompt_for_download": False})
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    quit = driver.quit

    def quit_and_clean():
        quit()
        shutil.rmtree(profile, ignore_errors=True)
    driver.quit = quit_and_clean
    driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    if width < 500:   # below a desktop window's smallest width: a phone's screen
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": width, "height": height, "deviceScaleFactor": 2, "mobile": True})
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True})
    return driver


def wait_for(condition, seconds=30, what="the page"):
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def area_pixels(driver):
    text = driver.find_element(By.ID, "area-size").text
    match = re.search(r"(\d+) × (\d+) (pixels|ドット)", text)
    return int(match.group(1)), int(match.group(2))


class ScanPage(unittest.TestCase):
    def setUp(self):
        # Each reply of the virtual scanner waits, so that a page takes a second or two.
        self.server = Server("-d", "sim:unit=adf,sheets=3,fault=delay:10", "--name", "Office scanner")
        self.url = "http://127.0.0.1:%d/" % self.server.port
        self.downloads = tempfile.mkdtemp(prefix="kdscan-downloads-")
        self.drivers = []

    def tearDown(self):
        for driver in self.drivers:
            driver.quit()
        self.server.close()
        shutil.rmtree(self.downloads, ignore_errors=True)

    def open(self, language="en", width=1280, height=900):
        driver = browser(language, width, height, self.downloads)
        self.drivers.append(driver)
        driver.get(self.url)
        wait_for(lambda: driver.find_element(By.ID, "scanner-name").text == "Office scanner", what="the scanner's name")
        return driver

    def console_errors(self, driver):
        return [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]

    def test_preview_area_feeder_cancel_and_pdf(self):
        d = self.open()
        self.assertIn("KD-7310", d.find_element(By.ID, "scanner-model").text)
        self.assertIn("document feeder", d.find_element(By.ID, "scanner-model").text)
        Select(d.find_element(By.NAME, "source")).select_by_value("feeder")
        Select(d.find_element(By.NAME, "resolution")).select_by_value("100")

        d.find_element(By.ID, "preview-button").click()
        wait_for(lambda: "has-picture" in d.find_element(By.ID, "preview-frame").get_attribute("class"), what="the preview")
        image = d.find_element(By.ID, "preview-image")
        self.assertGreater(d.execute_script("return arguments[0].naturalWidth", image), 200)

        # Drag the lower right corner in, then narrow the area by one step of eight pixels from the keyboard.
        whole = area_pixels(d)
        self.assertEqual(whole, (848, 1169))
        corner = d.find_element(By.CSS_SELECTOR, '.handle[data-edge="se"]')
        ActionChains(d).click_and_hold(corner).move_by_offset(-150, -200).release().perform()
        dragged = area_pixels(d)
        self.assertLess(dragged[0], whole[0])
        self.assertLess(dragged[1], whole[1])
        self.assertEqual(dragged[0] % 8, 0)
        self.assertRegex(d.find_element(By.ID, "area-size").text, r"^[\d.]+ × [\d.]+ mm · [\d.]+ × [\d.]+ in · ")
        d.find_element(By.ID, "selection").send_keys(Keys.SHIFT, Keys.ARROW_LEFT)
        width, height = area_pixels(d)
        self.assertEqual((width, height), (dragged[0] - 8, dragged[1]))
        # Dragging the area past the glass's edge keeps it on the glass and its size.
        body = d.find_element(By.ID, "selection")
        ActionChains(d).click_and_hold(body).move_by_offset(400, 400).release().perform()
        self.assertEqual(area_pixels(d), (width, height))

        scan = d.find_element(By.ID, "scan-button")
        self.assertEqual(scan.text, "Scan every sheet")
        scan.click()
        highest = 0
        deadline = time.time() + 60
        while len(d.find_elements(By.CSS_SELECTOR, "#pages li")) < 2 and time.time() < deadline:
            highest = max(highest, int(d.find_element(By.ID, "progress").get_attribute("value") or 0))
            time.sleep(0.05)
        self.assertEqual(len(d.find_elements(By.CSS_SELECTOR, "#pages li")), 2)
        self.assertGreater(highest, 0, "the progress bar never moved")
        self.assertIn("busy", d.find_element(By.ID, "scanner-state").get_attribute("class"))
        d.find_element(By.ID, "cancel-button").click()
        wait_for(lambda: "Cancelled" in d.find_element(By.ID, "message").text, what="the cancel")
        time.sleep(0.5)
        self.assertEqual(len(d.find_elements(By.CSS_SELECTOR, "#pages li")), 2)
        self.assertEqual(self.server.scratch_files_named("kept-"), 2)
        self.assertFalse(d.find_element(By.ID, "scan-button").get_attribute("disabled"))

        d.find_element(By.ID, "download-pdf").click()
        pdf = os.path.join(self.downloads, "scan.pdf")
        wait_for(lambda: os.path.exists(pdf) and not os.path.exists(pdf + ".crdownload"), what="the download")
        info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
        self.assertRegex(info, r"Pages: +2\n")
        size = re.search(r"Page size: +([\d.]+) x ([\d.]+) pts", info)
        self.assertAlmostEqual(float(size.group(1)), width / 100 * 72, delta=0.5)
        self.assertAlmostEqual(float(size.group(2)), height / 100 * 72, delta=0.5)
        self.assertEqual(subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True).stdout.strip(), "")
        # The same pages as a searchable PDF: its text read while the page says so.
        os.remove(pdf)
        Select(d.find_element(By.ID, "pdf-text")).select_by_value("eng+jpn")
        self.assertIn("text=eng%2Bjpn", d.find_element(By.ID, "download-pdf").get_attribute("href"))
        d.find_element(By.ID, "download-pdf").click()
        wait_for(lambda: os.path.exists(pdf) and not os.path.exists(pdf + ".crdownload"), what="the searchable PDF")
        wait_for(lambda: d.find_element(By.ID, "pdf-status").text == "The searchable PDF is downloaded.", what="its status")
        self.assertRegex(subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout, r"Pages: +2\n")
        self.assertIn("lazy dog", subprocess.run(["pdftotext", "-raw", pdf, "-"], capture_output=True, text=True).stdout)
        self.assertEqual(self.console_errors(d), [])
        d.execute_script("window.scrollTo(0, 0)")
        d.save_screenshot(os.path.join(SCREENSHOTS, "desktop-en.png"))

        # The same server in Japanese on a phone-sized window: the pages are still there.
        phone = self.open("ja", 390, 844)
        wait_for(lambda: len(phone.find_elements(By.CSS_SELECTOR, "#pages li")) == 2, what="the pages")
        self.assertEqual(phone.find_element(By.ID, "scan-button").text, "スキャン")
        self.assertEqual(phone.find_element(By.ID, "scanner-state").text, "待機中")
        phone.find_element(By.ID, "preview-button").click()
        wait_for(lambda: "has-picture" in phone.find_element(By.ID, "preview-frame").get_attribute("class"), what="the preview")
        # A finger drags the lower edge up.
        before = area_pixels(phone)
        edge = phone.find_element(By.CSS_SELECTOR, '.handle[data-edge="s"]')
        finger = PointerInput(interaction.POINTER_TOUCH, "finger")
        touch = ActionBuilder(phone, mouse=finger)
        touch.pointer_action.move_to(edge).pointer_down().move_by(0, -120).pointer_up()
        touch.perform()
        after = area_pixels(phone)
        self.assertEqual(after[0], before[0])
        self.assertLess(after[1], before[1])
        phone.execute_script("window.scrollTo(0, 0)")
        phone.save_screenshot(os.path.join(SCREENSHOTS, "phone-ja.png"))
        phone.execute_script("document.getElementById('pages-panel').scrollIntoView()")
        phone.save_screenshot(os.path.join(SCREENSHOTS, "phone-ja-pages.png"))
        self.assertEqual(self.console_errors(phone), [])

    def test_a_second_client_sees_the_scanner_busy(self):
        first, second = self.open(), self.open("ja")
        Select(first.find_element(By.NAME, "source")).select_by_value("feeder")
        first.find_element(By.ID, "scan-button").click()
        wait_for(lambda: second.find_element(By.ID, "scan-button").get_attribute("disabled"), what="the busy state")
        self.assertIn("別のクライアント", second.find_element(By.ID, "scanner-state").text)
        second.save_screenshot(os.path.join(SCREENSHOTS, "desktop-ja-busy.png"))
        first.find_element(By.ID, "cancel-button").click()
        wait_for(lambda: not second.find_element(By.ID, "scan-button").get_attribute("disabled"), what="the scanner free again")


class Errors(unittest.TestCase):
    def test_an_empty_feeder_is_told_in_words(self):
        server = Server("-d", "sim:unit=adf,sheets=0")
        driver = browser("en", 1280, 900, server.root)
        try:
            driver.get("http://127.0.0.1:%d/" % server.port)
            wait_for(lambda: driver.find_element(By.ID, "scanner-name").text, what="the scanner")
            Select(driver.find_element(By.NAME, "source")).select_by_value("feeder")
            driver.find_element(By.ID, "scan-button").click()
            message = driver.find_element(By.ID, "message")
            wait_for(lambda: "feeder is not ready" in message.text, what="the message: " + message.text)
            self.assertIn("error", message.get_attribute("class"))
            self.assertEqual(driver.find_elements(By.CSS_SELECTOR, "#pages li"), [])
            self.assertFalse(driver.find_element(By.ID, "scan-button").get_attribute("disabled"))
        finally:
            driver.quit()
            server.close()


if __name__ == "__main__":
    unittest.main()
