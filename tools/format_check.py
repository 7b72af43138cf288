#!/usr/bin/env python3
"""Whether every C and C++ source of the tree follows the one .clang-format.

Lists each file clang-format would change and exits with 1 when there is
one; `format_check.py --fix` rewrites them instead.  The tree's own files are
those git tracks; outside a checkout, every source below the top folder
except build trees.

    format_check.py [--fix] [TOP]
"""

import concurrent.futures
import os
import shutil
import subprocess
import sys

ENDINGS = (".c", ".cpp", ".h")


def sources(top):
    try:
        listed = subprocess.run(["git", "-C", top, "ls-files", "-z", "--", "*.c", "*.cpp", "*.h"],
                                check=True, capture_output=True).stdout.decode().split("\0")
        return sorted(os.path.join(top, name) for name in listed if name)
    except (OSError, subprocess.CalledProcessError):
        found = []
        for folder, dirs, files in os.walk(top):
            dirs[:] = [d for d in dirs if not d.startswith(("build", "."))]
            found += [os.path.join(folder, f) for f in files if f.endswith(ENDINGS)]
        return sorted(found)


def differs(clang_format, path):
    with open(path, "rb") as source:
        wanted = subprocess.run([clang_format, "--style=file", "--assume-filename=" + path],
                                stdin=source, check=True, capture_output=True).stdout
    with open(path, "rb") as source:
        return source.read() != wanted


def main(argv):
    fix = "--fix" in argv
    args = [a for a in argv if a != "--fix"]
    top = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    clang_format = shutil.which("clang-format")
    if not clang_format:
        print("format_check: clang-format is not installed", file=sys.stderr)
        return 2
    files = sources(top)
    if fix:
        subprocess.run([clang_format, "-i", "--style=file"] + files, check=True)
        return 0
    with concurrent.futures.ThreadPoolExecutor() as pool:
        verdicts = list(pool.map(lambda path: differs(clang_format, path), files))
    wrong = [path for path, bad in zip(files, verdicts) if bad]
    for path in wrong:
        print("format_check: %s differs from .clang-format (tools/format_check.py --fix)" % os.path.relpath(path, top))
    print("format_check: %d sources checked, %d differ" % (len(files), len(wrong)))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
