#!/usr/bin/python3
"""The output formats on an A4 page at 300 dpi: time and peak memory of
each way of getting the page into each format, medians of several runs.
Not part of the test run.

  bench/output_formats_bench.py [--build DIR] [--kdscan PATH] [--runs N] [--keep DIR]

For each image type (full colour, 256-level grey, monochrome, 256 colours)
the virtual scanner's test chart is scanned once into a scan file.  Then,
for each format that can hold the type:

  kdscan    the whole process: build/bin/kdscan scan --format F (when this
            kdscan knows the format; "-" otherwise)
  writer    the format writer alone over the scan file (bin/output_bench)
  cp        cp of the scan file: what moving the page's bytes costs
  magick    ImageMagick's convert from the page as PNM into the format, with
            the same compression where it has one.  Debian's ImageMagick
            policy forbids writing PDF, so the PDF row shows tiff2pdf
            (libtiff's tools) from the page as TIFF instead.

Prints a table: wall seconds, CPU seconds (user and system, all threads:
the PNG writer deflates on several), peak resident memory (MB) and file
size (kB).
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

from bench_timing import peak_kb, run as measure

TYPES = [("full", "full colour"), ("grey256", "grey"), ("mono", "monochrome"), ("256", "256 colours")]
FORMATS = ["pnm", "png", "tiff", "jpeg", "pdf"]
REFUSED = {("jpeg", "mono"), ("jpeg", "256")}
# ImageMagick 6 itself, not a wrapper in front of it.
CONVERT = "/usr/bin/convert-im6.q16"


def magick_options(fmt, image_type):
    if fmt == "tiff":
        return ["-compress", "Group4" if image_type == "mono" else "Zip"]
    if fmt == "jpeg":
        return ["-quality", "75"]
    return []


def wall_and_cpu(command, cwd):
    """Wall and CPU seconds of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit("benchmark: %s failed (%d)" % (" ".join(command), child.returncode))
    return time.perf_counter() - start, usage.ru_utime + usage.ru_stime


def figure(command, cwd, runs, output):
    times = [wall_and_cpu(command, cwd) for _ in range(runs)]
    seconds = statistics.median(t[0] for t in times)
    cpu = statistics.median(t[1] for t in times)
    memory = peak_kb(command, cwd)
    size = os.path.getsize(os.path.join(cwd, output)) if output else 0
    return seconds, cpu, memory, size


def cell_text(cell):
    seconds, cpu, memory, size = cell
    return "%6.3f %6.3f %6.1f %7d" % (seconds, cpu, memory / 1024, size // 1024)


def kdscan_knows(kdscan, fmt, cwd):
    probe = subprocess.run([kdscan, "scan", "--resolution", "50", "--format", fmt, "probe." + fmt], cwd=cwd,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return probe.returncode == 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--kdscan", help="the kdscan to run (default: DIR/bin/kdscan)")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--keep", help="a directory to keep the files in")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    kdscan = os.path.abspath(args.kdscan) if args.kdscan else os.path.join(build, "bin", "kdscan")
    writer = os.path.join(build, "bin", "output_bench")
    for tool in (kdscan, writer, CONVERT):
        if not os.access(tool, os.X_OK):
            sys.exit("benchmark: %s is missing (./kd build)" % tool)
    work = args.keep or tempfile.mkdtemp(prefix="kd-formats-")
    os.makedirs(work, exist_ok=True)

    print("A4 at 300 dpi (the test chart), medians of %d runs; wall s / CPU s / peak MB / kB written" % args.runs)
    print("%-12s %-5s %-29s %-29s %-29s %-29s" % ("type", "fmt", "kdscan scan", "writer alone", "cp scan file", "ImageMagick"))
    for image_type, label in TYPES:
        scan = "a4-%s.bmp" % image_type
        measure([kdscan, "scan", "--resolution", "300", "--type", image_type, "--format", "scan", scan], work)
        measure([writer, "pnm", "a4-%s.pnm" % image_type, scan], work)
        copy = figure(["cp", scan, "copy.bmp"], work, args.runs, "copy.bmp")
        for fmt in FORMATS:
            if (fmt, image_type) in REFUSED:
                continue
            out = "a4-%s.%s" % (image_type, fmt)
            cells = []
            if kdscan_knows(kdscan, fmt, work):
                cells.append(figure([kdscan, "scan", "--resolution", "300", "--type", image_type, "--format", fmt,
                                     "whole-" + out], work, args.runs, "whole-" + out))
            else:
                cells.append(None)
            cells.append(figure([writer, fmt, out, scan], work, args.runs, out))
            cells.append(copy)
            if fmt == "pdf":
                pdf_options = ["-z"] if image_type in ("mono", "256") else ["-j", "-q", "75"]
                reference = ["tiff2pdf"] + pdf_options + ["-o", "magick-" + out, "a4-%s.tiff" % image_type]
            else:
                reference = [CONVERT, "a4-%s.pnm" % image_type] + magick_options(fmt, image_type) + ["magick-" + out]
            cells.append(figure(reference, work, args.runs, "magick-" + out))
            text = ["-" if c is None else cell_text(c) for c in cells]
            print("%-12s %-5s %-29s %-29s %-29s %-29s" % (label, fmt, *text))
        if image_type == "full":
            out = "a4-full-flate.pdf"
            cell = figure([writer, "pdf", out, scan, "--flate"], work, args.runs, out)
            print("%-12s %-5s %-29s %-29s" % (label, "pdf*", "-", cell_text(cell)))
    print("pdf*: grey and colour through Flate instead of JPEG (cairo needs the whole page as a surface)")
    print("ImageMagick column, pdf rows: tiff2pdf from the writer's TIFF (Debian's ImageMagick may not write PDF)")
    if not args.keep:
        subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    main()
