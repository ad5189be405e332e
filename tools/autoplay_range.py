#!/usr/bin/env python3
"""Plays a range of levels with the automated player, several at a time.

    tools/autoplay_range.py build/release/vexol 81-90 [-j 4]

Prints each level's line as `vexol --headless --autoplay N` gives it, in level order,
and exits 1 when one was not cleared. Quicker than `--autoplay all` while a batch of
levels is being made; the three-star times still come from tools/set_three_star_times.py.
"""
import argparse
import concurrent.futures
import subprocess
import sys


def levels(ranges):
    out = []
    for part in ranges.split(","):
        first, _, last = part.partition("-")
        out.extend(range(int(first), int(last or first) + 1))
    return out


def play(binary, n):
    run = subprocess.run([binary, "--headless", "--autoplay", str(n)],
                         capture_output=True, text=True, check=False)
    return run.returncode, (run.stdout.strip() or run.stderr.strip())


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("binary")
    ap.add_argument("levels", help="e.g. 81-90 or 81,84,90-95")
    ap.add_argument("-j", type=int, default=4)
    args = ap.parse_args()
    numbers = levels(args.levels)
    with concurrent.futures.ThreadPoolExecutor(args.j) as pool:
        results = list(pool.map(lambda n: play(args.binary, n), numbers))
    failed = False
    for code, line in results:
        print(line)
        failed |= code != 0
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
