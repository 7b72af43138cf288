#!/usr/bin/python3
"""The scan page's server side over loopback: its files and their security
headers, the anti-forgery rules, the page's own jobs with every setting,
the kept pages as PNG, JPEG and one PDF, and the preview.  The client is the
tests' own (http.client); pages are opened by Pillow and pdfinfo.
"""
import io
import json
import os
import re
import subprocess
import sys
import unittest

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "serve"))
from serve_harness import PageClient, Server, scan_settings  # noqa: E402


class WebApi(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server("-d", "sim:unit=adf,sheets=2")
        cls.client = PageClient(cls.server)

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def browser(self, method, path, form=None, token=True, origin=None, site="same-origin"):
        """A request as the page's fetch makes it; (status, JSON or bytes)."""
        return self.client.call(method, path, form, token, origin, site)[:2]

    def web_page(self, form):
        status, created = self.browser("POST", "/kdscan/jobs", form)
        self.assertEqual(status, 201, created)
        status, answer = self.browser("POST", "/kdscan/jobs/%s/next" % created["job"])
        self.assertEqual(status, 200, answer)
        return answer["page"]

    def test_the_page_and_its_headers(self):
        for path, type in [("/", "text/html"), ("/style.css", "text/css"), ("/app.js", "text/javascript"),
                           ("/kdscan/icon.png", "image/png")]:
            status, headers, body = self.server.request("GET", path)
            self.assertEqual(status, 200, path)
            self.assertTrue(headers["content-type"].startswith(type), path)
            self.assertIn("default-src 'none'", headers["content-security-policy"])
            self.assertIn("script-src 'self'", headers["content-security-policy"])
            self.assertEqual(headers["x-frame-options"], "DENY")
        html = self.server.request("GET", "/")[2].decode()
        self.assertNotRegex(html, r"<script>|<style|\sstyle=|\son[a-z]+=|https?://")   # nothing inline, nothing from elsewhere
        for path in ["/etc/passwd", "/../../etc/passwd", "/app.js/..", "/kdscan/../index.html", "/index.htm"]:
            self.assertEqual(self.server.request("GET", path)[0], 404, path)

    def test_only_the_page_itself_may_act(self):
        form = {"type": "grey256", "resolution": 50}
        self.assertEqual(self.browser("POST", "/kdscan/jobs", form, token=False)[0], 403)
        self.assertEqual(self.browser("POST", "/kdscan/jobs", form, origin="http://evil.example", site="cross-site")[0], 403)
        self.assertEqual(self.browser("GET", "/kdscan/session", site="cross-site", token=False)[0], 403)
        # A cross-site page cannot make the scanner scan through eSCL either ...
        headers = {"Origin": "http://evil.example", "Sec-Fetch-Site": "cross-site", "Content-Type": "text/xml"}
        self.assertEqual(self.server.request("POST", "/eSCL/ScanJobs", scan_settings().encode(), headers)[0], 403)
        # ... while an eSCL application, which sends neither header, can.
        status, job, _ = self.server.post_job(scan_settings(dpi=50))
        self.assertEqual(status, 201)
        self.assertEqual(self.server.request("GET", job + "/NextDocument", headers={"Sec-Fetch-Site": "cross-site"})[0], 403)
        self.assertEqual(self.server.request("GET", job + "/NextDocument")[0], 200)
        # Another site's name resolved to this address (DNS rebinding) is not the scanner's page.
        rebound = {"Host": "evil.example:%d" % self.server.port, "Sec-Fetch-Site": "same-origin",
                   "Origin": "http://evil.example:%d" % self.server.port}
        self.assertEqual(self.server.request("GET", "/kdscan/session", headers=rebound)[0], 403)
        self.assertEqual(self.server.request("GET", "/kdscan/pages", headers=rebound)[0], 403)
        # The page's own resources are Host-checked even when the browser says nothing of where it comes from.
        for path in ["/kdscan/pages", "/kdscan/scanner", "/kdscan/preview.png", "/kdscan/document.pdf?pages=1"]:
            self.assertEqual(self.server.request("GET", path, headers={"Host": "evil.example"})[0], 403, path)
        # No request that changes anything is a GET.
        for path in ["/kdscan/jobs", "/kdscan/preview"]:
            self.assertEqual(self.server.request("GET", path)[0], 405, path)

    def test_settings_offered_for_the_model(self):
        status, _, body = self.server.request("GET", "/kdscan/scanner")
        scanner = json.loads(body)
        settings = scanner["settings"]
        self.assertEqual(settings["model"], "KD-7310")
        self.assertEqual(settings["sources"], ["flatbed", "feeder"])
        self.assertEqual(len(settings["resolutions"]), 23)
        self.assertEqual(len(settings["halftones"]), 8)
        self.assertEqual(settings["sharpness"], [-2, 2])
        self.assertTrue(scanner["units"]["feeder"])

    def test_settings_of_the_earlier_generation(self):
        server = Server("--model", "KD-5220", "-d", "sim:unit=adf")
        try:
            settings = json.loads(server.request("GET", "/kdscan/scanner")[2])["settings"]
        finally:
            server.close()
        self.assertEqual(settings["generation"], "earlier")
        self.assertEqual(settings["sources"], ["flatbed"])
        self.assertEqual(settings["halftones"], ["a", "b", "c", "none"])
        self.assertIsNone(settings["sharpness"])
        self.assertIsNone(settings["modes"])
        self.assertEqual(settings["outputLimit"][0], 4096)
        self.assertEqual((settings["base"], settings["areas"]["flatbed"]), (400, [3424, 4640]))

    def test_pages_as_png_jpeg_and_one_pdf(self):
        grey = self.web_page({"type": "grey256", "resolution": 150, "left": 0, "top": 0, "width": 304, "height": 150})
        mono = self.web_page({"type": "mono", "resolution": 200, "zoom": 50, "halftone": "b", "width": 400, "height": 200})
        self.assertEqual((grey["width"], grey["height"], grey["xDpi"]), (304, 150, 150))
        self.assertEqual((mono["width"], mono["height"], mono["xDpi"]), (400, 200, 100))
        # Page numbers are not a sequence another page could walk.
        self.assertNotIn(abs(grey["id"] - mono["id"]), (0, 1))
        self.assertLess(max(grey["id"], mono["id"]), 2 ** 53)
        status, headers, png = self.server.request("GET", "/kdscan/pages/%d.png" % grey["id"])
        self.assertEqual(headers["cross-origin-resource-policy"], "same-origin")
        image = Image.open(io.BytesIO(png))
        self.assertEqual((image.size, image.mode), ((304, 150), "L"))
        status, jpeg = self.browser("GET", "/kdscan/pages/%d.jpg" % grey["id"])
        self.assertEqual(Image.open(io.BytesIO(jpeg)).format, "JPEG")
        status, refusal = self.browser("GET", "/kdscan/pages/%d.jpg" % mono["id"])
        self.assertEqual(status, 409)
        self.assertIn(b"JPEG cannot hold a monochrome page", refusal)
        status, pdf = self.browser("GET", "/kdscan/document.pdf?pages=%d,%d" % (mono["id"], grey["id"]))
        self.assertEqual(status, 200)
        path = os.path.join(self.server.root, "pages.pdf")
        with open(path, "wb") as f:
            f.write(pdf)
        info = subprocess.run(["pdfinfo", "-f", "1", "-l", "2", path], capture_output=True, text=True, check=True).stdout
        self.assertRegex(info, r"Pages: +2\n")
        sizes = re.findall(r"Page +\d size: +([\d.]+) x ([\d.]+) pts", info)
        self.assertEqual([(round(float(w)), round(float(h))) for w, h in sizes], [(288, 144), (146, 72)])   # mono first
        self.assertEqual(self.browser("GET", "/kdscan/document.pdf?pages=999")[0], 404)
        self.assertEqual(self.browser("GET", "/kdscan/document.pdf?pages=1;rm")[0], 400)
        self.assertEqual(self.browser("DELETE", "/kdscan/pages/%d" % mono["id"])[0], 200)
        listed = [p["id"] for p in self.browser("GET", "/kdscan/pages")[1]["pages"]]
        self.assertNotIn(mono["id"], listed)
        self.assertIn(grey["id"], listed)

    def test_a_searchable_pdf(self):
        # The chart's largest pangram, at 300 dpi.
        line = self.web_page({"type": "grey256", "resolution": 300, "left": 0, "top": 2400, "width": 2400, "height": 160})
        path = os.path.join(self.server.root, "text.pdf")

        def text_of(query):
            status, pdf = self.browser("GET", "/kdscan/document.pdf?pages=%d%s" % (line["id"], query))
            self.assertEqual(status, 200, pdf)
            with open(path, "wb") as f:
                f.write(pdf)
            return subprocess.run(["pdftotext", "-raw", path, "-"], capture_output=True, text=True, check=True).stdout

        self.assertIn("The quick brown fox jumps over the lazy dog", text_of("&text=eng%2Bjpn"))
        self.assertEqual(text_of("").strip(), "")
        for languages, status, says in [("..%2Feng", 400, b"is not a list of languages"), ("eng+jpn", 400, b"'eng jpn'")]:
            answer, body = self.browser("GET", "/kdscan/document.pdf?pages=%d&text=%s" % (line["id"], languages))
            self.assertEqual(answer, status, body)
            self.assertIn(says, body)

    def test_the_same_validation_as_every_other_way_in(self):
        cases = [({"type": "grey256", "resolution": 1200}, 409, "1200"),
                 ({"zoom": 201}, 409, "zoom"),
                 ({"width": 852}, 409, "multiple of 8"),
                 ({"type": "sepia"}, 400, "sepia"),
                 ({"resolution": "lots"}, 400, "resolution"),
                 ({"colour": "blue"}, 400, "colour")]
        for form, expected, words in cases:
            with self.subTest(form=form):
                status, answer = self.browser("POST", "/kdscan/jobs", form)
                self.assertEqual(status, expected, answer)
                self.assertIn(words, answer["error"])
        self.assertFalse(json.loads(self.server.request("GET", "/kdscan/progress")[2])["busy"])

    def test_one_job_at_a_time_and_the_feeder(self):
        status, created = self.browser("POST", "/kdscan/jobs", {"source": "feeder", "resolution": 50})
        self.assertEqual(status, 201)
        progress = json.loads(self.server.request("GET", "/kdscan/progress")[2])
        self.assertEqual((progress["busy"], progress["job"]), (True, created["job"]))
        self.assertEqual(self.server.post_job(scan_settings())[0], 503)
        self.assertEqual(self.browser("POST", "/kdscan/preview", {})[0], 503)
        answers = []
        for _ in range(4):
            status, answer = self.browser("POST", "/kdscan/jobs/%s/next" % created["job"])
            self.assertEqual(status, 200, answer)
            answers.append("page" if "page" in answer else answer["end"])
            if "end" in answer:
                break
        self.assertEqual(answers, ["page", "page", "the feeder is empty"])
        self.assertFalse(json.loads(self.server.request("GET", "/kdscan/progress")[2])["busy"])

    def test_a_page_that_cannot_be_kept_ends_the_job(self):
        # By bytes: a 50 dpi grey page of the glass is about 250 KB, four fit in 1 MB. By count: 200 pages.
        cases = [(["--keep-limit", "1"], 9, 4, "1 MB"), ([], 203, 200, "at most 200 pages")]
        for options, sheets, kept, words in cases:
            with self.subTest(kept=kept):
                server = Server(*options, "-d", "sim:unit=adf,sheets=%d" % sheets)
                try:
                    self.keep_until_refused(server, kept, words)
                finally:
                    server.close()

    def keep_until_refused(self, server, kept, words):
        client = PageClient(server)
        status, created, _ = client.call("POST", "/kdscan/jobs", {"source": "feeder", "type": "grey256", "resolution": 50})
        self.assertEqual(status, 201, created)
        job = created["job"]
        statuses = []
        while len(statuses) <= kept:
            status, answer, _ = client.call("POST", "/kdscan/jobs/%s/next" % job)
            statuses.append(status)
            if status != 200:
                self.assertIn(words, answer["error"])
                break
        self.assertEqual(statuses, [200] * kept + [507])
        status, answer, _ = client.call("POST", "/kdscan/jobs/%s/next" % job)
        self.assertEqual(status, 200)
        self.assertIn("end", answer)
        # No sheet was fed after the one that could not be kept; the rest wait in the feeder.
        self.assertEqual(len(re.findall(r"page \d+ of job %s:" % job, server.log_text())), kept + 1)
        status_doc = server.request("GET", "/eSCL/ScannerStatus")[2].decode()
        self.assertIn("<pwg:JobState>Aborted</pwg:JobState>", status_doc)
        self.assertIn("ScannerAdfLoaded", status_doc)
        self.assertEqual(len(json.loads(server.request("GET", "/kdscan/pages")[2])["pages"]), kept)

    def test_preview_of_the_whole_glass(self):
        status, answer = self.browser("POST", "/kdscan/preview", {"source": "flatbed"})
        self.assertEqual(status, 200, answer)
        self.assertEqual((answer["width"], answer["height"]), (208, 292))
        status, png = self.browser("GET", "/kdscan/preview.png")
        self.assertEqual(Image.open(io.BytesIO(png)).size, (208, 292))
        self.assertEqual(self.browser("POST", "/kdscan/preview", {"source": "transparency"})[0], 409)



class DriverFailures(unittest.TestCase):
    def test_a_failure_carries_the_persons_message_in_both_languages(self):
        server = Server("-d", "sim:unit=adf,sheets=0")
        try:
            client = PageClient(server)
            status, created, _ = client.call("POST", "/kdscan/jobs", {"source": "feeder"})
            self.assertEqual(status, 201, created)
            status, answer, _ = client.call("POST", "/kdscan/jobs/%s/next" % created["job"])
            self.assertEqual((status, answer["code"]), (409, 81), answer)
            self.assertIn("result 81", answer["error"])
            self.assertEqual(answer["message"], {
                "en": "The document feeder is not ready. Load the sheets correctly and try again.",
                "ja": "ADFの準備ができていません。正しくセットして、再度実行してください。"})
        finally:
            server.close()


if __name__ == "__main__":
    unittest.main()
