#!/usr/bin/python3
"""The kill storm: kdscan stopped by SIGINT, SIGTERM and SIGHUP at random
moments of scans in each output format, with the built-in virtual scanner
(in-process) and with a kdscan-sim on a Unix socket.  After each stop the
destination holds either its previous content or the complete page, no
scratch file is left (beside the destination or in the private temporary
directory), and the next scan works.

  kill_storm.py BUILD_DIR [--moments N] [--seed S] [--formats pnm,png,...]

Prints one line per format and transport with the counts; exits 1 on any
violation.
"""
import argparse
import os
import random
import signal
import subprocess
import sys
import tempfile
import time

FORMATS = ["scan", "bmp", "pnm", "png", "tiff", "jpeg", "pdf"]
EXTENSION = {"scan": "dib", "bmp": "bmp", "pnm": "pnm", "png": "png", "tiff": "tif", "jpeg": "jpg", "pdf": "pdf"}
SIGNALS = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP]
PREVIOUS = b"the previous content\n"
# A page long enough to be caught in every phase: start, settings, reception, encoding, placing.
PAGE = ["--type", "full", "--area", "0,0,400,300"]


def same_document(a, b, fmt):
    # PDF, TIFF and PNG carry the time they were made; their length and start do not change with it.
    if fmt in ("pdf", "tiff", "png"):
        return len(a) == len(b) and a[:8] == b[:8]
    return a == b


class Storm:
    def __init__(self, build, work, device, env):
        self.kdscan = os.path.join(build, "bin", "kdscan")
        self.work = work
        self.device = device
        self.env = env

    def command(self, fmt, name):
        return [self.kdscan, "scan", "-d", self.device, "--format", fmt] + PAGE + [name]

    def reference(self, fmt):
        name = os.path.join(self.work, "reference." + EXTENSION[fmt])
        run = subprocess.run(self.command(fmt, name), env=self.env, capture_output=True)
        if run.returncode != 0:
            return None, 0, run.stderr.decode().strip()
        start = time.perf_counter()
        subprocess.run(self.command(fmt, name), env=self.env, capture_output=True, check=True)
        duration = time.perf_counter() - start
        with open(name, "rb") as f:
            data = f.read()
        os.unlink(name)
        return data, duration, ""

    def leftovers(self, directory, keep):
        left = [n for n in os.listdir(directory) if n != keep]
        tmp = self.env["TMPDIR"]
        left += [os.path.join("TMPDIR", n) for n in os.listdir(tmp)]
        return left

    def one(self, fmt, reference, duration, rng, index):
        directory = tempfile.mkdtemp(dir=self.work)
        name = "page." + EXTENSION[fmt]
        path = os.path.join(directory, name)
        with open(path, "wb") as f:
            f.write(PREVIOUS)
        sig = SIGNALS[index % len(SIGNALS)]
        moment = rng.uniform(0, duration * 1.1)
        child = subprocess.Popen(self.command(fmt, name), cwd=directory, env=self.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        time.sleep(moment)
        child.send_signal(sig)
        _, err = child.communicate()
        problems = []
        status = child.returncode
        if status not in (0, 128 + sig, -sig):
            problems.append("exit %d after %s: %s" % (status, signal.Signals(sig).name, err.decode().strip()))
        with open(path, "rb") as f:
            data = f.read()
        kept = "previous" if data == PREVIOUS else "complete" if same_document(data, reference, fmt) else "broken"
        if kept == "broken":
            problems.append("the destination holds %d bytes that are neither" % len(data))
        left = self.leftovers(directory, name)
        if left:
            problems.append("left behind: %s" % ", ".join(left))
        again = subprocess.run(self.command(fmt, name), cwd=directory, env=self.env, capture_output=True)
        if again.returncode != 0:
            problems.append("the next scan failed: %s" % again.stderr.decode().strip())
        for n in os.listdir(directory):
            os.unlink(os.path.join(directory, n))
        os.rmdir(directory)
        return kept, status, problems


def storm(build, transport, device, formats, moments, rng, env):
    work = tempfile.mkdtemp(prefix="kdscan-storm-")
    env = dict(env, TMPDIR=tempfile.mkdtemp(prefix="kdscan-storm-tmp-"))
    runner = Storm(build, work, device, env)
    failures = 0
    for fmt in formats:
        reference, duration, why = runner.reference(fmt)
        if reference is None:
            print("%-7s %-10s not available: %s" % (fmt, transport, why))
            failures += 1
            continue
        counts = {"previous": 0, "complete": 0, "broken": 0}
        stopped = 0
        for i in range(moments):
            kept, status, problems = runner.one(fmt, reference, duration, rng, i)
            counts[kept] += 1
            stopped += status != 0
            for p in problems:
                print("  %s %s run %d: %s" % (fmt, transport, i, p))
            failures += bool(problems)
        print("%-7s %-10s %3d stops (%3d while running): previous kept %3d, complete page %3d, broken %d; "
              "a page takes %.0f ms" % (fmt, transport, moments, stopped, counts["previous"], counts["complete"],
                                        counts["broken"], duration * 1000))
    os.rmdir(env["TMPDIR"])
    os.rmdir(work)
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--moments", type=int, default=100)
    parser.add_argument("--seed", type=int, default=13)
    parser.add_argument("--formats", default=",".join(FORMATS))
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    rng = random.Random(args.seed)
    formats = args.formats.split(",")
    env = dict(os.environ)
    env["XDG_CONFIG_HOME"] = tempfile.mkdtemp(prefix="kdscan-storm-config-")
    failures = storm(args.build, "in-process", "sim", formats, args.moments, rng, env)
    socket_dir = tempfile.mkdtemp(prefix="kdscan-storm-sock-")
    socket = os.path.join(socket_dir, "scanner.sock")
    sim = subprocess.Popen([os.path.join(args.build, "bin", "kdscan-sim"), "--listen", socket],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(400):
            if os.path.exists(socket):
                break
            time.sleep(0.005)
        failures += storm(args.build, "socket", "unix:" + socket, formats, args.moments, rng, env)
    finally:
        sim.terminate()
        sim.wait()
        if os.path.exists(socket):
            os.unlink(socket)
        os.rmdir(socket_dir)
        os.rmdir(env["XDG_CONFIG_HOME"])
    print("kill storm: %s" % ("no violation" if failures == 0 else "%d runs with violations" % failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
