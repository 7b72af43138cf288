#!/usr/bin/python3
"""The kept pages' edits over loopback: quarter turns and crops checked pixel
for pixel against Pillow's own turn and crop of the page before, for every
image type; the order of the pages, the download names, and a removal that
can be undone.  The client is the tests' own (http.client).
"""
import io
import os
import re
import subprocess
import sys
import unittest

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "serve"))
from serve_harness import PageClient, Server  # noqa: E402


class Client(PageClient):
    """The page's requests, and the kept pages they make."""

    def scan(self, **form):
        status, created, _ = self.call("POST", "/kdscan/jobs", form)
        assert status == 201, created
        status, answer, _ = self.call("POST", "/kdscan/jobs/%s/next" % created["job"])
        assert status == 200, answer
        return answer["page"]

    def picture(self, page_id):
        status, png, _ = self.call("GET", "/kdscan/pages/%d.png" % page_id)
        assert status == 200, png
        return Image.open(io.BytesIO(png))

    def listed(self):
        return [p["id"] for p in self.call("GET", "/kdscan/pages")[1]["pages"]]


def same_pixels(a, b):
    return a.size == b.size and a.mode == b.mode and a.tobytes() == b.tobytes()


class Edits(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server("-d", "sim:unit=adf,sheets=2", "--name", "Office scanner")
        cls.client = Client(cls.server)

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def test_turns_and_crops_keep_every_pixel_of_every_type(self):
        # 200 x 121 pixels: an odd height becomes an odd width, whose rows end in padding.
        area = {"resolution": 100, "left": 24, "top": 40, "width": 200, "height": 121}
        for type in ["mono", "grey4", "grey16", "grey256", "8", "64", "256", "full"]:
            with self.subTest(type=type):
                page = self.client.scan(type=type, **area)
                before = self.client.picture(page["id"])
                status, turned, _ = self.client.call("POST", "/kdscan/pages/%d/rotate" % page["id"], {"turn": "right"})
                self.assertEqual(status, 200, turned)
                self.assertEqual((turned["page"]["width"], turned["page"]["height"]), (121, 200))
                right = self.client.picture(page["id"])
                self.assertTrue(same_pixels(right, before.transpose(Image.Transpose.ROTATE_270)), "turned right")
                self.client.call("POST", "/kdscan/pages/%d/rotate" % page["id"], {"turn": "left"})
                self.client.call("POST", "/kdscan/pages/%d/rotate" % page["id"], {"turn": "left"})
                left = self.client.picture(page["id"])
                self.assertTrue(same_pixels(left, before.transpose(Image.Transpose.ROTATE_90)), "turned left")
                # A crop at odd places: a monochrome or 16-level row is cut inside a byte.
                status, cropped, _ = self.client.call("POST", "/kdscan/pages/%d/crop" % page["id"],
                                                      {"left": 3, "top": 5, "width": 13, "height": 111})
                self.assertEqual(status, 200, cropped)
                self.assertTrue(same_pixels(self.client.picture(page["id"]),
                                            left.crop((3, 5, 16, 116))), "cropped")

    def test_a_turned_page_is_turned_in_the_pdf(self):
        page = self.client.scan(type="grey256", resolution=100, width=304, height=150)
        self.client.call("POST", "/kdscan/pages/%d/rotate" % page["id"], {"turn": "left"})
        status, pdf, headers = self.client.call("GET", "/kdscan/document.pdf?pages=%d" % page["id"])
        self.assertEqual(status, 200)
        path = os.path.join(self.server.root, "turned.pdf")
        with open(path, "wb") as f:
            f.write(pdf)
        info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
        size = re.search(r"Page size: +([\d.]+) x ([\d.]+) pts", info)
        self.assertEqual((round(float(size.group(1))), round(float(size.group(2)))), (108, 219))
        self.assertIn('filename="Office scanner.pdf"', headers["content-disposition"])

    def test_refusals(self):
        page = self.client.scan(type="grey256", resolution=50, width=80, height=40)
        base = "/kdscan/pages/%d/" % page["id"]
        cases = [("POST", base + "crop", {"left": 70, "top": 0, "width": 11, "height": 1}, 409),
                 ("POST", base + "crop", {"left": 0, "top": 0, "width": 0, "height": 1}, 409),
                 ("POST", base + "crop", {"left": -1, "top": 0, "width": 8, "height": 1}, 400),
                 ("POST", base + "crop", {"left": 0, "width": 8, "height": 1}, 400),
                 ("POST", base + "rotate", {"turn": "upside-down"}, 400),
                 ("POST", "/kdscan/pages/999999/rotate", {"turn": "right"}, 404),
                 ("POST", "/kdscan/pages/x/crop", {}, 404),
                 ("GET", base + "rotate", None, 405),
                 ("POST", "/kdscan/pages/order", {"pages": "999999"}, 409)]
        for method, path, form, expected in cases:
            with self.subTest(path=path, form=form):
                self.assertEqual(self.client.call(method, path, form)[0], expected)
        self.assertEqual(self.client.call("POST", base + "rotate", {"turn": "right"}, token=False)[0], 403)
        self.assertEqual(self.client.picture(page["id"]).size, (80, 40))   # nothing refused changed the page
        self.assertEqual(self.server.scratch_files_named("kept-%d.scan." % page["id"]), 0)

    def test_order_names_and_undoable_removal(self):
        for listed in self.client.listed():
            self.client.call("DELETE", "/kdscan/pages/%d" % listed)
        first, second, third = [self.client.scan(type="grey16", resolution=50, width=40, height=8 * n)["id"]
                                for n in (1, 2, 3)]
        status, answer, _ = self.client.call("POST", "/kdscan/pages/order", {"pages": "%d,%d,%d" % (third, first, second)})
        self.assertEqual(status, 200, answer)
        self.assertEqual(self.client.listed(), [third, first, second])
        for bad in ["%d,%d" % (third, first), "%d,%d,%d" % (third, third, first), ""]:
            self.assertEqual(self.client.call("POST", "/kdscan/pages/order", {"pages": bad})[0], 409, bad)
        self.assertEqual(self.client.listed(), [third, first, second])
        names = []
        for page in (third, second):
            status, body, headers = self.client.call("GET", "/kdscan/pages/%d.png" % page)
            self.assertEqual(status, 200, body)
            names.append(headers["content-disposition"])
        self.assertEqual(names, ['inline; filename="Office scanner page 1.png"',
                                 'inline; filename="Office scanner page 3.png"'])

        # The removed page comes back at its place; a second removal makes the first one final.
        self.assertEqual(self.client.call("POST", "/kdscan/pages/%d/remove" % first)[0], 200)
        self.assertEqual(self.client.listed(), [third, second])
        self.assertEqual(self.client.call("GET", "/kdscan/pages/%d.png" % first)[0], 404)
        self.assertEqual(self.client.call("POST", "/kdscan/pages/%d/restore" % first)[0], 200)
        self.assertEqual(self.client.listed(), [third, first, second])
        self.assertEqual(self.client.call("POST", "/kdscan/pages/%d/restore" % first)[0], 404)
        self.client.call("POST", "/kdscan/pages/%d/remove" % first)
        self.client.call("POST", "/kdscan/pages/%d/remove" % second)
        self.assertEqual(self.client.call("POST", "/kdscan/pages/%d/restore" % first)[0], 404)
        self.assertEqual(self.server.scratch_files_named("kept-"), 2)   # third, and second held for an undo
        self.assertEqual(self.client.call("POST", "/kdscan/pages/%d/restore" % second)[0], 200)
        self.assertEqual(self.client.listed(), [third, second])


class Names(unittest.TestCase):
    def test_a_name_beyond_ascii_is_given_in_utf8_as_well(self):
        server = Server("-d", "sim", "--name", "事務所/2F \"A\"")
        try:
            client = Client(server)
            page = client.scan(type="grey256", resolution=50, width=40, height=8)
            disposition = client.call("GET", "/kdscan/pages/%d.jpg" % page["id"])[2]["content-disposition"]
        finally:
            server.close()
        self.assertEqual(disposition, "inline; filename=\"____2F _A_ page 1.jpg\"; "
                                      "filename*=UTF-8''%E4%BA%8B%E5%8B%99%E6%89%80_2F%20_A_%20page%201.jpg")


if __name__ == "__main__":
    unittest.main()
