#!/usr/bin/env python3
"""Fails when a library source under src/ includes a header of a layer it may not use.

The build gives each layer an include root holding its own folder only, so a
header of a layer above does not compile. What linking cannot say, this check
does: game/ and daily/ stand on the door layer and the PC but include no
serial/ header themselves, and host/ sees only the PC. daily -> game -> door layer (door/, door/terminal/,
serial/) -> pc <- host, the host implementing the PC's ports. main.cpp wires
them all, and the tests beside the code may reach any layer to build their
machines.

Usage: check_layers.py [SRC_DIR]   (default: the src/ beside this script's folder)
"""

import pathlib
import re
import sys

# Each folder under src/ and the folders its headers may come from. The most
# specific folder wins: door/terminal/ is door.
ALLOWED = {
    "pc": {"pc"},
    "host": {"pc", "host"},
    "serial": {"serial", "pc"},
    "door": {"door", "serial", "pc"},
    "game": {"game", "door", "pc"},
    "daily": {"daily", "game", "door", "pc"},
    "league": {"league", "daily", "game", "door", "pc"},
    "tools": {"tools", "league", "daily", "game", "door", "serial", "pc", "host"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(path):
    """The layer a path relative to src/ belongs to, or None."""
    best = None
    for layer in ALLOWED:
        if path == layer or path.startswith(layer + "/"):
            if best is None or len(layer) > len(best):
                best = layer
    return best


def check(src):
    faults = []
    for file in sorted(src.rglob("*")):
        if file.suffix not in (".cpp", ".h") or file.name.endswith("_test.cpp"):
            continue
        relative = file.relative_to(src).as_posix()
        if "/" not in relative:
            continue  # main.cpp wires every layer
        layer = layer_of(relative)
        if layer is None:
            faults.append(f"{relative}: lies in no layer this check knows")
            continue
        for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = layer_of(match.group(1))
            if target not in ALLOWED[layer]:
                allowed = ", ".join(sorted(ALLOWED[layer]))
                faults.append(f'{relative}:{number}: includes "{match.group(1)}"; {layer}/ may include only {allowed}')
    return faults


def main():
    src = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "src"
    if not src.is_dir():
        print(f"check_layers: {src} is not a folder", file=sys.stderr)
        return 2
    faults = check(src)
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"check_layers: {len(faults)} include(s) point up or out of the layers", file=sys.stderr)
        return 1
    print("check_layers: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
