#!/usr/bin/python3
"""The scan page in headless Chromium (Debian's chromium and chromedriver
through python3-selenium), at a laptop's 1366 x 768 and a phone's 390 x 844:
what is in view on opening, drawing the area by mouse, touch and keys, a
server stopped and started again under the open page, what the browser
remembers, the kept pages (turn, crop, reorder by dragging, delete with
undo, downloads), names and focus, and a feeder job with its progress and
cancel.  Every wait is for a condition.  Screenshots go to SCREENSHOTS
(default: the build's Testing directory).
"""
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
from urllib.parse import urlencode

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "serve"))
from serve_harness import Server  # noqa: E402

SCREENSHOTS = os.environ.get("SCREENSHOTS") or tempfile.mkdtemp(prefix="kdscan-screens-")
os.makedirs(SCREENSHOTS, exist_ok=True)
SIZES = {"laptop": (1366, 768), "phone": (390, 844)}


def browser(language, width, height, downloads):
    """A headless Chromium with a fresh profile; quit() removes the profile."""
    profile = tempfile.mkdtemp(prefix="kdscan-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--user-data-dir=" + profile, "--window-size=%d,%d" % (width, height), "--lang=" + language]:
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


def wait_for(condition, seconds=60, what="the page"):
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def area_pixels(driver):
    match = re.search(r"(\d+) × (\d+) (pixels|ドット)", driver.find_element(By.ID, "area-size").text)
    return int(match.group(1)), int(match.group(2))


