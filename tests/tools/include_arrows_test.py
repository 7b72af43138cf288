#!/usr/bin/env python3
"""The include check on small driver trees: downward arrows pass; an upward
arrow, two rooms that include each other, and a room with no floor fail."""

import os
import subprocess
import sys
import tempfile

SCRIPT = sys.argv[1]


def run(files, host=False):
    with tempfile.TemporaryDirectory(prefix="kd-arrows-") as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as out:
                out.write(text)
        result = subprocess.run([sys.executable, SCRIPT] + (["--host"] if host else []) + [root],
                                capture_output=True, text=True)
    return result.returncode, result.stdout, result.stderr


CASES = [
    ("downward arrows and own-room includes pass",
     {"scan/a.cpp": '#include "page/p.h"\n#include "core/c.h"\n#include "a.h"\n',
      "page/p.h": '#include "link/l.h"\n', "link/l.h": "", "core/c.h": '#include "platform.h"\n'},
     0, ["scan -> page (1)", "scan -> core (1)", "page -> link (1)"], ""),
    ("an upward arrow fails",
     {"core/c.cpp": '#include "scan/s.h"\n', "scan/s.h": ""},
     1, ["core -> scan (1)"], "upward: core -> scan (core/c.cpp)"),
    ("two rooms of one floor both ways fail",
     {"scan/s.cpp": '#include "colour/c.h"\n', "colour/c.cpp": '#include "scan/s.h"\n', "colour/c.h": "", "scan/s.h": ""},
     1, [], "both ways: colour <-> scan"),
    ("a room with no floor fails",
     {"attic/x.cpp": '#include "core/c.h"\n', "core/c.h": ""},
     1, [], "no floor for room: attic"),
]

# The host names its includes by file alone; its fronts stand apart.
HOST_CASES = [
    ("a front over common and the session passes",
     {"gui/w.cpp": '#include "front_options.h"\n#include "scan_job.h"\n', "common/front_options.h": "",
      "session/scan_job.h": '#include "failure.h"\n', "base/failure.h": ""},
     0, ["gui -> common (1)", "gui -> session (1)", "session -> base (1)"], ""),
    ("one front including another fails",
     {"gui/w.cpp": '#include "command_line.h"\n', "cli/command_line.h": ""},
     1, ["gui -> cli (1)"], "between fronts: gui -> cli (gui/w.cpp)"),
    ("the session including a front fails",
     {"session/s.cpp": '#include "web_service.h"\n', "serve/web_service.h": ""},
     1, [], "upward: session -> serve (session/s.cpp)"),
]

failures = 0
for host, (name, files, code, lines, fault) in [(False, c) for c in CASES] + [(True, c) for c in HOST_CASES]:
    rc, out, err = run(files, host)
    problems = []
    if rc != code:
        problems.append(f"exit {rc}, expected {code}")
    problems += [f"missing arrow line {line!r}" for line in lines if line not in out.splitlines()]
    if fault and fault not in err:
        problems.append(f"missing fault {fault!r} in {err!r}")
    if not fault and err:
        problems.append(f"unexpected faults {err!r}")
    for problem in problems:
        print(f"FAIL {name}: {problem}")
    failures += bool(problems)
sys.exit(1 if failures else 0)
