#!/usr/bin/python3
"""Benchmarks of kdscan, whole process, each against a reference run side by
side (alternating, so both see the same machine state), medians of several
runs.  Not part of the test run.

  bench/kdscan_bench.py [--build DIR] [--runs N]

DIR is a build tree with bin/kdscan (default: build, the release build that
./kd makes).  Prints one line per figure with the ratio and its target.
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from bench_timing import peak_kb


def run(command, cwd):
    """Wall time and peak resident memory (kB) of one child process."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    start = time.perf_counter()
    child = subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if child.returncode != 0:
        sys.exit("benchmark: %s failed (%d): %s" % (" ".join(command), child.returncode, child.stderr.decode()))
    # ru_maxrss of the children is the largest so far; a fresh peak shows as growth
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    return elapsed, peak if peak > before else None


def side_by_side(first, second, cwd, runs, before_each=None):
    a, b = [], []
    for _ in range(runs):
        if before_each:
            before_each()
        a.append(run(first, cwd)[0])
        if before_each:
            before_each()
        b.append(run(second, cwd)[0])
    return statistics.median(a), statistics.median(b)


def report(name, mine, reference, target_text, met):
    print("%-58s %7.3f s vs %7.3f s  ratio %6.2f  (target %s: %s)"
          % (name, mine, reference, mine / reference, target_text, "met" if met else "MISSED"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    kdscan = os.path.abspath(os.path.join(args.build, "bin", "kdscan"))
    magick = "/usr/bin/convert"
    if not os.path.exists(kdscan):
        sys.exit("benchmark: no %s (build first: ./kd build)" % kdscan)
    work = tempfile.mkdtemp(prefix="kdscan-bench-")
    env_note = os.environ.pop("KD_TESTING", None)
    try:
        a4 = ["--resolution", "600"]
        scan_full = [kdscan, "scan", "--format", "scan"] + a4 + ["full.bmp"]
        run(scan_full, work)
        size = os.path.getsize(os.path.join(work, "full.bmp"))
        print("full-colour A4 page at 600 dpi: %d bytes" % size)

        mine, ref = side_by_side(scan_full, ["cp", "full.bmp", "copy.bmp"], work, args.runs)
        report("kdscan scan, full colour A4 600 dpi, vs cp of the file", mine, ref, "within 4x", mine <= 4 * ref)

        peaks = []
        for dpi in ("150", "300", "600"):
            peaks.append(peak_kb([kdscan, "scan", "--format", "scan", "--resolution", dpi, "mem.bmp"], work))
        print("%-58s %s kB at 150/300/600 dpi  (target under 16384 kB and flat: %s)"
              % ("kdscan scan peak memory, full colour A4", "/".join(str(p) for p in peaks),
                 "met" if max(peaks) < 16384 and peaks[2] < peaks[0] * 1.5 else "MISSED"))

        scan_256 = [kdscan, "scan", "--format", "scan", "--type", "256"] + a4 + ["c256.bmp"]
        if os.path.exists(magick):
            mine, ref = side_by_side(scan_256, [magick, "full.bmp", "+dither", "-colors", "256", "im256.bmp"],
                                     work, max(3, args.runs // 2))
            report("kdscan scan, 256 colours A4 600 dpi, vs ImageMagick -colors 256", mine, ref,
                   "at least 20x faster", ref >= 20 * mine)
        else:
            print("ImageMagick's %s is missing: the 256-colour comparison is skipped" % magick)

        mine, ref = side_by_side([kdscan, "convert", "full.bmp", "plain.bmp"], ["cp", "full.bmp", "copy.bmp"],
                                 work, args.runs)
        report("kdscan convert of the full-colour page vs cp", mine, ref, "within 1.5x", mine <= 1.5 * ref)
    finally:
        if env_note is not None:
            os.environ["KD_TESTING"] = env_note
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