def rect(driver, selector):
    return driver.execute_script("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                                 "return {left: r.left, top: r.top, right: r.right, bottom: r.bottom,"
                                 "        width: r.width, height: r.height};", selector)


def at(frame, fx, fy):
    """A point of the frame given as fractions of its width and height, in viewport pixels."""
    return int(frame["left"] + fx * frame["width"]), int(frame["top"] + fy * frame["height"])


def inside_window(driver, point):
    width, height = driver.execute_script("return [innerWidth, innerHeight]")
    return min(point[0], width - 2), min(point[1], height - 2)


def drag(driver, start, end, touch=False, steps=6):
    kind = interaction.POINTER_TOUCH if touch else interaction.POINTER_MOUSE
    builder = ActionBuilder(driver, mouse=PointerInput(kind, "finger" if touch else "mouse"))
    pointer = builder.pointer_action
    pointer.move_to_location(*start)
    pointer.pointer_down()
    for i in range(1, steps + 1):
        pointer.move_to_location(int(start[0] + (end[0] - start[0]) * i / steps),
                                 int(start[1] + (end[1] - start[1]) * i / steps))
    pointer.pointer_up()
    builder.perform()


def in_view(driver, selector):
    """Wholly inside the window, and the element itself is what a press at its centre reaches."""
    return driver.execute_script("""
        const e = document.querySelector(arguments[0]); const r = e.getBoundingClientRect();
        const inside = r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight && r.width > 0;
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        return inside && (hit === e || e.contains(hit));""", selector)


class PageTest(unittest.TestCase):
    server_args = ("-d", "sim:unit=adf,sheets=3", "--name", "Office scanner")

    def setUp(self):
        self.port = free_port()
        self.server = Server(*self.server_args, listen="127.0.0.1:%d" % self.port)
        self.url = "http://127.0.0.1:%d/" % self.port
        self.downloads = tempfile.mkdtemp(prefix="kdscan-downloads-")
        self.drivers = []

    def tearDown(self):
        for driver in self.drivers:
            self.assertEqual([e for e in driver.get_log("browser") if e["level"] == "SEVERE"
                              and "Failed to load resource" not in e["message"]], [])
            driver.quit()
        self.server.close()
        shutil.rmtree(self.downloads, ignore_errors=True)

    def open(self, size="laptop", language="en"):
        driver = browser(language, *SIZES[size], self.downloads)
        self.drivers.append(driver)
        driver.get(self.url)
        self.wait_ready(driver)
        return driver

    def wait_ready(self, driver):
        wait_for(lambda: driver.find_element(By.ID, "scanner-name").text == "Office scanner"
                 and driver.find_element(By.ID, "scan-button").is_enabled(), what="the scanner")

    def preview(self, driver):
        driver.find_element(By.ID, "preview-button").click()
        wait_for(lambda: "has-picture" in driver.find_element(By.ID, "preview-frame").get_attribute("class"),
                 what="the preview")

    def shot(self, driver, name):
        driver.execute_script("window.scrollTo(0, 0)")
        self.assertTrue(driver.save_screenshot(os.path.join(SCREENSHOTS, name)), name)

    def api(self, method, path, form=None):
        """A request as the page makes it, with its token."""
        origin = "http://127.0.0.1:%d" % self.port
        headers = {"Sec-Fetch-Site": "same-origin", "Origin": origin}
        token = json.loads(self.server.request("GET", "/kdscan/session", headers=headers)[2])["token"]
        headers["X-KDScan-Token"] = token
        body = None
        if form is not None:
            headers["Content-Type"] = "application/x-www-form-urlencoded"
            body = urlencode(form).encode()
        status, _, data = self.server.request(method, path, body, headers)
        return status, json.loads(data) if data[:1] in (b"{", b"[") else data

    def restart(self, *args):
        self.server.stop()
        if args:
            self.server.args = self.server.args[:4] + list(args)
        self.server.start()


class Layout(PageTest):
    def test_actions_and_the_whole_preview_are_in_view(self):
        for size in SIZES:
            with self.subTest(size=size):
                d = self.open(size)
                for control in ["#preview-button", "#scan-button"]:
                    self.assertTrue(in_view(d, control), control + " out of view on opening")
                self.shot(d, "open-%s.png" % size)
                self.preview(d)
                handles = ["#selection .handle[data-edge=%s]" % e for e in ["nw", "n", "ne", "e", "se", "s", "sw", "w"]]
                for part in ["#preview-frame", "#scan-button"] + handles:
                    self.assertTrue(in_view(d, part), part + " out of view or covered")
                self.assertLessEqual(d.execute_script("return document.scrollingElement.scrollWidth"),
                                     d.execute_script("return innerWidth"))


class Area(PageTest):
    def check_drawing(self, d, touch):
        self.preview(d)
        whole = area_pixels(d)
        frame = rect(d, "#preview-frame")
        # On a whole-glass area a press draws a new one where it starts.
        drag(d, at(frame, 0.3, 0.3), at(frame, 0.6, 0.55), touch)
        drawn = area_pixels(d)
        box = rect(d, "#selection")
        self.assertAlmostEqual(box["left"], at(frame, 0.3, 0.3)[0], delta=3)
        self.assertAlmostEqual(box["bottom"], at(frame, 0.6, 0.55)[1], delta=3)
        self.assertAlmostEqual(drawn[0], whole[0] * 0.3, delta=16)
        self.assertEqual(drawn[0] % 8, 0)
        # Inside the smaller area a press moves it ...
        drag(d, at(frame, 0.45, 0.4), at(frame, 0.5, 0.5), touch)
        self.assertEqual(area_pixels(d), drawn)
        self.assertAlmostEqual(rect(d, "#selection")["left"], box["left"] + 0.05 * frame["width"], delta=3)
        # ... outside it a press draws anew, and a press that does not move changes nothing.
        drag(d, at(frame, 0.1, 0.7), at(frame, 0.25, 0.9), touch)
        self.assertAlmostEqual(rect(d, "#selection")["top"], at(frame, 0.1, 0.7)[1], delta=3)
        redrawn = area_pixels(d)
        drag(d, at(frame, 0.8, 0.2), at(frame, 0.8, 0.2), touch, steps=1)
        self.assertEqual(area_pixels(d), redrawn)
        # A handle resizes; Shift+arrow narrows by the width's step.
        corner = rect(d, "#selection .handle[data-edge=se]")
        drag(d, (int(corner["left"] + corner["width"] / 2), int(corner["top"] + corner["height"] / 2)),
             at(frame, 0.4, 0.95), touch)
        resized = area_pixels(d)
        self.assertGreater(resized[0], redrawn[0])
        self.assertGreater(resized[1], redrawn[1])
        d.find_element(By.ID, "selection").send_keys(Keys.SHIFT, Keys.ARROW_LEFT)
        self.assertEqual(area_pixels(d), (resized[0] - 8, resized[1]))
        # Moving past the glass's edge keeps the area on the glass and its size.
        drag(d, at(frame, 0.2, 0.85), inside_window(d, at(frame, 1.1, 1.1)), touch)
        self.assertEqual(area_pixels(d), (resized[0] - 8, resized[1]))

    def test_drawing_moving_and_resizing_by_mouse_and_keys(self):
        d = self.open("laptop")
        self.check_drawing(d, touch=False)
        self.shot(d, "area-laptop.png")

    def test_drawing_moving_and_resizing_by_touch(self):
        d = self.open("phone")
        self.check_drawing(d, touch=True)
        self.shot(d, "area-phone.png")


class Connection(PageTest):
    # Each reply of the virtual scanner waits, so that a preview takes about two seconds and a page longer.
    server_args = ("-d", "sim:unit=adf,sheets=3,fault=delay:60", "--name", "Office scanner")
    # A server stopped in order ends its job and says so; one killed just drops the connection.
    # (Chromium may send a request again on a connection closed under it, and then finds no server.)
    stops = [(signal.SIGTERM, r"(?i)job was cancelled|lost"), (signal.SIGKILL, "lost")]

    def lost(self, d):
        return not d.find_element(By.ID, "connection").get_attribute("hidden")

    def test_a_server_stopped_and_started_again_under_an_open_page(self):
        for size in SIZES:
            with self.subTest(size=size):
                d = self.open(size)
                frame = rect(d, "#preview-frame")
                self.server.stop()
                wait_for(lambda: self.lost(d), what="the lost connection said")
                self.assertIn("Lost the connection", d.find_element(By.ID, "connection").text)
                self.assertTrue(d.find_element(By.ID, "connection").is_displayed())
                self.assertEqual(rect(d, "#preview-frame"), frame, "the preview moved when the connection was lost")
                self.assertEqual(d.find_element(By.ID, "scanner-state").text, "Not connected")
                self.assertFalse(d.find_element(By.ID, "scan-button").is_enabled())
                self.shot(d, "lost-%s.png" % size)
                self.server.start()
                wait_for(lambda: not self.lost(d) and d.find_element(By.ID, "scan-button").is_enabled(),
                         what="the way back")
                self.assertEqual(d.find_element(By.ID, "scanner-state").text, "Ready")
                self.preview(d)   # with the token of the new server

    def test_a_preview_cut_off_gives_the_page_back(self):
        d = self.open()
        message = d.find_element(By.ID, "message")
        for stop, words in self.stops:
            with self.subTest(stop=stop):
                d.find_element(By.ID, "preview-button").click()
                wait_for(lambda: "Taking the preview" in message.text, what="the preview started")
                self.server.stop(stop)
                wait_for(lambda: re.search(words, message.text), what="the cut: " + message.text)
                self.assertIn("error", message.get_attribute("class"))
                self.server.start()
                wait_for(lambda: d.find_element(By.ID, "preview-button").is_enabled(), what="the preview button back")
        self.preview(d)

    def test_a_feeder_job_cut_off_says_what_was_kept(self):
        d = self.open()
        message = d.find_element(By.ID, "message")
        Select(d.find_element(By.NAME, "source")).select_by_value("feeder")
        Select(d.find_element(By.NAME, "resolution")).select_by_value("50")
        for stop, words in self.stops:
            with self.subTest(stop=stop):
                d.find_element(By.ID, "scan-button").click()
                wait_for(lambda: len(d.find_elements(By.CSS_SELECTOR, "#pages li")) == 1, what="the first page")
                self.server.stop(stop)
                wait_for(lambda: re.search(words, message.text), what="the cut-off job: " + message.text)
                self.assertIn("1 page(s) of this job had been kept", message.text)
                self.assertIn("error", message.get_attribute("class"))
                self.server.start()
                # The new server kept nothing: the page says so and works again.
                wait_for(lambda: "restarted" in message.text, what="the restart told")
                self.assertEqual(d.find_elements(By.CSS_SELECTOR, "#pages li"), [])
                wait_for(lambda: d.find_element(By.ID, "scan-button").is_enabled(), what="the scan button back")


class Remembered(PageTest):
    def test_settings_area_and_language_come_back_per_scanner(self):
        d = self.open()
        Select(d.find_element(By.NAME, "type")).select_by_value("grey256")
        Select(d.find_element(By.NAME, "resolution")).select_by_value("150")
        frame = rect(d, "#preview-frame")
        drag(d, at(frame, 0.2, 0.2), at(frame, 0.5, 0.4))
        area = area_pixels(d)
        Select(d.find_element(By.ID, "language")).select_by_value("ja")
        wait_for(lambda: d.find_element(By.ID, "scan-button").text == "スキャン", what="Japanese")
        d.refresh()
        wait_for(lambda: d.find_element(By.ID, "scanner-name").text == "Office scanner", what="the reload")
        self.assertEqual(d.find_element(By.ID, "scan-button").text, "スキャン")
        self.assertEqual(Select(d.find_element(By.NAME, "type")).first_selected_option.get_attribute("value"), "grey256")
        self.assertEqual(Select(d.find_element(By.NAME, "resolution")).first_selected_option.get_attribute("value"), "150")
        self.assertEqual(area_pixels(d), area)
        # Another scanner at the same address starts from its own defaults.
        self.restart("--model", "KD-5220", "-d", "sim", "--name", "Office scanner")
        d.refresh()
        wait_for(lambda: "KD-5220" in d.find_element(By.ID, "scanner-model").text, what="the other scanner")
        self.assertEqual(d.find_element(By.ID, "scan-button").text, "Scan")
        self.assertEqual(Select(d.find_element(By.NAME, "type")).first_selected_option.get_attribute("value"), "full")
        self.assertEqual(area_pixels(d), (856, 1160))


class Pages(PageTest):
    def keep_pages(self, heights):
        ids = []
        for height in heights:
            status, job = self.api("POST", "/kdscan/jobs", {"type": "grey256", "resolution": 50, "width": 96,
                                                             "height": height})
            self.assertEqual(status, 201, job)
            status, answer = self.api("POST", "/kdscan/jobs/%s/next" % job["job"])
            ids.append(answer["page"]["id"])
        return ids

    def infos(self, d):
        return [e.text for e in d.find_elements(By.CSS_SELECTOR, "#pages li .info")]

    def sizes(self, d):
        return [re.search(r"(\d+ × \d+)", t).group(1) for t in self.infos(d)]

    def item(self, d, n):
        return d.find_element(By.CSS_SELECTOR, "#pages li:nth-child(%d)" % n)

    def control(self, d, n, act):
        return self.item(d, n).find_element(By.CSS_SELECTOR, '[data-act="%s"]' % act)

    def focused(self, d):
        return d.execute_script("const e = document.activeElement;"
                                "return (e.closest('li') ? e.closest('li').dataset.index + ':' : '') +"
                                "       (e.dataset.act || e.id);")

    def server_order(self):
        return [p["height"] for p in self.api("GET", "/kdscan/pages")[1]["pages"]]

    def test_turn_reorder_delete_undo_crop_and_downloads(self):
        self.keep_pages([40, 80, 120])
        d = self.open()
        wait_for(lambda: len(self.infos(d)) == 3, what="the pages")
        self.control(d, 2, "right").click()
        wait_for(lambda: self.sizes(d)[1] == "80 × 96", what="the turn")
        wait_for(lambda: d.execute_script("const i = arguments[0]; return i.complete && i.naturalWidth === 80 && i.naturalHeight === 96",
                                          self.item(d, 2).find_element(By.TAG_NAME, "img")), what="the turned picture")
        self.assertEqual(self.focused(d), "1:right")
        self.shot(d, "rotated-laptop.png")

        # The third page dragged onto the first takes its place, here and on the server.
        grip, target = rect(d, "#pages li:nth-child(3) .grip"), rect(d, "#pages li:nth-child(1) img")
        drag(d, (int(grip["left"] + 5), int(grip["top"] + 5)), (int(target["left"] + 20), int(target["top"] + 40)))
        wait_for(lambda: self.sizes(d) == ["96 × 120", "96 × 40", "80 × 96"], what="the dragged order")
        wait_for(lambda: self.server_order() == [120, 40, 96], what="the order on the server")
        self.control(d, 1, "later").click()
        wait_for(lambda: self.sizes(d) == ["96 × 40", "96 × 120", "80 × 96"], what="the moved page")
        self.assertEqual(self.focused(d), "1:later")
        self.assertFalse(self.control(d, 3, "later").is_enabled())

        # Delete, then undo: the page comes back at its place and the focus with it.
        self.control(d, 2, "remove").click()
        wait_for(lambda: len(self.infos(d)) == 2, what="the deletion")
        self.assertEqual(self.focused(d), "undo-button")
        self.assertIn("Page 2 was deleted", d.find_element(By.ID, "undo").text)
        d.find_element(By.ID, "undo-button").click()
        wait_for(lambda: self.sizes(d) == ["96 × 40", "96 × 120", "80 × 96"], what="the undo")
        self.assertEqual(self.focused(d), "1:remove")

        # Crop the second page to its lower right quarter with the area tool.
        self.control(d, 2, "crop").click()
        wait_for(lambda: d.find_element(By.ID, "preview-title").text == "Crop page 2", what="the crop tool")
        wait_for(lambda: "has-picture" in d.find_element(By.ID, "preview-frame").get_attribute("class"), what="the page")
        frame = rect(d, "#preview-frame")
        self.assertAlmostEqual(frame["width"] / frame["height"], 96 / 120, delta=0.01)
        drag(d, at(frame, 0.5, 0.5), inside_window(d, at(frame, 1.1, 1.1)))
        self.assertEqual(d.find_element(By.ID, "area-size").text, "48 × 60 pixels kept")
        d.find_element(By.ID, "crop-apply").click()
        wait_for(lambda: self.sizes(d)[1] == "48 × 60", what="the crop")
        self.assertEqual(self.focused(d), "1:crop")
        self.assertEqual(d.find_element(By.ID, "preview-title").text, "Preview")

        # Downloads are named by position and scanner; the PDF keeps the order shown.
        self.control(d, 2, "png").click()
        png = os.path.join(self.downloads, "Office scanner page 2.png")
        d.find_element(By.ID, "download-pdf").click()
        pdf = os.path.join(self.downloads, "Office scanner.pdf")
        for path in (png, pdf):
            wait_for(lambda: os.path.exists(path) and not os.path.exists(path + ".crdownload"), what=path)
        info = subprocess.run(["pdfinfo", "-f", "1", "-l", "3", pdf], capture_output=True, text=True, check=True).stdout
        sizes = re.findall(r"Page +\d size: +([\d.]+) x ([\d.]+) pts", info)
        self.assertEqual([(round(float(w) * 50 / 72), round(float(h) * 50 / 72)) for w, h in sizes],
                         [(96, 40), (48, 60), (80, 96)])

    def test_a_searchable_pdf_is_read_while_the_page_says_so(self):
        status, job = self.api("POST", "/kdscan/jobs", {"type": "grey256", "resolution": 100})
        self.assertEqual(status, 201, job)
        self.assertEqual(self.api("POST", "/kdscan/jobs/%s/next" % job["job"])[0], 200)
        d = self.open()
        wait_for(lambda: len(self.infos(d)) == 1, what="the page")
        Select(d.find_element(By.ID, "pdf-text")).select_by_value("eng+jpn")
        wait_for(lambda: "text=eng%2Bjpn" in (d.find_element(By.ID, "download-pdf").get_attribute("href") or ""),
                 what="the link with its languages")
        d.find_element(By.ID, "download-pdf").click()
        pdf = os.path.join(self.downloads, "Office scanner.pdf")
        wait_for(lambda: os.path.exists(pdf) and not os.path.exists(pdf + ".crdownload"), what="the searchable PDF")
        wait_for(lambda: d.find_element(By.ID, "pdf-status").text == "The searchable PDF is downloaded.", what="its status")
        words = subprocess.run(["pdftotext", "-raw", pdf, "-"], capture_output=True, text=True, check=True).stdout
        self.assertIn("lazy dog", words)

    def test_a_finger_turns_and_reorders_on_a_phone(self):
        self.keep_pages([40, 80])
        d = self.open("phone")
        wait_for(lambda: len(self.infos(d)) == 2, what="the pages")
        self.control(d, 1, "left").click()
        wait_for(lambda: self.sizes(d)[0] == "40 × 96", what="the turn")
        grip, target = rect(d, "#pages li:nth-child(2) .grip"), rect(d, "#pages li:nth-child(1) img")
        drag(d, (int(grip["left"] + 8), int(grip["top"] + 8)), (int(target["left"] + 40), int(target["top"] + 40)),
             touch=True)
        wait_for(lambda: self.sizes(d) == ["96 × 80", "40 × 96"], what="the dragged order")
        wait_for(lambda: self.server_order() == [80, 96], what="the order on the server")
        d.execute_script("document.getElementById('pages-panel').scrollIntoView()")
        self.assertTrue(d.save_screenshot(os.path.join(SCREENSHOTS, "rotated-phone.png")))

    def test_every_control_has_a_name(self):
        self.keep_pages([40])
        d = self.open()
        wait_for(lambda: len(self.infos(d)) == 1, what="the page")
        nodes = d.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        roles = {"button", "combobox", "spinbutton", "progressbar", "link", "group", "checkbox", "slider"}
        unnamed, names = [], []
        for node in nodes:
            role = node.get("role", {}).get("value")
            if node.get("ignored") or role not in roles:
                continue
            name = node.get("name", {}).get("value", "").strip()
            names.append(name)
            if not name:
                unnamed.append(role)
        self.assertEqual(unnamed, [])
        for name in ["Scan area", "Turn page 1 right", "Delete page 1", "Move page 1 later", "Progress", "Language"]:
            self.assertIn(name, names)


class Polish(PageTest):
    def test_disabled_looks_disabled_the_preview_tone_and_the_dark_theme(self):
        d = self.open()
        look = "const s = getComputedStyle(document.querySelector(arguments[0]));" \
               "return [s.color, s.backgroundColor, s.borderStyle];"
        self.assertFalse(d.find_element(By.NAME, "halftone").is_enabled())   # full colour has no halftone
        self.assertNotEqual(d.execute_script(look, "[name=halftone]"), d.execute_script(look, "[name=type]"))
        self.assertNotEqual(d.execute_script(look, "#cancel-button"), d.execute_script(look, "#preview-button"))
        self.preview(d)
        tone = "return getComputedStyle(document.getElementById('preview-image')).filter"
        self.assertEqual(d.execute_script(tone), "none")
        for type, words in [("grey16", "grayscale(1)"), ("mono", "contrast")]:
            Select(d.find_element(By.NAME, "type")).select_by_value(type)
            self.assertIn(words, d.execute_script(tone))
        d.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": [{"name": "prefers-color-scheme", "value": "dark"}]})
        background = d.execute_script("return getComputedStyle(document.documentElement).backgroundColor")
        self.assertLess(sum(int(v) for v in re.findall(r"\d+", background)[:3]), 3 * 60, background)
        self.shot(d, "dark-laptop.png")

    def test_an_empty_feeder_is_told_in_the_servers_words(self):
        self.restart("-d", "sim:unit=adf,sheets=0", "--name", "Office scanner")
        d = self.open()
        Select(d.find_element(By.NAME, "source")).select_by_value("feeder")
        d.find_element(By.ID, "scan-button").click()
        message = d.find_element(By.ID, "message")
        wait_for(lambda: "result 81" in message.text, what="the message")
        self.assertIn("feeder", message.text)
        self.assertIn("error", message.get_attribute("class"))
        self.assertEqual(d.find_elements(By.CSS_SELECTOR, "#pages li"), [])
        self.assertEqual(d.execute_script("return document.activeElement.id"), "scan-button")


class FeederJob(PageTest):
    server_args = ("-d", "sim:unit=adf,sheets=3,fault=delay:10", "--name", "Office scanner")

    def test_progress_per_page_cancel_and_the_pdf(self):
        d = self.open()
        Select(d.find_element(By.NAME, "source")).select_by_value("feeder")
        Select(d.find_element(By.NAME, "resolution")).select_by_value("100")
        d.execute_script("""window.samples = [];
            new MutationObserver(() => samples.push([document.getElementById('message').textContent,
                                                     document.getElementById('progress').value]))
              .observe(document.getElementById('message'), {childList: true, characterData: true, subtree: true});""")
        self.assertEqual(d.find_element(By.ID, "scan-button").text, "Scan every sheet")
        d.find_element(By.ID, "scan-button").click()
        wait_for(lambda: d.execute_script("return document.activeElement.id") == "cancel-button", what="the focus on Cancel")
        highest = 0
        while len(d.find_elements(By.CSS_SELECTOR, "#pages li")) < 2:
            highest = max(highest, int(d.find_element(By.ID, "progress").get_attribute("value") or 0))
            self.assertLess(len(d.execute_script("return samples")), 50)
        self.assertGreater(highest, 0, "the progress bar never moved")
        self.assertEqual(d.find_element(By.ID, "progress").get_attribute("aria-label"), "Progress of page 3")
        d.find_element(By.ID, "cancel-button").click()
        wait_for(lambda: "Cancelled" in d.find_element(By.ID, "message").text, what="the cancel")
        # Each page's bar starts from nothing, not from the last page's end.
        samples = d.execute_script("return samples")
        for page in (2, 3):
            first = next(value for words, value in samples if words == "Scanning page %d…" % page)
            self.assertEqual(first, 0, samples)
        self.assertEqual(len(d.find_elements(By.CSS_SELECTOR, "#pages li")), 2)
        self.assertEqual(self.server.scratch_files_named("kept-"), 2)
        self.assertEqual(d.execute_script("return document.activeElement.id"), "scan-button")

    def test_a_second_client_sees_the_scanner_busy(self):
        first, second = self.open(), self.open(language="ja")
        Select(first.find_element(By.NAME, "source")).select_by_value("feeder")
        first.find_element(By.ID, "scan-button").click()
        wait_for(lambda: not second.find_element(By.ID, "scan-button").is_enabled(), what="the busy state")
        self.assertIn("別のクライアント", second.find_element(By.ID, "scanner-state").text)
        first.find_element(By.ID, "cancel-button").click()
        wait_for(lambda: second.find_element(By.ID, "scan-button").is_enabled(), what="the scanner free again")


if __name__ == "__main__":
    unittest.main()
