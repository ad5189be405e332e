#!/usr/bin/env python3
"""Prints a level's map with its item lines drawn in, and row numbers as item lines count them.

    tools/level_sketch.py data/levels/level014.txt [...]

Row 0 is the last map row, column 0 the left edge, as in `at=C,R`. Items are drawn over the
tiles with one letter each (lower case for buttons, upper case for what they drive); a fence
from `at` to `to` fills its run. Any letter left on a tile it should not be on shows at once.
"""
import re
import sys

MARKS = {
    "coin": "c", "powerup": "p", "laser": "L", "laser-button": "l", "laser-slow-button": "s",
    "laser-reset": "r", "gate": "D", "gate-button": "d", "plate": "_", "plate4": "4",
    "box": "X", "barrier": "B", "barrier-switch": "b", "trap-tile": "t", "safe-tile": "e",
    "platform": "=", "mover-button": "m", "turn-gate": "T", "turn-button": "n",
    "goal-lock": "k", "cannon": "C",
}


def cells(a, b):
    (c0, r0), (c1, r1) = a, b
    if c0 == c1:
        return [(c0, r) for r in range(min(r0, r1), max(r0, r1) + 1)]
    return [(c, r0) for c in range(min(c0, c1), max(c0, c1) + 1)]


def sketch(path):
    lines = open(path, encoding="utf-8").read().splitlines()
    rows, items, in_map = [], [], False
    for line in lines:
        s = line.strip()
        if s == "map":
            in_map = True
        elif s == "end":
            in_map = False
        elif in_map:
            rows.append(list(s.split()[0]))
        elif s and not s.startswith("#"):
            items.append(s)
    height = len(rows)
    grid = [r[:] for r in rows]
    for item in items:
        kind = item.split()[0]
        kv = dict(re.findall(r"(\w+)=(\S+)", item))
        if kind not in MARKS or "at" not in kv or "," not in kv["at"]:
            continue
        at = tuple(int(v) for v in kv["at"].split(","))
        to = tuple(int(v) for v in kv["to"].split(",")) if "to" in kv else at
        run = cells(at, to) if kind != "platform" else cells(at, to)
        for c, r in run:
            y = height - 1 - r
            if 0 <= y < height and 0 <= c < len(grid[y]):
                grid[y][c] = MARKS[kind]
    print(path)
    print("      " + "".join(str(c % 10) for c in range(len(grid[0]))))
    for y, row in enumerate(grid):
        print(f"  {height - 1 - y:2d}  " + "".join(row))


if __name__ == "__main__":
    for p in sys.argv[1:]:
        sketch(p)
