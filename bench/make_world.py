#!/usr/bin/python3
"""Writes a random world and a command list into a folder, for the whole-
process benchmarks and the comparisons of logs and bitmaps between builds.

usage: make_world.py FOLDER OBJECTS [--seed N] [--steps N] [--odd SHARE]

OBJECTS obstacles spread over [-100, 100] on both axes, half circles of
radius up to 1 and half walls of length up to 2, the robot at the origin,
as bench/bench_dir's RandomWorld draws them (not the same numbers). The
robot turns slowly for --steps steps (a 'u' command of steps / 10 time
units). --odd gives the share of entries made degenerate or not finite, as
the lenient readers make them of typos: zero-length walls, radii of zero
or below, nan and inf fields, coordinates of 1e200.
"""
import argparse
import os
import random

parser = argparse.ArgumentParser()
parser.add_argument("folder")
parser.add_argument("objects", type=int)
parser.add_argument("--seed", type=int, default=1)
parser.add_argument("--steps", type=int, default=20000)
parser.add_argument("--odd", type=float, default=0.0)
args = parser.parse_args()

rng = random.Random(args.seed)
os.makedirs(args.folder, exist_ok=True)
odd_values = ["nan", "inf", "-inf", "1e200", "-1e200"]


def odd():
    return rng.choice(odd_values)


circles = args.objects // 2
walls = args.objects - circles
lines = ["0 0 0.3 0.5", str(circles)]
for _ in range(circles):
    x, y, r = rng.uniform(-100, 100), rng.uniform(-100, 100), rng.uniform(0, 1)
    if rng.random() < args.odd:
        kind = rng.randrange(3)
        if kind == 0:
            r = -r
        elif kind == 1:
            r = 0.0
        else:
            lines.append(f"{x!r} {odd()} {r!r}")
            continue
    lines.append(f"{x!r} {y!r} {r!r}")
for _ in range(walls):
    x, y = rng.uniform(-100, 100), rng.uniform(-100, 100)
    bx, by = x + rng.uniform(-1, 1), y + rng.uniform(-1, 1)
    if rng.random() < args.odd:
        if rng.randrange(2) == 0:
            bx, by = x, y
        else:
            lines.append(f"{odd()} {y!r} {bx!r} {by!r}")
            continue
    lines.append(f"{x!r} {y!r} {bx!r} {by!r}")
with open(os.path.join(args.folder, "auv.txt"), "w") as world:
    world.write("\n".join(lines) + "\n")
with open(os.path.join(args.folder, "controller.txt"), "w") as commands:
    commands.write(f"1\nu 0.3 0.31 {args.steps / 10!r}\n")
