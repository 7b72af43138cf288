#!/usr/bin/python3
"""kdscan serve against the ScanSettings bodies of real driverless clients.

Each body is written for this test from what the clients are publicly
described to send: their namespaces, the elements they add of their own and
the way they name regions and formats.  Every body is scanned end to end and
the page is opened and checked.
"""
import io
import os
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serve_harness import Server  # noqa: E402

HEAD = '<?xml version="1.0" encoding="UTF-8"?>\n'
ESCL = 'xmlns:scan="http://schemas.hp.com/imaging/escl/2011/05/03" xmlns:pwg="http://www.pwg.org/schemas/2010/12/sm"'


def region(x, y, w, h, attributes=""):
    return ("<pwg:ScanRegions%s><pwg:ScanRegion>"
            "<pwg:ContentRegionUnits>escl:ThreeHundredthsOfInches</pwg:ContentRegionUnits>"
            "<pwg:Height>%d</pwg:Height><pwg:Width>%d</pwg:Width>"
            "<pwg:XOffset>%d</pwg:XOffset><pwg:YOffset>%d</pwg:YOffset>"
            "</pwg:ScanRegion></pwg:ScanRegions>" % (attributes, h, w, x, y))


# name: (body, source, expected PIL mode or "pdf", width, height, dpi)
CLIENTS = {
    # A Mac's scanning: version 2.63, an intent, one region, both format elements.
    "apple": (HEAD + '<scan:ScanSettings ' + ESCL + '>'
              '<pwg:Version>2.63</pwg:Version><scan:Intent>Photo</scan:Intent>'
              + region(0, 0, 600, 450) +
              '<scan:ColorMode>RGB24</scan:ColorMode><pwg:InputSource>Platen</pwg:InputSource>'
              '<scan:XResolution>100</scan:XResolution><scan:YResolution>100</scan:YResolution>'
              '<pwg:DocumentFormat>image/jpeg</pwg:DocumentFormat>'
              '<scan:DocumentFormatExt>image/jpeg</scan:DocumentFormatExt>'
              '<scan:ColorSpace>sRGB</scan:ColorSpace></scan:ScanSettings>',
              "Platen", "RGB", 200, 150, 100),
    # Windows' driverless scanning: an older version, MustHonor on the regions, image adjustments.
    "windows": (HEAD + '<scan:ScanSettings ' + ESCL + '>'
                '<pwg:Version>2.0</pwg:Version><scan:Intent>Document</scan:Intent>'
                + region(75, 75, 900, 300, ' pwg:MustHonor="true"') +
                '<pwg:InputSource>Platen</pwg:InputSource><scan:ColorMode>Grayscale8</scan:ColorMode>'
                '<scan:XResolution>150</scan:XResolution><scan:YResolution>150</scan:YResolution>'
                '<pwg:DocumentFormat>image/png</pwg:DocumentFormat>'
                '<scan:Brightness>0</scan:Brightness><scan:Contrast>0</scan:Contrast>'
                '<scan:CompressionFactor>25</scan:CompressionFactor></scan:ScanSettings>',
                "Platen", "L", 448, 150, 150),
    # A Mopria client on a phone: the feeder, PDF, blank-page detection, feed direction.
    "mopria": (HEAD + '<scan:ScanSettings ' + ESCL + '>'
               '<pwg:Version>2.5</pwg:Version><scan:Intent>TextAndGraphic</scan:Intent>'
               + region(0, 0, 2550, 3300) +
               '<pwg:InputSource>Feeder</pwg:InputSource><scan:ColorMode>RGB24</scan:ColorMode>'
               '<scan:XResolution>75</scan:XResolution><scan:YResolution>75</scan:YResolution>'
               '<pwg:DocumentFormat>application/pdf</pwg:DocumentFormat>'
               '<scan:DocumentFormatExt>application/pdf</scan:DocumentFormatExt>'
               '<scan:BlankPageDetection>true</scan:BlankPageDetection>'
               '<scan:FeedDirection>ShortEdgeFeed</scan:FeedDirection>'
               '<scan:Duplex>false</scan:Duplex></scan:ScanSettings>',
               "Feeder", "pdf", 632, 825, 75),
    # A Linux eSCL backend: version 2.0, regions that need not be honoured, no intent.
    "linux backend": (HEAD + '<scan:ScanSettings ' + ESCL + '>\n'
                      '  <pwg:Version>2.0</pwg:Version>\n'
                      '  ' + region(30, 30, 1200, 600, ' pwg:MustHonor="false"') + '\n'
                      '  <pwg:InputSource>Platen</pwg:InputSource>\n'
                      '  <scan:ColorMode>BlackAndWhite1</scan:ColorMode>\n'
                      '  <pwg:DocumentFormat>image/png</pwg:DocumentFormat>\n'
                      '  <scan:XResolution>200</scan:XResolution>\n'
                      '  <scan:YResolution>200</scan:YResolution>\n'
                      '</scan:ScanSettings>\n',
                      "Platen", "1", 800, 400, 200),
    # NAPS2: an intent, both format elements, a threshold and a concatenation hint.
    "naps2": (HEAD + '<scan:ScanSettings ' + ESCL + '>'
              '<pwg:Version>2.63</pwg:Version><scan:Intent>Document</scan:Intent>'
              + region(0, 0, 1275, 1650) +
              '<pwg:InputSource>Platen</pwg:InputSource><scan:ColorMode>Grayscale8</scan:ColorMode>'
              '<scan:XResolution>100</scan:XResolution><scan:YResolution>100</scan:YResolution>'
              '<pwg:DocumentFormat>image/jpeg</pwg:DocumentFormat>'
              '<scan:DocumentFormatExt>image/jpeg</scan:DocumentFormatExt>'
              '<scan:Threshold>128</scan:Threshold><scan:ConcatIfPossible>false</scan:ConcatIfPossible>'
              '</scan:ScanSettings>',
              "Platen", "L", 424, 550, 100),
    # A vendor's own client: its own namespace with nested elements, multipick detection.
    "vendor": (HEAD + '<scan:ScanSettings ' + ESCL + ' xmlns:dest="http://schemas.hp.com/imaging/destination/2011/06/06"'
               ' xmlns:vx="urn:example:vendor-extensions">'
               '<pwg:Version>2.63</pwg:Version><scan:Intent>Document</scan:Intent>'
               + region(0, 0, 1500, 1500) +
               '<scan:ContentType>Text</scan:ContentType><pwg:InputSource>Platen</pwg:InputSource>'
               '<scan:ColorMode>RGB24</scan:ColorMode>'
               '<scan:XResolution>50</scan:XResolution><scan:YResolution>50</scan:YResolution>'
               '<pwg:DocumentFormat>image/png</pwg:DocumentFormat>'
               '<scan:MultipickDetection>true</scan:MultipickDetection>'
               '<scan:BinaryRendering>Halftone</scan:BinaryRendering>'
               '<dest:ScanDestination><dest:Path>/scans/inbox</dest:Path><dest:Kind>Folder</dest:Kind>'
               '</dest:ScanDestination>'
               '<vx:Session vx:id="42"><vx:Tag>front desk</vx:Tag></vx:Session>'
               '</scan:ScanSettings>',
               "Platen", "RGB", 248, 250, 50),
}


