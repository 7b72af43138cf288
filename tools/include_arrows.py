#!/usr/bin/env python3
"""The include arrows between the driver's rooms, and whether they all point down.

The driver's folders are rooms on floors: a room may include rooms on lower
floors, and on its own floor one room may stand on another, but never both
ways.  This script lists every arrow "room -> room (count)" found in the
sources' #include lines and exits with 1 when an arrow points up, when two
rooms include each other, or when a source lies in a room with no floor.

    include_arrows.py [DRIVER_DIR]
"""

import os
import re
import sys

# Lowest floor first.
FLOORS = [
    ("core", "models"),       # blocks, profiles, result codes, guards, library state
    ("link",),                # the device channel and the scanner's protocol
    ("page",),                # the page record, the transfer pump, the progress panel
    ("colour", "scan"),       # the colour passes; the page scan and its file
    ("preview",),             # the prescan, the preview control, the rulers
    ("setup",),               # the setup and Options dialogs
    ("exports",),             # the entry points: a thin roof
]

SOURCE_ENDINGS = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def floor_of(room):
    for level, rooms in enumerate(FLOORS):
        if room in rooms:
            return level
    return None


def room_of_include(name, rooms):
    first = name.split("/", 1)[0]
    return first if "/" in name and first in rooms else None


def collect_arrows(driver_dir):
    rooms = sorted(d for d in os.listdir(driver_dir) if os.path.isdir(os.path.join(driver_dir, d)))
    arrows = {}
    unplaced = []
    for room in rooms:
        sources = []
        for folder, _, files in os.walk(os.path.join(driver_dir, room)):
            sources += [os.path.join(folder, f) for f in files if f.endswith(SOURCE_ENDINGS)]
        if sources and floor_of(room) is None:
            unplaced.append(room)
        for path in sorted(sources):
            with open(path, encoding="utf-8") as source:
                for line in source:
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = room_of_include(match.group(1), rooms)
                    if target is None or target == room:
                        continue
                    arrows.setdefault((room, target), []).append(os.path.relpath(path, driver_dir))
    return arrows, unplaced


def judge(arrows):
    faults = []
    for (source, target), files in sorted(arrows.items()):
        lower, upper = floor_of(source), floor_of(target)
        if lower is None or upper is None:
            continue
        if upper > lower:
            faults.append(f"upward: {source} -> {target} ({', '.join(sorted(set(files)))})")
        elif (target, source) in arrows and source < target:
            faults.append(f"both ways: {source} <-> {target}")
    return faults


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    driver_dir = argv[1] if len(argv) > 1 else os.path.join(here, "..", "driver")
    arrows, unplaced = collect_arrows(driver_dir)
    for (source, target), files in sorted(arrows.items(), key=lambda a: (-(floor_of(a[0][0]) or 0), a[0])):
        print(f"{source} -> {target} ({len(files)})")
    faults = judge(arrows) + [f"no floor for room: {room}" for room in unplaced]
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
