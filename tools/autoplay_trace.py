#!/usr/bin/env python3
"""Draws where the automated player rolled the ball over a level's map.

    VEXOL_AUTOPLAY_TRACE=1 build/vexol --headless --autoplay 7 2>trace.txt
    tools/autoplay_trace.py data/levels/level007.txt trace.txt

Each tile is drawn as 4 by 2 characters; '*' marks the ball's track, 'o' where it ended.
"""
import re
import sys

SUB_X, SUB_Z = 4, 2


def read_map(path):
    rows, inside = [], False
    for line in open(path, encoding="utf-8"):
        text = line.rstrip("\r\n")
        stripped = text.strip()
        if stripped == "map":
            inside = True
        elif stripped == "end":
            inside = False
        elif inside:
            rows.append(stripped.split()[0])
    return rows


def main():
    rows = read_map(sys.argv[1])
    width, height = len(rows[0]), len(rows)
    canvas = [[rows[r // SUB_Z][c // SUB_X] for c in range(width * SUB_X)]
              for r in range(height * SUB_Z)]
    track = []
    for line in open(sys.argv[2], encoding="utf-8"):
        m = re.match(r"t\s+\S+\s+at\s+(\S+)\s+(\S+)", line)
        if m:
            track.append((float(m.group(1)), float(m.group(2))))
    for i, (x, z) in enumerate(track):
        col = int((x + width / 2) * SUB_X)
        row = int((height / 2 - z) * SUB_Z)  # the map's first row is the far end
        if 0 <= row < len(canvas) and 0 <= col < len(canvas[0]):
            canvas[row][col] = "o" if i == len(track) - 1 else "*"
    print("\n".join("".join(r) for r in canvas))


if __name__ == "__main__":
    main()
