"""What the benchmarks measure of child processes, in one place: the wall
time of one run, commands run side by side (in turn each round, A B A B, so
that all of them see the same machine state) with the median of each, the
peak resident memory through GNU time (a small parent: a python parent's own
memory would count until the child's exec, and an earlier, larger child
would mask a smaller one in RUSAGE_CHILDREN), and the one-line report of a
figure against its target."""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run(command, cwd):
    """Wall time of one run; a failure ends the benchmark with its message."""
    start = time.perf_counter()
    child = subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if child.returncode != 0:
        sys.exit("benchmark: %s failed (%d): %s" % (" ".join(command), child.returncode, child.stderr.decode()))
    return elapsed


def side_by_side(commands, cwd, runs, settle=True):
    """The median wall time of each command, the commands run in turn each
    round.  With `settle`, each run starts with nothing of the last one still
    to be written to the disk, which would otherwise slow whichever came next."""
    times = [[] for _ in commands]
    for _ in range(runs):
        for i, command in enumerate(commands):
            if settle:
                os.sync()
            times[i].append(run(command, cwd))
    return [statistics.median(t) for t in times]


def peak_kb(command, cwd):
    """Peak resident memory of one run, in kB."""
    with tempfile.NamedTemporaryFile("r") as report:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + command, cwd=cwd,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        return int(report.read().strip().splitlines()[-1])


def report(name, mine, reference, target_text, met, unit="s"):
    """One figure: ours, the reference's, their ratio, and whether the target is met."""
    print("%-62s %9.4f %s vs %9.4f %s  ratio %6.2f  (target %s: %s)"
          % (name, mine, unit, reference, unit, mine / reference, target_text, "met" if met else "MISSED"))
