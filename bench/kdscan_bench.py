#!/usr/bin/python3
"""Benchmarks of kdscan, whole process, each against a reference run side by
side (in turn each round, so both see the same machine state), medians of
several runs.  Not part of the test run.

  bench/kdscan_bench.py [--build DIR] [--runs N] [--reference DIR]

DIR is a build tree with bin/kdscan and bin/bench-page (default: build, the release build that
./kd makes).  Prints one line per figure with the ratio and its target:

- a full-colour A4 page of the test chart scanned into the driver's scan
  file at 600, 300 and 100 dpi, against cp of the same file; kdscan makes
  the page durable (fsync) before it replaces the file it is given, so cp
  followed by the same fsync is shown beside it, and so is a program that
  does nothing but replace a file of the same size the way kdscan does
  (bench-page write: 1 MiB runs, fsync, rename), the floor of any scan;
- kdscan -V, -L and info against a C++ program that prints one line (built
  here with c++ -O2);
- peak memory of those scans;
- 256 colours against ImageMagick, convert against cp;
- the sizes of TIFF pages against ImageMagick's Deflate, of PNG pages
  against optipng -o1 of the same file;
- with --reference DIR (a build tree of an earlier kdscan, with
  bin/output_bench): the PNG writer alone and the whole scan into PNG,
  wall and CPU time, against that build's.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from bench_timing import peak_kb, report, run, side_by_side

CONVERT = "/usr/bin/convert-im6.q16"   # ImageMagick 6 itself, not a wrapper in front of it
ONE_LINE = '#include <iostream>\nint main() { std::cout << "kdscan 1.0.0\\n"; }\n'


def scans_against_cp(kdscan, work, runs):
    durable_cp = ["sh", "-c", "cp page.bmp copy.bmp && sync copy.bmp"]
    bench_page = os.path.join(os.path.dirname(kdscan), "bench-page")
    for dpi, target in ((600, 1.5), (300, 1.6), (100, 2.5)):
        run([kdscan, "scan", "--format", "scan", "--resolution", str(dpi), "page.bmp"], work)
        size = str(os.path.getsize(os.path.join(work, "page.bmp")))
        scan = [kdscan, "scan", "--format", "scan", "--resolution", str(dpi), "scan.bmp"]
        writing_alone = [bench_page, "write", size, "alone.bmp"]
        # Three times the rounds: these ratios sit close to their targets, and
        # seven rounds move them by a tenth from one run of the bench to the next.
        mine, ref, durable, alone = side_by_side(
            [scan, ["cp", "page.bmp", "copy.bmp"], durable_cp, writing_alone], work, 3 * runs)
        report("scan file, full colour A4 %d dpi (%d MB), vs cp" % (dpi, int(size) >> 20),
               mine, ref, "within %.1fx" % target, mine <= target * ref)
        report("  the same vs cp and fsync of the copy (as durable as kdscan's)", mine, durable, "-", True)
        report("  the same vs its bytes written alone (fsync, rename)", mine, alone, "-", True)
        report("  its bytes written alone vs cp: the least a scan takes", alone, ref, "-", True)


def fast_start(kdscan, work, runs):
    with open(os.path.join(work, "one.cpp"), "w") as source:
        source.write(ONE_LINE)
    subprocess.run(["c++", "-O2", "-o", "one", "one.cpp"], cwd=work, check=True)
    for words in (["-V"], ["-L"], ["info"]):
        mine, ref = side_by_side([[kdscan] + words, ["./one"]], work, runs * 10, settle=False)
        report("kdscan %s vs a C++ program that prints one line" % " ".join(words), mine * 1000, ref * 1000,
               "within 2x", mine <= 2 * ref, unit="ms")


def peak_memory(kdscan, work):
    peaks = [peak_kb([kdscan, "scan", "--format", "scan", "--resolution", dpi, "mem.bmp"], work)
             for dpi in ("100", "300", "600")]
    print("%-62s %s kB at 100/300/600 dpi  (target under 16384 kB: %s)"
          % ("kdscan scan peak memory, full colour A4", "/".join(str(p) for p in peaks),
             "met" if max(peaks) < 16384 else "MISSED"))


def colours_and_convert(kdscan, work, runs):
    run([kdscan, "scan", "--format", "scan", "--resolution", "600", "full.bmp"], work)
    scan_256 = [kdscan, "scan", "--format", "scan", "--type", "256", "--resolution", "600", "c256.bmp"]
    mine, ref = side_by_side([scan_256, [CONVERT, "full.bmp", "+dither", "-colors", "256", "im256.bmp"]],
                             work, max(3, runs // 2))
    report("scan file, 256 colours A4 600 dpi, vs ImageMagick -colors 256", mine, ref, "at least 20x faster",
           ref >= 20 * mine)
    mine, ref = side_by_side([[kdscan, "convert", "full.bmp", "plain.bmp"], ["cp", "full.bmp", "copy.bmp"]],
                             work, runs)
    report("kdscan convert of the full-colour page vs cp", mine, ref, "within 1.5x", mine <= 1.5 * ref)


def wall_and_cpu(command, cwd):
    """Wall and CPU seconds (user and system, of all its threads) of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    elapsed = time.perf_counter() - start
    if child.returncode != 0:
        sys.exit("benchmark: %s failed (%d)" % (" ".join(command), child.returncode))
    return elapsed, usage.ru_utime + usage.ru_stime


