#!/usr/bin/python3
"""Figures of the Python package norvo, best of a few repeats:

  run      steps per second of norvo.run without views (a run of 1,000,000
           steps in the default world, the log not formatted), with views
           (examples/default), and of log_bytes() on the long run
  step     sim.step() calls per second from Python
  steps    steps per second of sim.steps(n)
  ranges   scenario.ranges points per second, in the default world and in
           worlds of 100 and 1,000 walls and circles, 1,000,000 points a call
           (shared among the cores) and on one thread (threads=1), 1,000
           points a call, and a row of xs against one y (broadcast)
  nearest  scenario.nearest points per second, as ranges
  motion   motion_split and motion_apply poses per second, 1,000,000 a call
  odometry norvo.run with odometry, steps per second

Usage: PYTHONPATH=build/python bench/python_bench.py [--repeats N]
"""
import argparse
import pathlib
import sys
import time

import numpy as np

import norvo

EXAMPLE = pathlib.Path(__file__).resolve().parents[1] / "examples" / "default"


def best(function, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        function()
        times.append(time.perf_counter() - start)
    return min(times)


def endless(scenario):
    """The scenario's world under one go-to whose reach is never met."""
    return norvo.Scenario(start=scenario.start, circles=scenario.circles, walls=scenario.walls,
                          commands=[("g", 0.0, 0.0, 0.0)])


def world_of(items, seed=1):
    generator = np.random.default_rng(seed)
    circles = np.column_stack([generator.uniform(-10, 10, items // 2), generator.uniform(-10, 10, items // 2),
                               generator.uniform(0.05, 0.3, items // 2)])
    starts = generator.uniform(-10, 10, (items - items // 2, 2))
    walls = np.hstack([starts, starts + generator.uniform(-0.5, 0.5, starts.shape)])
    return norvo.Scenario(circles=circles, walls=walls)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--repeats", type=int, default=5)
    repeats = parser.parse_args().repeats
    default = norvo.Scenario.load(EXAMPLE)
    long_run = endless(default)
    steps = 1_000_000

    seconds = best(lambda: norvo.run(long_run, max_steps=steps), repeats)
    print(f"run        {steps / seconds / 1e6:8.2f} M steps/s   (norvo.run, {steps} steps, no views)")
    seconds = best(lambda: norvo.run(default, views=True), repeats)
    print(f"run views  {2272 / seconds / 1e3:8.0f} k steps/s   (norvo.run of examples/default with its views)")
    run = norvo.run(long_run, max_steps=steps)
    seconds = best(run.log_bytes, repeats)
    print(f"log_bytes  {steps / seconds / 1e6:8.2f} M steps/s   ({len(run.log_bytes()) / 1e6:.0f} MB)")

    calls = 300_000

    def step_loop():
        simulation = norvo.Simulation(long_run)
        step = simulation.step
        for _ in range(calls):
            step()

    seconds = best(step_loop, repeats)
    print(f"step       {calls / seconds / 1e3:8.0f} k calls/s   (sim.step() from Python)")
    seconds = best(lambda: norvo.Simulation(long_run).steps(steps), repeats)
    print(f"steps      {steps / seconds / 1e6:8.2f} M steps/s   (sim.steps({steps}))")

    generator = np.random.default_rng(2)
    points = 1_000_000
    xs = generator.uniform(-10, 10, points)
    ys = generator.uniform(-10, 10, points)
    worlds = [("default", default), ("100 items", world_of(100)), ("1000 items", world_of(1000))]
    has_threads = hasattr(default, "nearest")  # a build before the thread setting has neither
    for method in ["ranges", "nearest"] if has_threads else ["ranges"]:
        for name, scenario in worlds:
            call = getattr(scenario, method)
            seconds = best(lambda: call(xs, ys), repeats)
            print(f"{method:10s} {points / seconds / 1e6:8.2f} M points/s  ({name}: {len(scenario.circles)} circles, "
                  f"{len(scenario.walls)} walls; {points} points a call)")
            if has_threads:
                seconds = best(lambda: call(xs, ys, threads=1), repeats)
                print(f"{method:10s} {points / seconds / 1e6:8.2f} M points/s  ({name}, threads=1)")
    small = 1000
    seconds = best(lambda: [default.ranges(xs[i:i + small], ys[i:i + small]) for i in range(0, points, small)], repeats)
    print(f"ranges     {points / seconds / 1e6:8.2f} M points/s  (default, {small} points a call, one thread)")
    if not has_threads:
        return 0
    seconds = best(lambda: default.ranges(xs, 0.0), repeats)
    print(f"ranges     {points / seconds / 1e6:8.2f} M points/s  (default, ranges(xs, 0.0), broadcast)")

    x0, y0, t0, x1, y1, t1 = generator.uniform(-10, 10, (6, points))
    seconds = best(lambda: norvo.motion_split(x0, y0, t0, x1, y1, t1), repeats)
    print(f"motion     {points / seconds / 1e6:8.2f} M poses/s   (motion_split, {points} a call)")
    seconds = best(lambda: norvo.motion_apply(x0, y0, t0, x1, y1, t1), repeats)
    print(f"motion     {points / seconds / 1e6:8.2f} M poses/s   (motion_apply, {points} a call)")
    seconds = best(lambda: norvo.run(long_run, max_steps=steps, odometry=(0.01, 0.01, 0.01, 0.01)), repeats)
    print(f"odometry   {steps / seconds / 1e6:8.2f} M steps/s   (norvo.run with odometry, {steps} steps, no views)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
