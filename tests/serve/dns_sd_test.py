#!/usr/bin/python3
"""DNS-SD: kdscan serve announced through Avahi, found by avahi-browse; the
address families a wildcard listening address serves.

The test makes its own world: a network namespace with only loopback, a
private /run, and its own D-Bus system bus and avahi-daemon in it, so that
nothing reaches the machine's real interfaces or daemons.  It needs root
(for unshare), dbus-daemon, avahi-daemon, avahi-browse and ip, and fails,
saying which is missing, when it cannot have them.
"""
import http.client
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serve_harness import Server, text  # noqa: E402

INSIDE = "KD_DNS_SD_NAMESPACE"
TOOLS = ["unshare", "ip", "mount", "dbus-daemon", "avahi-daemon", "avahi-browse"]

DBUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
"""

AVAHI_CONFIG = """[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
ratelimit-interval-usec=1000000
ratelimit-burst=1000
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
"""


def wait_until(condition, seconds, what):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if condition():
            return
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def browse_addresses(name, service="_uscan._tcp"):
    """(address, port) of each resolved entry of that name."""
    out = subprocess.run(["avahi-browse", "-rpt", service], capture_output=True, text=True, timeout=30).stdout
    fields = [line.split(";") for line in out.splitlines()]
    return [(f[7], int(f[8])) for f in fields if f[0] == "=" and len(f) > 8 and f[3] == name]


def answers(address, port):
    try:
        connection = http.client.HTTPConnection(address, port, timeout=10)
        connection.request("GET", "/eSCL/ScannerStatus")
        return connection.getresponse().status == 200
    except OSError:
        return False


def browse(service="_uscan._tcp"):
    """Resolved entries of avahi-browse's parsable output: (name, port, TXT dict)."""
    out = subprocess.run(["avahi-browse", "-rpt", service], capture_output=True, text=True, timeout=30).stdout
    found = []
    for line in out.splitlines():
        fields = line.split(";")
        if fields[0] != "=" or len(fields) < 10:
            continue
        txt = {}
        for item in fields[9].split('" "'):
            item = item.strip('"')
            key, _, value = item.partition("=")
            txt[key] = value
        found.append((fields[3].replace("\\032", " ").replace("\\035", "#"), int(fields[8]), txt))
    return found


class Daemons:
    """The namespace's own D-Bus system bus and avahi-daemon."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="kdscan-dns-sd-")
        self.processes = []

    def start(self):
        os.makedirs("/run/dbus", exist_ok=True)
        os.makedirs("/run/avahi-daemon", exist_ok=True)
        dbus_conf = os.path.join(self.dir, "system.conf")
        with open(dbus_conf, "w") as f:
            f.write(DBUS_CONFIG)
        avahi_conf = os.path.join(self.dir, "avahi-daemon.conf")
        with open(avahi_conf, "w") as f:
            f.write(AVAHI_CONFIG)
        self.dbus_log = open(os.path.join(self.dir, "dbus.log"), "w")
        self.processes.append(subprocess.Popen(["dbus-daemon", "--config-file=" + dbus_conf, "--nofork", "--nopidfile",
                                                "--nosyslog"], stdout=self.dbus_log, stderr=subprocess.STDOUT))
        wait_until(lambda: os.path.exists("/run/dbus/system_bus_socket"), 10, "the D-Bus system bus")
        self.avahi_log_path = os.path.join(self.dir, "avahi.log")
        self.avahi_log = open(self.avahi_log_path, "w")
        self.processes.append(subprocess.Popen(["avahi-daemon", "-f", avahi_conf, "--no-drop-root", "--no-chroot",
                                                "--no-rlimits", "--no-proc-title"],
                                               stdout=self.avahi_log, stderr=subprocess.STDOUT))
        wait_until(lambda: "Server startup complete" in self.avahi_output(), 20,
                   "avahi-daemon (its log: %s)" % self.avahi_log_path)

    def avahi_output(self):
        with open(self.avahi_log_path) as f:
            return f.read()

    def stop(self):
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
        for log in (getattr(self, "dbus_log", None), getattr(self, "avahi_log", None)):
            if log:
                log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class Announcement(unittest.TestCase):
    def test_without_a_daemon_it_serves_and_says_so_once(self):
        server = Server("-d", "sim")
        try:
            self.assertEqual(text(server.xml("/eSCL/ScannerStatus"), "{http://www.pwg.org/schemas/2010/12/sm}State"), "Idle")
            log = server.log_text()
            self.assertEqual(log.count("the scanner is not announced"), 1, log)
        finally:
            server.close()

    def test_found_by_avahi_browse_with_its_txt_keys(self):
        daemons = Daemons()
        try:
            daemons.start()
            server = Server("-d", "sim:unit=adf", "--name", "Test Scanner")
            twin = None
            try:
                wait_until(lambda: "announced as" in server.log_text(), 20, "the announcement: " + server.log_text())
                uuid = text(server.xml("/eSCL/ScannerCapabilities"), "{http://schemas.hp.com/imaging/escl/2011/05/03}UUID")
                entries = [e for e in browse() if e[0] == "Test Scanner"]
                self.assertTrue(entries, browse())
                name, port, txt = entries[0]
                self.assertEqual(port, server.port)
                expected = {"txtvers": "1", "rs": "eSCL", "ty": "KD KD-7310", "vers": "2.63",
                            "pdl": "application/pdf,image/jpeg,image/png", "cs": "binary,grayscale,color",
                            "is": "platen,adf", "duplex": "F", "uuid": uuid}
                for key, value in expected.items():
                    self.assertEqual(txt.get(key), value, key)
                self.assertRegex(txt["adminurl"], r"^http://[^/]+:%d/$" % server.port)
                self.assertRegex(txt["representation"], r"^http://[^/]+:%d/kdscan/icon.png$" % server.port)
                # A second scanner of the same name takes Avahi's alternative name.
                twin = Server("-d", "sim", "--name", "Test Scanner")
                wait_until(lambda: 'announcing as "Test Scanner #2"' in twin.log_text(), 20, "the alternative name")
                wait_until(lambda: any(e[0] == "Test Scanner #2" and e[1] == twin.port for e in browse()), 20,
                           "the second scanner")
                # Withdrawn when the server ends.
                server.stop()
                wait_until(lambda: not [e for e in browse() if e[0] == "Test Scanner"], 20, "the withdrawal")
            finally:
                server.close()
                if twin:
                    twin.close()
        finally:
            daemons.stop()


class AddressFamilies(unittest.TestCase):
    def test_a_wildcard_address_serves_both_families(self):
        # In the namespace, where a wildcard reaches loopback alone.
        for listen in ("[::]:0", "0.0.0.0:0"):
            server = Server("-d", "sim", listen=listen)
            try:
                for address in ("127.0.0.1", "::1"):
                    with self.subTest(listen=listen, address=address):
                        self.assertTrue(answers(address, server.port))
            finally:
                server.close()

    def test_only_addresses_the_server_serves_are_announced(self):
        # The namespace's daemon speaks IPv4 only: an IPv6 server is not announced by it with an IPv4 address.
        daemons = Daemons()
        try:
            daemons.start()
            for listen, announced in [("127.0.0.1:0", True), ("[::1]:0", False), ("[::]:0", True)]:
                with self.subTest(listen=listen):
                    server = Server("-d", "sim", "--name", "Family", listen=listen)
                    try:
                        wait_until(lambda: "announced as" in server.log_text() or "not announced" in server.log_text(),
                                   20, "the announcement: " + server.log_text())
                        if announced:
                            wait_until(lambda: browse_addresses("Family"), 20, "the entry")
                        found = browse_addresses("Family")
                        self.assertEqual(bool(found), announced, found)
                        for address, port in found:
                            self.assertEqual(port, server.port)
                            self.assertTrue(answers(address, port), address)
                    finally:
                        server.close()
                    wait_until(lambda: not browse_addresses("Family"), 20, "the withdrawal")
        finally:
            daemons.stop()


def enter_namespace():
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    if missing:
        sys.exit("dns_sd_test needs %s (Debian: util-linux, iproute2, dbus-daemon, avahi-daemon, avahi-utils)"
                 % ", ".join(missing))
    if os.geteuid() != 0:
        sys.exit("dns_sd_test needs root to make its private network namespace (unshare --net --mount)")
    command = ["unshare", "--net", "--mount", "--fork", "--", sys.executable, os.path.abspath(__file__)] + sys.argv[1:]
    result = subprocess.run(command, env=dict(os.environ, **{INSIDE: "1"}))
    if result.returncode != 0:
        sys.exit(result.returncode)


def prepare_namespace():
    # A private /run for the daemons' sockets and pid files, and loopback up.
    subprocess.run(["mount", "-t", "tmpfs", "tmpfs", "/run"], check=True)
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    subprocess.run(["ip", "link", "set", "lo", "multicast", "on"], check=True)


if __name__ == "__main__":
    if os.environ.get(INSIDE) != "1":
        enter_namespace()
    else:
        prepare_namespace()
        unittest.main()
