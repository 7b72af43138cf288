#!/usr/bin/python3
"""Searchable PDFs: what reading a page's text costs, whole process, medians
of several runs.  Not part of the test run.

  bench/ocr_bench.py [--build DIR] [--runs N] [--languages LANGS]

For a grey scan of the test chart at 150, 300 and 600 dpi, the seconds and
peak memory of kdscan scan into a PDF with --ocr and without; then a
three-sheet feeder run with and without, on the built-in scanner as it is
and on one slowed to a scanner's pace (fault=delay), where the text of each
page is read while the next one is scanned.
"""
import argparse
import os
import statistics
import sys
import tempfile

from bench_timing import peak_kb, run


def measure(command, cwd, runs):
    seconds = statistics.median(run(command, cwd) for _ in range(runs))
    return seconds, peak_kb(command, cwd) / 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--languages", default="eng+jpn")
    args = parser.parse_args()
    kdscan = os.path.abspath(os.path.join(args.build, "bin", "kdscan"))
    if not os.access(kdscan, os.X_OK):
        sys.exit("benchmark: no kdscan in " + args.build)
    with tempfile.TemporaryDirectory(prefix="kdscan-ocr-bench-") as work:
        ocr = ["--ocr", args.languages]
        print("one page, grey, the test chart          without --ocr          with --ocr %s" % args.languages)
        for dpi in (150, 300, 600):
            scan = [kdscan, "scan", "--mode", "grey", "--resolution", str(dpi), "page.pdf"]
            plain, text = measure(scan, work, args.runs), measure(scan + ocr, work, args.runs)
            print("  %3d dpi                            %6.2f s %6.1f MB      %6.2f s %6.1f MB"
                  % (dpi, plain[0], plain[1], text[0], text[1]))
        print("three feeder sheets, 300 dpi grey        without --ocr          with --ocr      slower by")
        for device, name in (("sim:unit=adf,sheets=3", "as fast as it goes"),
                             ("sim:unit=adf,sheets=3,fault=delay:2", "a scanner's pace")):
            scan = [kdscan, "scan", "-d", device, "--source", "adf", "--mode", "grey", "--resolution", "300", "run.pdf"]
            plain, text = measure(scan, work, args.runs), measure(scan + ocr, work, args.runs)
            print("  %-34s %6.2f s %6.1f MB      %6.2f s %6.1f MB   %5.2f s"
                  % (name, plain[0], plain[1], text[0], text[1], text[0] - plain[0]))


if __name__ == "__main__":
    main()
