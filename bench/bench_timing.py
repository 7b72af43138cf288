"""What the benchmarks measure of one child process: its wall time, and its
peak resident memory through GNU time (a small parent: a python parent's
own memory would count until the child's exec, and an earlier, larger child
would mask a smaller one in RUSAGE_CHILDREN)."""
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


def peak_kb(command, cwd):
    """Peak resident memory of one run, in kB."""
    with tempfile.NamedTemporaryFile("r") as report:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + command, cwd=cwd,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        return int(report.read().strip().splitlines()[-1])
