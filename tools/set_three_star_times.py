#!/usr/bin/env python3
"""Sets every shipped level's three-star time from the automated player's clear time.

    tools/set_three_star_times.py build/vexol              every shipped level
    tools/set_three_star_times.py build/vexol 14 20-29     only these levels

Runs `vexol --headless --autoplay all` (or `--autoplay N` for each level named), and for
each cleared level writes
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
ONE = re.compile(r"^level (\d+): (cleared|not cleared.*?), time ([\d.]+) s, coins (\d+)/(\d+)")


def chosen_levels(args):
    levels = []
    for a in args:
        first, _, last = a.partition("-")
        if not first.isdigit() or (last and not last.isdigit()):
            sys.exit(f"not a level number or range: {a}\n{__doc__}")
        levels += range(int(first), int(last or first) + 1)
    return levels


def autoplay(binary, levels):
    """The lines of the runs and whether every run exited 0."""
    if not levels:
        run = subprocess.run([binary, "--headless", "--autoplay", "all"],
                             capture_output=True, text=True, check=False)
        return run.stdout, [(ROW, l) for l in run.stdout.splitlines()], run.returncode == 0
    out, lines, ok = "", [], True
    for n in levels:
        run = subprocess.run([binary, "--headless", "--autoplay", str(n)],
                             capture_output=True, text=True, check=False)
        out += run.stdout
        lines += [(ONE, l) for l in run.stdout.splitlines()]
        ok = ok and run.returncode == 0
    return out, lines, ok


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    levels = pathlib.Path(__file__).resolve().parent.parent / "data" / "levels"
    out, lines, ran_ok = autoplay(sys.argv[1], chosen_levels(sys.argv[2:]))
    print(out, end="")
    failed = False
    for pattern, line in lines:
        m = pattern.match(line)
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
    sys.exit(1 if failed or not ran_ok else 0)


if __name__ == "__main__":
    main()
