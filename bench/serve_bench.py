#!/usr/bin/python3
"""Benchmark of kdscan serve (not part of the test run).

  bench/serve_bench.py [--build DIR] [--runs N] [--pages N]

Over loopback, with the built-in virtual scanner: the latency from POST
/eSCL/ScanJobs to the last byte of an A4 page at 300 dpi in full colour, and
the pages per minute that gives one client, for each format the server
delivers, beside the same page scanned by `kdscan scan` to a file; then the
server's resident memory after each page of a feeder job (it must stay flat).
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "serve"))
from serve_harness import Server, scan_settings  # noqa: E402

A4_REGION = (0, 0, 2480, 3508)            # three-hundredths of an inch: 210 x 297 mm
FORMATS = {"image/jpeg": "jpeg", "application/pdf": "pdf", "image/png": "png"}


def status_kb(pid, field):
    """A memory figure of /proc/PID/status: VmRSS now, VmHWM the peak so far."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return -1


def rss_kb(pid):
    return status_kb(pid, "VmRSS")


def one_page(server, format):
    start = time.perf_counter()
    status, job, body = server.post_job(scan_settings(dpi=300, format=format, region=A4_REGION))
    if status != 201:
        return None, body.decode().strip()
    status, _, page = server.request("GET", job + "/NextDocument", timeout=300)
    elapsed = time.perf_counter() - start
    if status != 200:
        return None, page[:200].decode(errors="replace").strip()
    return elapsed, len(page)


def cli_page(kdscan, format, directory):
    out = os.path.join(directory, "page." + format)
    start = time.perf_counter()
    result = subprocess.run([kdscan, "scan", "--resolution", "300", "-l", "0", "-t", "0", "-x", "210", "-y", "297",
                             "--format", format, out], capture_output=True, text=True)
    elapsed = time.perf_counter() - start
    return (elapsed, os.path.getsize(out)) if result.returncode == 0 else (None, result.stderr.strip())


def latency(server, kdscan, runs, directory):
    print("A4, 300 dpi, full colour (2480 x 3508), median of %d" % runs)
    for format, name in FORMATS.items():
        served, direct = [], []
        note = ""
        for _ in range(runs):
            t, info = one_page(server, format)
            if t is None:
                note = "server: " + info
                break
            served.append(t)
            t, other = cli_page(kdscan, name, directory)
            if t is None:
                note = "kdscan scan: " + other
            else:
                direct.append(t)
        if not served:
            print("  %-16s not measured (%s)" % (format, note))
            continue
        s = statistics.median(served)
        line = "  %-16s served %6.3f s POST to last byte, %5.1f pages/min, %8d bytes" % (format, s, 60 / s, info)
        if direct:
            d = statistics.median(direct)
            line += "; kdscan scan to a file %6.3f s (ratio %.2f)" % (d, s / d)
        elif note:
            line += "; " + note
        print(line)


def feeder_memory(kdscan, pages):
    server = Server("-d", "sim:unit=adf,sheets=%d" % pages, env={"KDSCAN": kdscan})
    try:
        status, job, body = server.post_job(scan_settings(source="Feeder", dpi=300, format="image/png", region=A4_REGION))
        if status != 201:
            print("feeder job refused: %s" % body.decode())
            return
        samples = [rss_kb(server.process.pid)]
        peaks = []
        for _ in range(pages):
            status, _, page = server.request("GET", job + "/NextDocument", timeout=300)
            if status != 200:
                print("page failed: %d %s" % (status, page[:200]))
                return
            samples.append(rss_kb(server.process.pid))
            peaks.append(status_kb(server.process.pid, "VmHWM"))
        print("feeder job of %d A4 pages at 300 dpi (PNG): server RSS before %d kB, after page 1 %d kB, "
              "after page %d %d kB; peak RSS after page 1 %d kB, after page %d %d kB (growth %+d kB)"
              % (pages, samples[0], samples[1], pages, samples[-1], peaks[0], pages, peaks[-1], peaks[-1] - peaks[0]))
    finally:
        server.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(here, "..", "build"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--pages", type=int, default=20)
    args = parser.parse_args()
    kdscan = os.path.abspath(os.path.join(args.build, "bin", "kdscan"))
    os.environ["KDSCAN"] = kdscan
    with tempfile.TemporaryDirectory() as directory:
        server = Server("-d", "sim")
        try:
            latency(server, kdscan, args.runs, directory)
        finally:
            server.close()
    feeder_memory(kdscan, args.pages)


if __name__ == "__main__":
    main()
