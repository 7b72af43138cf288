#!/usr/bin/python3
"""Benchmarks of the virtual scanner's documents, whole process: kdscan
scanning a photographic A4 page (made by bench-page, the same on every run)
from BMP, PNM and PNG files, each against its reference run side by side
(alternating, so both see the same machine state), medians of several runs;
then the peak memory of scans of ever larger documents.  Not part of the
test run.

  bench/simulator_bench.py [--build DIR] [--runs N] [--keep DIR]

DIR is a build tree with bin/kdscan and bin/bench-page (default: build, the
release build that ./kd makes).  Prints one line per figure with the ratio
and its target.
"""
import argparse
import os
import shutil
import sys
import tempfile

from bench_timing import peak_kb, report, run, side_by_side as medians

A4_MM = (210, 297)


def page_pixels(dpi):
    return tuple(round(mm / 25.4 * dpi) for mm in A4_MM)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--keep", help="make the pages in this directory and keep them")
    args = parser.parse_args()
    bindir = os.path.abspath(os.path.join(args.build, "bin"))
    kdscan, page = os.path.join(bindir, "kdscan"), os.path.join(bindir, "bench-page")
    magick = "/usr/bin/convert"
    for tool in (kdscan, page):
        if not os.path.exists(tool):
            sys.exit("benchmark: no %s (build first: ./kd build)" % tool)
    work = os.path.abspath(args.keep) if args.keep else tempfile.mkdtemp(prefix="kdscan-sim-bench-")
    os.makedirs(work, exist_ok=True)
    os.environ.pop("KD_TESTING", None)
    try:
        for dpi in (150, 300, 600):
            w, h = page_pixels(dpi)
            for ext in ("bmp", "ppm", "png"):
                name = os.path.join(work, "page%d.%s" % (dpi, ext))
                if not os.path.exists(name):
                    run([page, "make", str(w), str(h), str(dpi), name], work)
        w, h = page_pixels(300)
        print("photographic A4 page at 300 dpi: %d x %d; BMP %d, PNM %d, PNG %d bytes"
              % (w, h, os.path.getsize(os.path.join(work, "page300.bmp")),
                 os.path.getsize(os.path.join(work, "page300.ppm")),
                 os.path.getsize(os.path.join(work, "page300.png"))))

        def scan(ext, out, extra=(), dpi=300):
            # a PNM file gives no dpi: the device is told it
            device = "sim:image=page%d.%s%s" % (dpi, ext, ",dpi=%d" % dpi if ext == "ppm" else "")
            return [kdscan, "scan", "--format", "scan", "-d", device, "--resolution", "300"] + list(extra) + [out]

        run(scan("bmp", "full.bmp"), work)
        print("full-colour scan file: %d bytes" % os.path.getsize(os.path.join(work, "full.bmp")))
        cp = ["cp", "full.bmp", "copy.bmp"]
        # what the rest of kdscan costs: the same page from the built-in chart
        mine, ref = medians([[kdscan, "scan", "--format", "scan", "--resolution", "300", "chart.bmp"], cp], work, args.runs)
        print("%-62s %7.3f s vs %7.3f s  ratio %6.2f  (the floor under the documents)"
              % ("full colour from the test chart (no file) vs cp", mine, ref, mine / ref))
        # kdscan makes the page durable (fsync) before it replaces the file it
        # is given; plain cp leaves its copy in the page cache.  Both are shown:
        # against plain cp, and against cp followed by the same fsync.
        durable_cp = ["sh", "-c", "cp full.bmp copy.bmp && sync copy.bmp"]
        for ext, label in (("bmp", "BMP"), ("ppm", "PNM")):
            mine, ref, durable = medians([scan(ext, "full-%s.bmp" % ext), cp, durable_cp], work, args.runs)
            report("full colour from a %s document vs cp of the file" % label, mine, ref, "within 3x",
                   mine <= 3 * ref)
            report("  the same vs cp and fsync of the copy (as durable as kdscan's)", mine, durable, "within 3x",
                   mine <= 3 * durable)

        decode = [page, "decode", "page300.png"]
        mine, dec, ref = medians([scan("png", "full-png.bmp"), decode, cp], work, args.runs)
        print("%-62s %7.3f s" % ("  decoding the PNG alone (libpng, the scanner's reader)", dec))
        report("full colour from a PNG document vs decode alone + cp", mine, dec + ref, "within 1.2x",
               mine <= 1.2 * (dec + ref))

        if os.path.exists(magick):
            mine, ref = medians([scan("bmp", "c256.bmp", ["--type", "256"]),
                                 [magick, "page300.bmp", "+dither", "-colors", "256", "im256.bmp"]],
                                work, max(3, args.runs // 2))
            report("256 colours from a BMP document vs ImageMagick +dither -colors 256", mine, ref,
                   "at least 20x faster", ref >= 20 * mine)
        else:
            print("ImageMagick's %s is missing: the 256-colour comparison is skipped" % magick)

        print("peak memory (kB), scanning at 300 dpi in full colour:")
        chart = peak_kb([kdscan, "scan", "--format", "scan", "--resolution", "300", "mem.bmp"], work)
        print("  %-22s %6d" % ("test chart", chart))
        worst, flat = 0, True
        for ext in ("bmp", "ppm", "png"):
            peaks = [peak_kb(scan(ext, "mem.bmp", dpi=dpi), work) for dpi in (150, 300, 600)]
            worst = max(worst, *peaks)
            flat = flat and peaks[2] < peaks[0] + 2048
            print("  %-22s %s at documents of 150/300/600 dpi" % (ext.upper() + " document", " / ".join("%6d" % p for p in peaks)))
        peak600 = peak_kb(scan("bmp", "mem.bmp", ["--resolution", "600"], dpi=600), work)
        worst = max(worst, peak600)
        print("  %-22s %6d (a 600 dpi BMP scanned at 600 dpi)" % ("", peak600))
        print("%-62s %6d kB  (target under 16384 kB and flat: %s)"
              % ("largest peak memory", worst, "met" if worst < 16384 and flat else "MISSED"))
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
