#!/usr/bin/env python3
"""Sets every shipped level's three-star time from the automated player's clear time.

    tools/set_three_star_times.py build/vexol

Runs `vexol --headless --autoplay all`, and for each cleared level writes
three-star-time = clear time x 1.5, rounded up to whole seconds, into its file in
data/levels/, with the comment line "# Three stars: ..." stating the measured time.
Run it after a change to physics, control or a level, and review the diff.
"""
import math
import pathlib
import re
import subprocess
import sys

MARGIN = 1.5
ROW = re.compile(r"^\s*(\d+)\s+.*?\s(cleared|not cleared.*?)\s+([\d.]+) s\s+\d+ s\s+(\d+)/(\d+)")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    levels = pathlib.Path(__file__).resolve().parent.parent / "data" / "levels"
    run = subprocess.run([sys.argv[1], "--headless", "--autoplay", "all"],
                         capture_output=True, text=True, check=False)
    print(run.stdout, end="")
    failed = False
    for line in run.stdout.splitlines():
        m = ROW.match(line)
        if not m:
            continue
        number, result, seconds = int(m.group(1)), m.group(2), float(m.group(3))
        if result != "cleared":
            print(f"level {number} was not cleared; its time is left as it is", file=sys.stderr)
            failed = True
            continue
        stars = math.ceil(seconds * MARGIN)
        path = levels / f"level{number:03d}.txt"
        text = path.read_text(encoding="utf-8")
        note = (f"# Three stars: the automated player clears it in {seconds:.2f} s "
                f"({m.group(4)} of {m.group(5)} coins); x {MARGIN}, rounded up: {stars} s.")
        text, n1 = re.subn(r"(?m)^three-star-time[ \t]+\d+[ \t]*$",
                           f"three-star-time {stars}", text)
        text, n2 = re.subn(r"(?m)^# Three stars:[^\n]*$", note, text)
        if n1 != 1 or n2 != 1:
            print(f"{path}: expected one 'three-star-time' line and one '# Three stars:' line",
                  file=sys.stderr)
            failed = True
            continue
        path.write_text(text, encoding="utf-8")
    sys.exit(1 if failed or run.returncode != 0 else 0)


if __name__ == "__main__":
    main()