class Clients(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server("-v", "-d", "sim:unit=adf,sheets=20")

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def test_each_clients_body_scans_end_to_end(self):
        for client, (body, source, mode, width, height, dpi) in CLIENTS.items():
            with self.subTest(client=client):
                status, job, reply = self.server.post_job(body)
                self.assertEqual(status, 201, reply)
                status, headers, page = self.server.request("GET", job + "/NextDocument")
                self.assertEqual(status, 200, page[:200])
                if mode == "pdf":
                    self.assertEqual(headers["content-type"], "application/pdf")
                    self.check_pdf(page, width / dpi * 72, height / dpi * 72)
                else:
                    image = Image.open(io.BytesIO(page))
                    image.load()
                    self.assertEqual(image.mode, mode)
                    self.assertEqual(image.size, (width, height))
                    self.assertEqual([round(d) for d in image.info["dpi"]], [dpi, dpi])
                    # The virtual scanner's page is not blank.
                    low, high = image.convert("L").getextrema()
                    self.assertLess(low, high)
                if source == "Feeder":
                    self.assertEqual(self.server.request("DELETE", job)[0], 200)
                else:
                    self.assertEqual(self.server.request("GET", job + "/NextDocument")[0], 404)
        # -v names what was passed by, and only that.
        log = self.server.log_text()
        for name in ("scan:MultipickDetection", "dest:ScanDestination", "vx:Session", "scan:ConcatIfPossible"):
            self.assertIn(name, log)
        self.assertNotIn("passed by: pwg:InputSource", log)

    def check_pdf(self, data, width_points, height_points):
        with tempfile.NamedTemporaryFile(suffix=".pdf", dir=self.server.root) as f:
            f.write(data)
            f.flush()
            info = subprocess.run(["pdfinfo", f.name], capture_output=True, text=True, check=True).stdout
            raster = subprocess.run(["pdftoppm", "-r", "10", "-png", f.name], capture_output=True, check=True).stdout
        self.assertRegex(info, r"Pages: +1\n")
        size = [line for line in info.splitlines() if line.startswith("Page size:")][0].split()
        self.assertAlmostEqual(float(size[2]), width_points, delta=0.5)
        self.assertAlmostEqual(float(size[4]), height_points, delta=0.5)
        low, high = Image.open(io.BytesIO(raster)).convert("L").getextrema()
        self.assertLess(low, high)


if __name__ == "__main__":
    unittest.main()
