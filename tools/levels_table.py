#!/usr/bin/env python3
"""The shipped levels as the automated player clears them: one table a stage for the README.

    tools/levels_table.py build/release/vexol            print the tables and the ramp check
    tools/levels_table.py build/release/vexol --readme   also rewrite the README's level tables

Runs `vexol --headless --autoplay all --figures` once. Each row takes the level's name from
the run and its idea from its file: the first sentence of the header comment after the
"# Level N: Name." line. With --readme the text between the two marker comments
"<!-- levels-table -->" and "<!-- /levels-table -->" in README.md is replaced.

The ramp check prints each level scoring below 0.6 of the level ten before it in its stage (the data
test in tests/game/AutoPlay_test.cpp fails the same levels) and each level not cleared.
"""
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
LEVELS = ROOT / "data" / "levels"
README = ROOT / "README.md"
BEGIN, END = "<!-- levels-table -->", "<!-- /levels-table -->"
RAMP_FLOOR = 0.6
STAGE = re.compile(r"^Stage (\d+): (.*)$")


def idea(number):
    """The first sentence of the level's header comment after its title line."""
    text = (LEVELS / f"level{number:03d}.txt").read_text(encoding="utf-8")
    words = []
    for line in text.splitlines()[1:]:
        if not line.startswith("#"):
            break
        body = line[1:].strip()
        if not body or body.startswith("Three stars:"):
            break
        words.append(body)
    paragraph = " ".join(words)
    m = re.match(r"(.+?[.!?])(\s|$)", paragraph)
    sentence = m.group(1) if m else paragraph
    return sentence.replace("|", "/")


def run(binary):
    out = subprocess.run([binary, "--headless", "--autoplay", "all", "--figures"],
                         capture_output=True, text=True, check=False).stdout
    stages, rows, summary = {}, [], ""
    stage = None
    for line in out.splitlines():
        m = STAGE.match(line)
        if m:
            stage = int(m.group(1))
            stages[stage] = m.group(2)
            continue
        if " cleared; " in line:
            summary = line
        cols = [c.strip() for c in line.strip().strip("|").split("|")]
        if stage is None or len(cols) != 11 or not cols[0].isdigit():
            continue
        rows.append({
            "stage": stage, "level": int(cols[0]), "name": cols[1], "cleared": cols[2] == "yes",
            "time": float(cols[3]), "stars": int(cols[4]), "coins": cols[5],
            "difficulty": float(cols[10]),
        })
    return stages, rows, summary


def tables(stages, rows):
    out = []
    for stage, look in sorted(stages.items()):
        out.append(f"**Stage {stage}: {look}**\n")
        out.append("| level | name | idea | clear | coins | three stars | difficulty |")
        out.append("|---:|---|---|---:|---:|---:|---:|")
        for r in rows:
            if r["stage"] != stage:
                continue
            clear = f'{r["time"]:.2f} s' if r["cleared"] else "not cleared"
            out.append(f'| {r["level"]} | {r["name"]} | {idea(r["level"])} | {clear} | '
                       f'{r["coins"]} | {r["stars"]} s | {r["difficulty"]:.1f} |')
        out.append("")
    return "\n".join(out)


def ramp(rows):
    by = {r["level"]: r for r in rows}
    faults = []
    for r in rows:
        if not r["cleared"]:
            faults.append(f'level {r["level"]} is not cleared')
        before = by.get(r["level"] - 10)
        if before and before["stage"] == r["stage"] and r["difficulty"] < RAMP_FLOOR * before["difficulty"]:
            faults.append(f'level {r["level"]} scores {r["difficulty"]:.1f}, below '
                          f'{RAMP_FLOOR} x {before["difficulty"]:.1f} of level {before["level"]}')
    return faults


def main():
    args = sys.argv[1:]
    if not args or args[0].startswith("-"):
        sys.exit(__doc__)
    stages, rows, summary = run(args[0])
    text = tables(stages, rows)
    print(text)
    print(summary)
    faults = ramp(rows)
    for f in faults:
        print("ramp:", f, file=sys.stderr)
    if "--readme" in args:
        readme = README.read_text(encoding="utf-8")
        a, b = readme.find(BEGIN), readme.find(END)
        if a < 0 or b < a:
            sys.exit(f"README.md: expected the markers {BEGIN} and {END}")
        readme = readme[:a + len(BEGIN)] + "\n\n" + summary + "\n\n" + text + "\n" + readme[b:]
        README.write_text(readme, encoding="utf-8")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
