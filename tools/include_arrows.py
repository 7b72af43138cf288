#!/usr/bin/env python3
"""The include arrows between the rooms of the driver or the host, and whether they all point down.

The driver's folders are rooms on floors: a room may include rooms on lower
floors, and on its own floor one room may stand on another, but never both
ways.  The host's floors are the same, except that its fronts (cli, gui,
serve) stand side by side: none of them includes another.  This script lists
every arrow "room -> room (count)" found in the sources' #include lines and
exits with 1 when an arrow points up, when two rooms include each other or
two fronts one another, or when a source lies in a room with no floor.

The driver names its includes by room ("page/page_record.h"); the host by
file name alone ("scan_job.h"), found in whichever room holds that file.

    include_arrows.py [DRIVER_DIR]
    include_arrows.py --host HOST_DIR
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

# The host's floors, lowest first; a floor whose rooms stand apart is marked.
HOST_FLOORS = [
    ("base",),                # the one way to report a failure
    ("modules",),             # kdscan's own modules found and loaded
    ("output",),              # the page writers, their placement
    ("session",),             # one driver, its device, a scan job
    ("common",),              # what the fronts share: option reading, help, --model
    ("cli", "gui", "serve"),  # the fronts, side by side
    ("main",),                # the entry: the command table
]
APART = {("cli", "gui", "serve")}

SOURCE_ENDINGS = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def floor_of(room, floors):
    for level, rooms in enumerate(floors):
        if room in rooms:
            return level
    return None


def apart(source, target, floors):
    level = floor_of(source, floors)
    return level is not None and level == floor_of(target, floors) and floors[level] in APART


def sources_of(top, room):
    found = []
    for folder, _, files in os.walk(os.path.join(top, room)):
        found += [os.path.join(folder, f) for f in files if f.endswith(SOURCE_ENDINGS)]
    return sorted(found)


def room_of_include(name, rooms, rooms_by_file):
    first = name.split("/", 1)[0]
    if "/" in name:
        return first if first in rooms else None
    return rooms_by_file.get(name)


def collect_arrows(top, floors):
    rooms = sorted(d for d in os.listdir(top) if os.path.isdir(os.path.join(top, d)))
    sources = {room: sources_of(top, room) for room in rooms}
    # A bare file name belongs to the one room that holds a file of that name.
    rooms_by_file = {}
    for room, paths in sources.items():
        for path in paths:
            rooms_by_file.setdefault(os.path.basename(path), room)
    arrows = {}
    unplaced = [room for room in rooms if sources[room] and floor_of(room, floors) is None]
    for room in rooms:
        for path in sources[room]:
            with open(path, encoding="utf-8") as source:
                for line in source:
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = room_of_include(match.group(1), rooms, rooms_by_file)
                    if target is None or target == room:
                        continue
                    arrows.setdefault((room, target), []).append(os.path.relpath(path, top))
    return arrows, unplaced


def judge(arrows, floors):
    faults = []
    for (source, target), files in sorted(arrows.items()):
        lower, upper = floor_of(source, floors), floor_of(target, floors)
        if lower is None or upper is None:
            continue
        listed = ", ".join(sorted(set(files)))
        if upper > lower:
            faults.append(f"upward: {source} -> {target} ({listed})")
        elif apart(source, target, floors):
            faults.append(f"between fronts: {source} -> {target} ({listed})")
        elif (target, source) in arrows and source < target:
            faults.append(f"both ways: {source} <-> {target}")
    return faults


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    args = argv[1:]
    floors = FLOORS
    default = os.path.join(here, "..", "driver")
    if args and args[0] == "--host":
        floors, default, args = HOST_FLOORS, os.path.join(here, "..", "host"), args[1:]
    top = args[0] if args else default
    arrows, unplaced = collect_arrows(top, floors)
    for (source, target), files in sorted(arrows.items(), key=lambda a: (-(floor_of(a[0][0], floors) or 0), a[0])):
        print(f"{source} -> {target} ({len(files)})")
    faults = judge(arrows, floors) + [f"no floor for room: {room}" for room in unplaced]
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
