"""The stepping simulation, pickling, and runs on threads at once."""
import functools
import pickle
import threading

import numpy as np
import pytest

import norvo
from conftest import EXAMPLE, random_scenario

COLUMNS = norvo.STEP_COLUMNS


def same_columns(a, b):
    for name in COLUMNS:
        np.testing.assert_array_equal(getattr(a, name), getattr(b, name), err_msg=name)


@pytest.mark.parametrize("seed,width", [(1, 1e-6), (9, 0.3)])
def test_steps_one_at_a_time_are_the_run(seed, width):
    scenario = norvo.Scenario.load(EXAMPLE)
    run = norvo.run(scenario, seed=seed, range_noise=width)
    simulation = norvo.Simulation(scenario, seed=seed, range_noise=width)
    assert simulation.state == scenario.start and simulation.k == 0 and not simulation.done
    rows = []
    while not simulation.done:
        sample = simulation.step()
        rows.append([getattr(sample, name) for name in COLUMNS])
        assert simulation.state == (sample.x, sample.y, sample.theta, sample.v)
        assert simulation.inputs == (sample.u1, sample.u2)
    assert simulation.k == run.steps
    np.testing.assert_array_equal(np.array(rows), np.column_stack([getattr(run, name) for name in COLUMNS]))


def test_steps_in_chunks_are_the_run():
    scenario = norvo.Scenario.load(EXAMPLE)
    run = norvo.run(scenario)
    simulation = norvo.Simulation(scenario)
    first = simulation.step()
    chunks = [simulation.steps(n) for n in (0, 1, 500, 10**6)]
    assert [len(c) for c in chunks] == [0, 1, 500, run.steps - 502] and simulation.done
    for name in COLUMNS:
        joined = np.concatenate([[getattr(first, name)]] + [getattr(c, name) for c in chunks])
        np.testing.assert_array_equal(joined, getattr(run, name), err_msg=name)


def test_a_run_pickles_to_an_equal_run():
    run = norvo.run(norvo.Scenario.load(EXAMPLE), seed=3, views=True)
    again = pickle.loads(pickle.dumps(run))
    same_columns(again, run)
    assert (again.outcome, again.state, again.range_noise, again.dt) == (run.outcome, run.state, 1e-6, 0.1)
    assert again.log_bytes() == run.log_bytes()
    for a, b in zip(again.views, run.views):
        np.testing.assert_array_equal(a, b)


def test_two_threads_give_what_one_after_the_other_gives():
    scenarios = [norvo.Scenario.load(EXAMPLE), random_scenario(np.random.default_rng(11), 40, 40)]
    serial = [norvo.run(s, seed=i + 5, max_steps=20000, views=True) for i, s in enumerate(scenarios)]
    results = [None, None]
    barrier = threading.Barrier(2)

    def work(i):
        barrier.wait()
        results[i] = norvo.run(scenarios[i], seed=i + 5, max_steps=20000, views=True)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for got, expected in zip(results, serial):
        assert got.log_bytes() == expected.log_bytes()
        for a, b in zip(got.views, expected.views):
            np.testing.assert_array_equal(a, b)


def test_the_readmes_example_runs(tmp_path):
    import os
    import re
    import subprocess
    import sys
    from conftest import SOURCE_DIR
    readme = (SOURCE_DIR / "README.md").read_text()
    example = re.search(r"## From Python\n.*?```python\n(.*?)```", readme, re.S).group(1)
    env = dict(os.environ, MPLBACKEND="Agg")
    result = subprocess.run([sys.executable, "-c", example], cwd=SOURCE_DIR, capture_output=True, text=True,
                            timeout=60, env=env)
    assert result.returncode == 0, result.stderr


@pytest.mark.parametrize("call", ["norvo.run(endless)", "norvo.Simulation(endless).steps(10**12)"])
def test_ctrl_c_ends_a_run_that_would_never_end(call):
    import os
    import signal
    import subprocess
    import sys
    import time
    # A go-to whose reach is 0 is never done.
    script = ("import norvo, sys\n"
              "endless = norvo.Scenario(start=(0, 0, 0, 0), walls=[[-1, 5, 1, 5]], commands=[('g', 3.0, 0.0, 0.0)])\n"
              "print('running', flush=True)\n"
              f"{call}\n")
    child = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                             env=dict(os.environ))
    assert child.stdout.readline() == "running\n"
    time.sleep(0.3)
    child.send_signal(signal.SIGINT)
    try:
        _, err = child.communicate(timeout=20)
    except subprocess.TimeoutExpired:
        child.kill()
        raise
    assert child.returncode != 0 and "KeyboardInterrupt" in err


ENDLESS = norvo.Scenario(start=(0, 0, 0, 0), walls=[[-1, 5, 1, 5]], commands=[("g", 3.0, 0.0, 0.0)])


def ranges_call():
    world = random_scenario(np.random.default_rng(8), 1000, 1000)
    xs, ys = np.random.default_rng(9).uniform(-10, 10, (2, 100_000))
    return lambda: world.ranges(xs, ys)


# Each makes the call to time, with what it needs made beforehand.
@pytest.mark.parametrize("name,make", [
    ("run", lambda: functools.partial(norvo.run, ENDLESS, max_steps=2_000_000)),
    ("steps", lambda: functools.partial(norvo.Simulation(ENDLESS).steps, 2_000_000)),
    ("ranges", ranges_call),
])
def test_the_gil_is_released_while_the_core_works(name, make):
    # Python code on this thread goes on while the call runs on another; had
    # the call held the GIL, this thread would stand still for all of it.
    import time
    call = make()
    done = threading.Event()
    times = {}

    def work():
        times["start"] = time.perf_counter()
        call()
        times["end"] = time.perf_counter()
        done.set()

    worker = threading.Thread(target=work)
    last = time.perf_counter()
    longest_pause = 0.0
    worker.start()
    while not done.is_set():
        now = time.perf_counter()
        longest_pause = max(longest_pause, now - last)
        last = now
    worker.join()
    duration = times["end"] - times["start"]
    assert duration > 0.1, name
    assert longest_pause < duration / 2, (name, longest_pause, duration)
