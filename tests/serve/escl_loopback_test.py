#!/usr/bin/python3
"""kdscan serve over loopback, as an eSCL client sees it.

The client is the tests' own (serve_harness: http.client and xml.etree);
pages are opened by Pillow and pdfinfo.  Every server runs the real driver
against the built-in virtual scanner.
"""
import io
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import xml.etree.ElementTree as ET

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serve_harness import NS, Server, scan_settings, text  # noqa: E402

# From the models' information blocks: base resolution, document table and
# transparency window in base-resolution pixels, number of resolutions.
MODELS = {
    "KD-7310": dict(base=600, table=(5104, 7016), tpu=(3000, 3000), resolutions=23, units=True),
    "KD-7320": dict(base=800, table=(6800, 9360), tpu=(4000, 4000), resolutions=24, units=True),
    "KD-5210": dict(base=600, table=(5104, 7016), tpu=None, resolutions=19, units=False),
    "KD-5220": dict(base=400, table=(3424, 4640), tpu=None, resolutions=16, units=False),
}

MODES = {"BlackAndWhite1": "1", "Grayscale8": "L", "RGB24": "RGB"}
FORMATS = ["image/png", "image/jpeg", "application/pdf"]


def escl_units(pixels, base):
    return pixels * 300 // base


class Capabilities(unittest.TestCase):
    def test_each_model_with_and_without_option_units(self):
        for model, m in MODELS.items():
            for unit in ("none", "adf", "tpu"):
                with self.subTest(model=model, unit=unit):
                    server = Server("--model", model, "-d", "sim:unit=" + unit)
                    try:
                        caps = server.xml("/eSCL/ScannerCapabilities")
                    finally:
                        server.close()
                    self.assertEqual(text(caps, "pwg:MakeAndModel"), "KD " + model)
                    self.assertRegex(text(caps, "scan:UUID"), r"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                    platen = caps.find("scan:Platen/scan:PlatenInputCaps", NS)
                    self.assertEqual(int(text(platen, "scan:MaxWidth")), escl_units(m["table"][0], m["base"]))
                    self.assertEqual(int(text(platen, "scan:MaxHeight")), escl_units(m["table"][1], m["base"]))
                    for profile in platen.findall(".//scan:SettingProfile", NS):
                        resolutions = profile.findall(".//scan:DiscreteResolution/scan:XResolution", NS)
                        self.assertEqual(len(resolutions), m["resolutions"])
                        self.assertEqual(int(resolutions[-1].text), m["base"])
                    modes = [e.text for e in platen.findall(".//scan:ColorMode", NS)]
                    self.assertEqual(modes, ["BlackAndWhite1", "Grayscale8", "RGB24"])
                    formats = {e.text for e in platen.findall(".//pwg:DocumentFormat", NS)}
                    self.assertEqual(formats, set(FORMATS))
                    adf = caps.find("scan:Adf/scan:AdfSimplexInputCaps", NS)
                    film = caps.find("kd:Transparency/scan:PlatenInputCaps", NS)
                    self.assertEqual(adf is not None, m["units"] and unit == "adf")
                    self.assertEqual(film is not None, m["units"] and unit == "tpu")
                    if film is not None:
                        self.assertEqual(int(text(film, "scan:MaxWidth")), escl_units(m["tpu"][0], m["base"]))

    def test_feeder_state_from_the_scanner(self):
        cases = [("sim:unit=adf,sheets=2", "ScannerAdfLoaded"), ("sim:unit=adf,sheets=0", "ScannerAdfEmpty"),
                 ("sim:unit=adf,sheets=2,fault=unit:error", "ScannerAdfJam"), ("sim:unit=none", None)]
        for device, expected in cases:
            with self.subTest(device=device):
                server = Server("-d", device)
                try:
                    self.assertEqual(text(server.xml("/eSCL/ScannerStatus"), "scan:AdfState"), expected)
                finally:
                    server.close()

    def test_uuid_is_kept_per_device(self):
        server = Server("-d", "sim")
        first = text(server.xml("/eSCL/ScannerCapabilities"), "scan:UUID")
        server.stop()
        server.start()
        again = text(server.xml("/eSCL/ScannerCapabilities"), "scan:UUID")
        server.stop()
        server.args[server.args.index("sim")] = "sim:unit=adf"
        server.start()
        other = text(server.xml("/eSCL/ScannerCapabilities"), "scan:UUID")
        kept = os.path.exists(os.path.join(server.state, "kdscan", "serve-uuids"))
        server.close()
        self.assertEqual(first, again)
        self.assertNotEqual(first, other)
        self.assertTrue(kept)


    def test_servers_started_together_keep_every_uuid(self):
        shared = tempfile.mkdtemp(prefix="kdscan-serve-state-")
        servers, uuids = [None] * 12, [None] * 12

        def start(index):
            servers[index] = Server("-d", "sim:unit=adf,sheets=%d" % index, env={"XDG_STATE_HOME": shared})
            uuids[index] = text(servers[index].xml("/eSCL/ScannerCapabilities"), "scan:UUID")

        try:
            threads = [threading.Thread(target=start, args=(i,)) for i in range(len(servers))]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
            with open(os.path.join(shared, "kdscan", "serve-uuids")) as f:
                kept = {line.split()[0] for line in f}
            self.assertEqual(kept, set(uuids))
            self.assertEqual(len(kept), len(servers))
            self.assertEqual(sorted(os.listdir(os.path.join(shared, "kdscan"))), ["serve-uuids", "serve-uuids.lock"])
        finally:
            for server in servers:
                if server:
                    server.close()
            shutil.rmtree(shared, ignore_errors=True)


class Tls(unittest.TestCase):
    def test_https_with_the_given_certificate(self):
        import http.client
        import ssl
        import tempfile
        directory = tempfile.mkdtemp(prefix="kdscan-tls-")
        cert, key = os.path.join(directory, "cert.pem"), os.path.join(directory, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"],
                       check=True, capture_output=True)
        server = Server("-d", "sim", "--tls", cert + "," + key)
        try:
            self.assertRegex(server.log_text(), r" at https://127.0.0.1:\d+/\n")
            context = ssl.create_default_context(cafile=cert)
            connection = http.client.HTTPSConnection("127.0.0.1", server.port, context=context, timeout=30)
            connection.request("GET", "/eSCL/ScannerCapabilities")
            response = connection.getresponse()
            self.assertEqual(response.status, 200)
            caps = ET.fromstring(response.read())
            self.assertRegex(text(caps, "scan:AdminURI"), r"^https://127.0.0.1:\d+/$")
            connection.close()
            # Plain HTTP on the TLS port is not answered as if it were TLS.
            self.assertFalse(server.raw(b"GET /eSCL/ScannerStatus HTTP/1.1\r\nHost: h\r\n\r\n").startswith(b"HTTP/1.1 200"))
        finally:
            server.close()
            shutil.rmtree(directory, ignore_errors=True)

    def test_unreadable_certificate_files(self):
        # A file that cannot be read fails the command with its cause, as kdscan scan --params does;
        # a value that is not CERT,KEY is the line's fault.
        cases = {"/nonexistent/cert.pem,/nonexistent/key.pem": (1, "cannot read /nonexistent/cert.pem: No such file"),
                 "only-one-file": (2, "--tls needs CERT,KEY")}
        for files, (status, words) in cases.items():
            result = subprocess.run([os.environ["KDSCAN"], "serve", "--tls", files], capture_output=True, text=True, timeout=30)
            self.assertEqual(result.returncode, status, result.stderr)
            self.assertIn(words, result.stderr)


class Pages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server("-d", "sim:unit=adf,sheets=3")

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def scan(self, settings):
        status, job, body = self.server.post_job(settings)
        self.assertEqual(status, 201, body)
        status, headers, page = self.server.request("GET", job + "/NextDocument")
        return job, status, headers, page

    def offered_pairs(self):
        """Every (colour mode, format) that one SettingProfile of the platen lists together."""
        caps = self.server.xml("/eSCL/ScannerCapabilities")
        pairs = set()
        for profile in caps.findall("scan:Platen/scan:PlatenInputCaps/scan:SettingProfiles/scan:SettingProfile", NS):
            formats = [e.text for e in profile.findall("scan:DocumentFormats/pwg:DocumentFormat", NS)]
            for mode in profile.findall("scan:ColorModes/scan:ColorMode", NS):
                pairs |= {(mode.text, format) for format in formats}
        return pairs

    def test_a_flatbed_page_in_each_format_and_colour_mode_a_profile_offers(self):
        pairs = self.offered_pairs()
        self.assertEqual({mode for mode, _ in pairs}, set(MODES))
        self.assertEqual({format for _, format in pairs}, set(FORMATS))
        self.assertNotIn(("BlackAndWhite1", "image/jpeg"), pairs)
        # One inch by one and a half from a quarter inch in, at 150 dpi: 144 (whole bytes) x 225 pixels.
        for mode, format in sorted(pairs):
            pil_mode = MODES[mode]
            with self.subTest(format=format, mode=mode):
                job, status, headers, page = self.scan(
                    scan_settings(mode=mode, dpi=150, format=format, region=(75, 75, 300, 450)))
                self.assertEqual(status, 200, page[:200])
                self.assertEqual(headers["content-type"], format)
                self.assertEqual(len(page), int(headers["content-length"]))
                if format == "application/pdf":
                    self.check_pdf(page, 144 / 150 * 72, 225 / 150 * 72)
                else:
                    image = Image.open(io.BytesIO(page))
                    self.assertEqual(image.size, (144, 225))
                    self.assertEqual(image.mode, pil_mode)
                    self.assertEqual([round(d) for d in image.info["dpi"]], [150, 150])
                info = self.server.xml(job + "/ScanImageInfo")
                self.assertEqual(int(text(info, "scan:ActualWidth")), 144)
                self.assertEqual(int(text(info, "scan:ActualHeight")), 225)
                self.assertEqual(self.server.request("GET", job + "/NextDocument")[0], 404)
        self.assertEqual(self.server.scratch_files(), [])

    def check_pdf(self, data, width_points, height_points):
        path = os.path.join(self.server.root, "page.pdf")
        with open(path, "wb") as f:
            f.write(data)
        info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
        self.assertRegex(info, r"Pages: +1\n")
        size = [line for line in info.splitlines() if line.startswith("Page size:")][0].split()
        self.assertAlmostEqual(float(size[2]), width_points, delta=0.5)
        self.assertAlmostEqual(float(size[4]), height_points, delta=0.5)

    def test_a_three_sheet_feeder_job(self):
        status, job, body = self.server.post_job(scan_settings(source="Feeder", mode="Grayscale8", dpi=50))
        self.assertEqual(status, 201, body)
        for sheet in range(3):
            status, headers, page = self.server.request("GET", job + "/NextDocument")
            self.assertEqual(status, 200, page[:200])
            self.assertEqual(Image.open(io.BytesIO(page)).size, (5104 * 50 // 600 // 8 * 8, 7016 * 50 // 600))
        self.assertEqual(self.server.request("GET", job + "/NextDocument")[0], 404)
        status_doc = self.server.xml("/eSCL/ScannerStatus")
        self.assertEqual(text(status_doc, "pwg:State"), "Idle")
        self.assertEqual(text(status_doc, "scan:AdfState"), "ScannerAdfEmpty")
        entry = status_doc.find("scan:Jobs/scan:JobInfo", NS)
        self.assertEqual(text(entry, "pwg:JobState"), "Completed")
        self.assertEqual(text(entry, "pwg:ImagesCompleted"), "3")
        self.assertRegex(self.server.log_text(), r"page 3 of job [0-9a-f-]+: 424 x 584")

    def test_settings_the_model_cannot_do(self):
        cases = [
            (scan_settings(mode="BlackAndWhite1", format="image/jpeg"), "JPEG"),
            (scan_settings(dpi=1200), "1200"),
            (scan_settings(source="Transparency"), "transparency"),
            (scan_settings(mode="RGB48"), "RGB48"),
            (scan_settings(format="image/tiff"), "image/tiff"),
            (scan_settings(region=(2400, 0, 300, 300)), "area"),
            (scan_settings(dpi=300).replace("<scan:YResolution>300", "<scan:YResolution>150"), "300 x 150"),
        ]
        for settings, words in cases:
            with self.subTest(words=words):
                status, job, body = self.server.post_job(settings)
                self.assertEqual(status, 409, body)
                self.assertIn(words.lower(), body.decode().lower())
        self.assertEqual(text(self.server.xml("/eSCL/ScannerStatus"), "pwg:State"), "Idle")


class Jobs(unittest.TestCase):
    def test_a_second_job_waits_for_the_first(self):
        server = Server("-d", "sim")
        try:
            status, first, _ = server.post_job(scan_settings())
            self.assertEqual(status, 201)
            status, second, body = server.post_job(scan_settings())
            self.assertEqual(status, 503, body)
            self.assertEqual(text(server.xml("/eSCL/ScannerStatus"), "pwg:State"), "Processing")
            self.assertEqual(server.request("GET", first + "/NextDocument")[0], 200)
            self.assertEqual(server.post_job(scan_settings())[0], 201)
        finally:
            server.close()

    def test_an_abandoned_job_times_out(self):
        server = Server("-d", "sim", "--job-timeout", "1")
        try:
            status, job, _ = server.post_job(scan_settings())
            self.assertEqual(status, 201)
            self.assertEqual(server.post_job(scan_settings())[0], 503)
            self.wait_for(server, lambda: "no request for 1s" in server.log_text())
            # The ended job is still listed and asked about; the server lives on.
            entry = server.xml("/eSCL/ScannerStatus").find("scan:Jobs/scan:JobInfo", NS)
            self.assertEqual(text(entry, "pwg:JobState"), "Aborted")
            self.assertEqual(text(entry, "pwg:JobUuid"), job.rsplit("/", 1)[1])
            self.assertEqual(server.request("GET", job + "/NextDocument")[0], 404)
            self.assertEqual(server.request("GET", job + "/ScanImageInfo")[0], 404)
            self.assertEqual(server.request("DELETE", job)[0], 200)
            self.assertEqual(server.post_job(scan_settings())[0], 201)
            self.assertIsNone(server.process.poll())
        finally:
            server.close()

    def slow_server(self):
        # Each reply of the scanner waits, so that a 300 dpi page takes seconds.
        return Server("-d", "sim:fault=delay:15")

    def start_page(self, server):
        status, job, _ = server.post_job(scan_settings(dpi=300))
        self.assertEqual(status, 201)
        connection = server.connection()
        connection.request("GET", job + "/NextDocument")
        self.wait_for(server, server.scratch_files)   # the driver has begun the page
        return job, connection

    def wait_for(self, server, condition, seconds=20):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if condition():
                return
            time.sleep(0.02)
        self.fail("timed out; log:\n" + server.log_text())

    def test_delete_cancels_the_page_in_progress(self):
        server = self.slow_server()
        try:
            job, connection = self.start_page(server)
            started = time.time()
            self.assertEqual(server.request("DELETE", job)[0], 200)
            self.assertLess(time.time() - started, 5)
            self.assertEqual(connection.getresponse().status, 404)
            connection.close()
            self.assertEqual(server.scratch_files(), [])
            self.assertEqual(text(server.xml("/eSCL/ScannerStatus"), "scan:Jobs/scan:JobInfo/pwg:JobState"), "Canceled")
            # The scanner is usable at once.
            status, next_job, _ = server.post_job(scan_settings())
            self.assertEqual(status, 201)
            self.assertEqual(server.request("GET", next_job + "/NextDocument")[0], 200)
        finally:
            server.close()

    def test_no_sheet_is_lost_when_a_client_goes_away_mid_page(self):
        server = Server("-d", "sim:unit=adf,sheets=2,fault=delay:15")
        try:
            status, job, _ = server.post_job(scan_settings(source="Feeder", dpi=300, region=(0, 0, 900, 900)))
            self.assertEqual(status, 201)
            connection = server.connection()
            connection.request("GET", job + "/NextDocument")
            self.wait_for(server, server.scratch_files)   # the driver has begun the first sheet
            connection.close()
            self.wait_for(server, lambda: "did not reach its client" in server.log_text(), seconds=120)
            # The first sheet again, then the second, then the end: as a client retries a busy answer.
            answers = []
            while len(answers) < 3:
                status, headers, page = server.request("GET", job + "/NextDocument", timeout=120)
                if status == 503:
                    self.assertIn("retry-after", headers)
                    time.sleep(0.2)
                    continue
                answers.append(status)
                if status == 200:
                    self.assertEqual(Image.open(io.BytesIO(page)).size, (896, 900))
            self.assertEqual(answers, [200, 200, 404])
            self.assertIn("page 1 of job %s offered again" % job.rsplit("/", 1)[1], server.log_text())
            entry = server.xml("/eSCL/ScannerStatus").find("scan:Jobs/scan:JobInfo", NS)
            self.assertEqual((text(entry, "pwg:JobState"), text(entry, "pwg:ImagesCompleted")), ("Completed", "2"))
            self.assertEqual(server.scratch_files(), [])
        finally:
            server.close()

    def test_sigterm_mid_page_removes_the_scratch_files(self):
        server = self.slow_server()
        try:
            _, connection = self.start_page(server)
            self.assertEqual(server.stop(), 0)
            connection.close()
            self.assertEqual(os.listdir(server.tmp), [])
        finally:
            server.close()


class Faults(unittest.TestCase):
    def test_each_fault_as_a_client_sees_it(self):
        # device, source, NextDocument statuses, then the status: State, StateReason, AdfState, the job's second reason.
        cases = [
            ("sim:unit=adf,sheets=3,fault=jam:2", "Feeder", [200, 409], ("Idle", None, "ScannerAdfJam", "MediaJam")),
            ("sim:unit=adf,sheets=0", "Feeder", [409], ("Idle", None, "ScannerAdfEmpty", "ResourcesAreNotReady")),
            ("sim:fault=drop-in-unit:3", "Platen", [500], ("Stopped", "ErrorsDetected", None, "ErrorsDetected")),
        ]
        for device, source, statuses, expected in cases:
            with self.subTest(device=device):
                server = Server("-d", device)
                try:
                    status, job, _ = server.post_job(scan_settings(source=source, dpi=50))
                    self.assertEqual(status, 201)
                    seen = [server.request("GET", job + "/NextDocument")[0] for _ in statuses]
                    self.assertEqual(seen, statuses)
                    self.assertEqual(server.request("GET", job + "/NextDocument")[0], 404)
                    doc = server.xml("/eSCL/ScannerStatus")
                    reasons = doc.findall("scan:Jobs/scan:JobInfo/pwg:JobStateReasons/pwg:JobStateReason", NS)
                    self.assertEqual((text(doc, "pwg:State"), text(doc, "pwg:StateReasons/pwg:StateReason"),
                                      text(doc, "scan:AdfState"), reasons[-1].text), expected)
                    self.assertEqual(text(doc, "scan:Jobs/scan:JobInfo/pwg:JobState"), "Aborted")
                    if expected[0] == "Stopped":
                        self.assertIn("result 17: the scanner stopped answering", text(doc, "kd:StateMessage"))
                finally:
                    server.close()


class SlowClients(unittest.TestCase):
    """Clients that send a request a byte now and then, from addresses of the loopback network."""

    def slow(self, server, address):
        s = socket.socket()
        s.bind((address, 0))
        s.connect(("127.0.0.1", server.port))
        s.setblocking(False)
        s.send(b"GET /eSCL/ScannerStatus HTTP/1.1\r\nHost: h\r\nX-Slow: ")
        return s

    @staticmethod
    def closed_by_server(s):
        try:
            return s.recv(1) == b""
        except BlockingIOError:
            return False
        except OSError:
            return True

    def wait_until_closed(self, sockets, seconds=60):
        """Trickles a byte to each open socket until the server has closed them all; the order they closed in."""
        order, deadline = [], time.time() + seconds
        while len(order) < len(sockets) and time.time() < deadline:
            for index, s in enumerate(sockets):
                if index in order:
                    continue
                if self.closed_by_server(s):
                    order.append(index)
                    continue
                try:
                    s.send(b"x")
                except OSError:
                    pass
            time.sleep(0.25)
        return order

    def test_held_connections_do_not_keep_others_out(self):
        server = Server("-d", "sim")
        held = []
        try:
            # 64 slow connections from four other addresses, each as many as one address may hold.
            held = [self.slow(server, "127.0.0.%d" % (2 + i // 16)) for i in range(64)]
            self.assertEqual(text(server.xml("/eSCL/ScannerStatus"), "pwg:State"), "Idle")
            # However slowly they trickle, the request deadline ends each of them.
            self.assertEqual(len(self.wait_until_closed(held)), 64, server.log_text())
            self.assertIsNone(server.process.poll())
        finally:
            for s in held:
                s.close()
            server.close()

    def test_a_kept_alive_connection_may_lie_idle_past_the_deadline(self):
        # The deadline is for a request on its way, not for the wait between requests (10 s; idle ends at 30 s).
        server = Server("-d", "sim")
        try:
            import http.client
            connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=30)
            for pause in (0, 12):
                time.sleep(pause)
                connection.request("GET", "/eSCL/ScannerStatus")
                response = connection.getresponse()
                response.read()
                self.assertEqual(response.status, 200)
            connection.close()
        finally:
            server.close()

    def test_one_address_holds_only_its_share(self):
        server = Server("-d", "sim")
        held = []
        try:
            held = [self.slow(server, "127.0.0.2") for _ in range(17)]
            order = self.wait_until_closed(held)
            # The one past the share is turned away at once, the others when their deadline passes.
            self.assertEqual(order[0], 16)
            self.assertEqual(len(order), 17)
            # The address is served again.
            s = socket.create_connection(("127.0.0.1", server.port), timeout=30, source_address=("127.0.0.2", 0))
            s.sendall(b"GET /eSCL/ScannerStatus HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n")
            self.assertTrue(s.recv(100).startswith(b"HTTP/1.1 200"))
            s.close()
        finally:
            for s in held:
                s.close()
            server.close()


class HostileRequests(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server("-d", "sim")

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def test_malformed_and_hostile_xml(self):
        deep = "<a>" * 100000 + "</a>" * 100000
        cases = {
            "malformed": "<scan:ScanSettings><pwg:XResolution>",
            "not settings": "<html><body>hello</body></html>",
            "wrong number": scan_settings().replace("<scan:XResolution>100", "<scan:XResolution>lots"),
            "deeply nested": deep[:60000 // 2] + deep[-60000 // 2:],
            "many elements": "<scan:ScanSettings>" + "<x/>" * 15000 + "</scan:ScanSettings>",
            "internal entity": '<?xml version="1.0"?><!DOCTYPE s [<!ENTITY e "150">]>'
                               '<scan:ScanSettings><scan:XResolution>&e;</scan:XResolution></scan:ScanSettings>',
            "external entity": '<?xml version="1.0"?><!DOCTYPE s [<!ENTITY e SYSTEM "file:///etc/passwd">]>'
                               '<scan:ScanSettings><scan:Intent>&e;</scan:Intent></scan:ScanSettings>',
            "billion laughs": '<?xml version="1.0"?><!DOCTYPE l [<!ENTITY a "aaaaaaaaaa">'
                              + "".join('<!ENTITY %s "%s">' % (chr(98 + i), ("&%s;" % chr(97 + i)) * 10) for i in range(8))
                              + ']><l>&i;</l>',
            "not UTF-8": b"<scan:ScanSettings>\xff\xfe\x00</scan:ScanSettings>",
            "two root elements": scan_settings() + scan_settings().replace('<?xml version="1.0" encoding="UTF-8"?>', ""),
        }
        for what, body in cases.items():
            with self.subTest(what):
                data = body if isinstance(body, bytes) else body.encode()
                status, _, reply = self.server.request("POST", "/eSCL/ScanJobs", data)
                self.assertEqual(status, 400, reply)
        # Beyond the body limit: refused before it is read.
        reply = self.server.raw(b"POST /eSCL/ScanJobs HTTP/1.1\r\nHost: h\r\nContent-Length: 1000007\r\n\r\n<a>"
                                + b"x" * 100000)
        self.assertTrue(reply.startswith(b"HTTP/1.1 413"), reply[:100])
        self.assert_still_serving()

    def test_hostile_http(self):
        replies = [
            self.server.raw(b"GET /eSCL/ScannerStatus HTTP/1.1\r\n" + b"".join(b"X-%d: v\r\n" % i for i in range(200)) + b"\r\n"),
            self.server.raw(b"GET /" + b"a" * 200000 + b" HTTP/1.1\r\nHost: h\r\n\r\n"),
            self.server.raw(b"\x00\x01\x02\xff garbage\r\n\r\n"),
            self.server.raw(b"GET /eSCL/ScanJobs/../../etc/passwd/NextDocument HTTP/1.1\r\nHost: h\r\n\r\n"),
            self.server.raw(b"POST /eSCL/ScanJobs HTTP/1.1\r\nHost: h\r\nContent-Length: 100\r\n\r\nshort"),
        ]
        for reply in replies:
            self.assertTrue(reply == b"" or reply.startswith(b"HTTP/1.1 4"), reply[:100])
        # Chunked bodies that are malformed, or carry an oversized chunk extension, are the client's error.
        chunked = b"POST /eSCL/ScanJobs HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n"
        cases = {"size not hex": b"zz\r\nhello\r\n0\r\n\r\n",
                 "negative size": b"-5\r\nhello\r\n0\r\n\r\n",
                 "no line end after the data": b"5\r\nhelloXX0\r\n\r\n",
                 "50 KB extension": b"5;" + b"e" * 50000 + b"\r\nhello\r\n0\r\n\r\n"}
        for what, body in cases.items():
            with self.subTest(what):
                reply = self.server.raw(chunked + body)
                self.assertTrue(reply.startswith(b"HTTP/1.1 400"), reply[:100])
        # Many connections at once from another address, left idle.
        idle = [socket.create_connection(("127.0.0.1", self.server.port), source_address=("127.0.0.2", 0))
                for _ in range(20)]
        self.assert_still_serving()
        for s in idle:
            s.close()

    def test_unknown_paths_and_methods(self):
        cases = [("GET", "/nothing", 404), ("GET", "/eSCL/ScanJobs/x/../../../../etc/passwd", 404),
                 ("PUT", "/eSCL/ScannerCapabilities", 405), ("GET", "/eSCL/ScanJobs", 405),
                 ("DELETE", "/eSCL/ScanJobs/00000000-0000-4000-8000-000000000000", 404)]
        for method, path, expected in cases:
            with self.subTest(path=path, method=method):
                self.assertEqual(self.server.request(method, path)[0], expected)
        self.assertRegex(self.server.log_text(), r"kdscan serve: PUT /eSCL/ScannerCapabilities 405 \d+ [\d.]+ms")

    def assert_still_serving(self):
        self.assertEqual(text(self.server.xml("/eSCL/ScannerStatus"), "pwg:State"), "Idle")
        self.assertIsNone(self.server.process.poll())


if __name__ == "__main__":
    unittest.main()
