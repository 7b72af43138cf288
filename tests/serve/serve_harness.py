"""Running kdscan serve for a test, and a small eSCL client of the tests' own.

The client is written from the protocol, with Python's http.client and
xml.etree only; nothing of the server's code is used.
"""
import http.client
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
import xml.etree.ElementTree as ET
from urllib.parse import urlencode

NS = {
    "scan": "http://schemas.hp.com/imaging/escl/2011/05/03",
    "pwg": "http://www.pwg.org/schemas/2010/12/sm",
    "kd": "urn:kdscan:escl",
}

SETTINGS = """<?xml version="1.0" encoding="UTF-8"?>
<scan:ScanSettings xmlns:scan="http://schemas.hp.com/imaging/escl/2011/05/03"
                   xmlns:pwg="http://www.pwg.org/schemas/2010/12/sm">
  <pwg:Version>2.63</pwg:Version>
  <scan:Intent>Document</scan:Intent>
  {region}
  <pwg:InputSource>{source}</pwg:InputSource>
  <scan:ColorMode>{mode}</scan:ColorMode>
  <scan:XResolution>{dpi}</scan:XResolution>
  <scan:YResolution>{dpi}</scan:YResolution>
  <pwg:DocumentFormat>{format}</pwg:DocumentFormat>
</scan:ScanSettings>"""

REGION = """<pwg:ScanRegions><pwg:ScanRegion>
    <pwg:ContentRegionUnits>escl:ThreeHundredthsOfInches</pwg:ContentRegionUnits>
    <pwg:XOffset>{x}</pwg:XOffset><pwg:YOffset>{y}</pwg:YOffset>
    <pwg:Width>{w}</pwg:Width><pwg:Height>{h}</pwg:Height>
  </pwg:ScanRegion></pwg:ScanRegions>"""


def scan_settings(source="Platen", mode="RGB24", dpi=100, format="image/png", region=None):
    """region: (x, y, width, height) in three-hundredths of an inch."""
    text = REGION.format(x=region[0], y=region[1], w=region[2], h=region[3]) if region else ""
    return SETTINGS.format(region=text, source=source, mode=mode, dpi=dpi, format=format)


def kdscan_path():
    path = os.environ.get("KDSCAN")
    if not path:
        raise SystemExit("KDSCAN must name the kdscan binary")
    return path


class Server:
    """kdscan serve on an ephemeral loopback port, with its own state and temporary directories."""

    def __init__(self, *args, env=None, listen="127.0.0.1:0"):
        self.root = tempfile.mkdtemp(prefix="kdscan-serve-test-")
        self.tmp = os.path.join(self.root, "tmp")
        self.state = os.path.join(self.root, "state")
        os.makedirs(self.tmp)
        environment = dict(os.environ, TMPDIR=self.tmp, XDG_STATE_HOME=self.state)
        environment.update(env or {})
        self.args = [kdscan_path(), "serve", "--listen", listen] + list(args)
        self.environment = environment
        self.log = []
        self.start()

    def start(self):
        self.process = subprocess.Popen(self.args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, env=self.environment, text=True)
        deadline = time.time() + 20
        self.port = None
        while time.time() < deadline:
            line = self.process.stderr.readline()
            if not line:
                break
            self.log.append(line)
            match = re.search(r" at https?://[^ ]*:(\d+)/$", line.strip())
            if match:
                self.port = int(match.group(1))
                break
        if self.port is None:
            self.process.kill()
            raise AssertionError("kdscan serve did not start: " + "".join(self.log))
        self.reader = threading.Thread(target=self._drain, daemon=True)
        self.reader.start()

    def _drain(self):
        for line in self.process.stderr:
            self.log.append(line)

    def log_text(self):
        time.sleep(0.05)
        return "".join(self.log)

    def scratch_files(self):
        """Every file under the server's temporary directory."""
        found = []
        for directory, _, files in os.walk(self.tmp):
            found += [os.path.join(directory, f) for f in files]
        return found

    def scratch_files_named(self, prefix):
        return len([f for f in self.scratch_files() if os.path.basename(f).startswith(prefix)])

    def stop(self, sig=signal.SIGTERM):
        if self.process.poll() is None:
            self.process.send_signal(sig)
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.reader.join(timeout=5)
        self.process.stderr.close()
        return self.process.returncode

    def close(self):
        self.stop()
        shutil.rmtree(self.root, ignore_errors=True)

    # HTTP
    def connection(self, timeout=60):
        return http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)

    def request(self, method, path, body=None, headers=None, timeout=60):
        """(status, headers dict with lower-case names, body bytes)"""
        connection = self.connection(timeout)
        try:
            connection.request(method, path, body=body, headers=headers or {})
            response = connection.getresponse()
            data = response.read()
            return response.status, {k.lower(): v for k, v in response.getheaders()}, data
        finally:
            connection.close()

    def xml(self, path):
        status, _, body = self.request("GET", path)
        assert status == 200, (path, status, body)
        return ET.fromstring(body)

    def post_job(self, settings):
        """(status, job path or None, body)"""
        status, headers, body = self.request("POST", "/eSCL/ScanJobs", settings.encode(),
                                             {"Content-Type": "text/xml"})
        location = headers.get("location")
        path = None
        if location:
            path = re.sub(r"^https?://[^/]*", "", location)
        return status, path, body

    def raw(self, data, timeout=10):
        """Sends raw bytes and returns what comes back until the server closes."""
        with socket.create_connection(("127.0.0.1", self.port), timeout=timeout) as s:
            try:
                s.sendall(data)
                s.shutdown(socket.SHUT_WR)
            except OSError:
                pass
            reply = b""
            try:
                while True:
                    chunk = s.recv(65536)
                    if not chunk:
                        break
                    reply += chunk
            except (ConnectionResetError, socket.timeout):
                pass
            return reply


class PageClient:
    """Requests as the scan page's fetch makes them: same-origin, with its token."""

    def __init__(self, server):
        self.server = server
        self.origin = "http://127.0.0.1:%d" % server.port
        self.token = self.call("GET", "/kdscan/session")[1]["token"]

    def call(self, method, path, form=None, token=True, origin=None, site="same-origin"):
        """(status, JSON or bytes, headers)."""
        headers = {"Sec-Fetch-Site": site, "Origin": origin or self.origin}
        if token and hasattr(self, "token"):
            headers["X-KDScan-Token"] = self.token
        body = None
        if form is not None:
            headers["Content-Type"] = "application/x-www-form-urlencoded"
            body = urlencode(form).encode()
        status, response_headers, data = self.server.request(method, path, body, headers)
        if response_headers.get("content-type", "").startswith("application/json"):
            return status, json.loads(data), response_headers
        return status, data, response_headers


def text(element, path):
    node = element.find(path, NS)
    return None if node is None else node.text