def side_by_side_with_cpu(commands, cwd, runs):
    """Median wall and CPU seconds of each command, run in turn each round."""
    times = [[] for _ in commands]
    for _ in range(runs):
        for i, command in enumerate(commands):
            times[i].append(wall_and_cpu(command, cwd))
    return [(statistics.median(t[0] for t in ts), statistics.median(t[1] for t in ts)) for ts in times]


def png_writer_times(kdscan, reference, image_type, work, runs):
    """The PNG writer alone (output_bench) and the whole scan into PNG, against
    the same from a reference build (the tree before a change), side by side."""
    bench = os.path.join(os.path.dirname(kdscan), "output_bench")
    reference_bench = os.path.join(reference, "bin", "output_bench")
    reference_kdscan = os.path.join(reference, "bin", "kdscan")
    scan = [kdscan, "scan", "--resolution", "300", "--type", image_type]
    run(scan + ["--format", "scan", "page.scan"], work)
    pairs = (("PNG writer alone", [bench, "png", "mine.png", "page.scan"],
              [reference_bench, "png", "theirs.png", "page.scan"]),
             ("kdscan scan to PNG", scan + ["--format", "png", "mine.png"],
              [reference_kdscan] + scan[1:] + ["--format", "png", "theirs.png"]))
    for name, mine_command, reference_command in pairs:
        mine, ref = side_by_side_with_cpu([mine_command, reference_command], work, runs)
        report("%s, %s A4 300 dpi, vs the reference" % (name, image_type), mine[0], ref[0], "within 1.2x",
               mine[0] <= 1.2 * ref[0])
        report("  its CPU time (all threads)", mine[1], ref[1], "-", True)


def output_sizes(kdscan, work, runs=7, reference=None):
    size = lambda name: os.path.getsize(os.path.join(work, name))
    for image_type in ("full", "grey256", "256"):
        scan = [kdscan, "scan", "--resolution", "300", "--type", image_type]
        run(scan + ["--format", "bmp", "page.bmp"], work)
        run(scan + ["--format", "tiff", "page.tif"], work)
        run([CONVERT, "page.bmp", "-compress", "Zip", "magick.tif"], work)
        report("TIFF size, %s A4 300 dpi, vs ImageMagick -compress Zip" % image_type, size("page.tif") / 1024,
               size("magick.tif") / 1024, "within 2 %", size("page.tif") <= 1.02 * size("magick.tif"), unit="kB")
        run(scan + ["--format", "png", "page.png"], work)
        shutil.copy(os.path.join(work, "page.png"), os.path.join(work, "optimised.png"))
        run(["optipng", "-quiet", "-o1", "optimised.png"], work)
        report("PNG size, %s A4 300 dpi, vs optipng -o1 of it" % image_type, size("page.png") / 1024,
               size("optimised.png") / 1024, "within 2 %", size("page.png") <= 1.02 * size("optimised.png"), unit="kB")
        if reference:
            png_writer_times(kdscan, reference, image_type, work, runs)
    if not reference:
        print("(the PNG writer's time against an earlier build: give --reference DIR, a build tree of it)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--reference", help="a build tree of an earlier kdscan, whose PNG writer is timed beside ours")
    args = parser.parse_args()
    kdscan = os.path.abspath(os.path.join(args.build, "bin", "kdscan"))
    if not os.path.exists(kdscan):
        sys.exit("benchmark: no %s (build first: ./kd build)" % kdscan)
    for tool in (CONVERT, "/usr/bin/optipng"):
        if not os.path.exists(tool):
            sys.exit("benchmark: %s is missing (./kd installs it)" % tool)
    work = tempfile.mkdtemp(prefix="kdscan-bench-")
    os.environ.pop("KD_TESTING", None)
    os.environ["XDG_CONFIG_HOME"] = work   # the model's defaults, not the saved settings of whoever runs it
    try:
        scans_against_cp(kdscan, work, args.runs)
        fast_start(kdscan, work, args.runs)
        peak_memory(kdscan, work)
        colours_and_convert(kdscan, work, args.runs)
        output_sizes(kdscan, work, args.runs,
                     os.path.abspath(args.reference) if args.reference else None)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
