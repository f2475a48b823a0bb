"""The stepping simulation, pickling, and runs on threads at once."""
import copy
import functools
import pickle
import threading

import numpy as np
import pytest

import norvo
from conftest import EXAMPLE, GOLDEN_FOLDERS, random_scenario
from test_runs import options_of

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


def sample_row(sample):
    return [getattr(sample, name) for name in COLUMNS] + [sample.command]


# How a simulation is saved and given back.
RESTORES = {"pickle": lambda s: pickle.loads(pickle.dumps(s)), "copy": copy.copy, "deepcopy": copy.deepcopy}
# The scenarios, their keywords and the golden log, if any.
CHECKPOINTED = ([pytest.param(folder, options_of(folder)[1], id=folder.name) for folder in GOLDEN_FOLDERS]
                + [pytest.param(EXAMPLE, {"seed": 3, "range_noise": 0.2}, id="default")]
                + [pytest.param(seed, {"seed": seed * 7, "range_noise": 0.01 * seed}, id=f"random{seed}")
                   for seed in range(4)])


def go_on_together(simulation, saved, steps):
    """Steps both in turn; their samples, which must be the same."""
    rows = {id(s): [] for s in (simulation, saved)}
    for _ in range(steps):
        for s in (simulation, saved):
            rows[id(s)].append(sample_row(s.step()))
    assert rows[id(simulation)] == rows[id(saved)]
    return np.array(rows[id(saved)])[:, :len(COLUMNS)]


@pytest.mark.parametrize("how", RESTORES)
@pytest.mark.parametrize("where,keywords", CHECKPOINTED)
def test_a_saved_simulation_goes_on_as_one_never_interrupted(where, keywords, how):
    scenario = (random_scenario(np.random.default_rng(where), 30, 30) if isinstance(where, int)
                else norvo.Scenario.load(where))
    whole = norvo.run(scenario, max_steps=4000, **keywords)
    simulation = norvo.Simulation(scenario, **keywords)
    simulation.steps(whole.steps // 3)
    saved = RESTORES[how](simulation)
    assert (saved.k, saved.state, saved.inputs, saved.command, saved.done) == (
        simulation.k, simulation.state, simulation.inputs, simulation.command, simulation.done)
    # Both go on, in turn, to the end of the uninterrupted run.
    tail = go_on_together(simulation, saved, whole.steps - saved.k)
    np.testing.assert_array_equal(tail, np.column_stack([getattr(whole, n) for n in COLUMNS])[whole.steps // 3:])
    assert saved.log_bytes() == simulation.log_bytes() == whole.log_bytes()


@pytest.mark.parametrize("how", RESTORES)
def test_a_saved_steered_simulation_keeps_its_steering(how):
    scenario = norvo.Scenario.load(EXAMPLE)
    simulation = norvo.Simulation(scenario, seed=5, range_noise=0.1)
    samples = [simulation.step(*(((0.05 * (k % 4), 0.1) if k % 7 == 0 else ()))) for k in range(1, 301)]
    saved = RESTORES[how](simulation)
    rows = list(go_on_together(simulation, saved, 200))
    rows.append(sample_row(simulation.step(0.2, -0.1)))
    saved.step(0.2, -0.1)
    rows += list(go_on_together(simulation, saved, 100))
    assert saved.log_bytes() == simulation.log_bytes()
    # Its lines are those of its samples, steered steps and all.
    fields = [COLUMNS.index(n) for n in ("x", "y", "theta", "v", "u1", "u2", "d")]
    made = [sample_row(s) for s in samples] + [list(r) for r in rows]
    assert saved.log_bytes().split(b"\r\n")[-602:-1] == [
        ("  %d" % row[0] + "".join("  %g" % row[i] for i in fields)).encode() for row in made]
    # The log of the steps before the first steered one is the program's.
    lines = saved.log_bytes().split(b"\r\n")
    expected = norvo.run(scenario, seed=5, range_noise=0.1, max_steps=6).log_bytes().split(b"\r\n")
    assert lines[:len(expected) - 1] == expected[:-1] and len(lines) == len(expected) + 601 - 6


@pytest.mark.parametrize("how", RESTORES)
def test_a_saved_simulation_goes_on_with_the_odometry_of_one_never_interrupted(how):
    scenario = norvo.Scenario.load(EXAMPLE)
    alphas = (0.05, 0.01, 0.02, 0.01)
    whole = norvo.run(scenario, seed=9, odometry=alphas).odometry
    simulation = norvo.Simulation(scenario, seed=9, odometry=alphas)
    first = simulation.steps(len(whole) // 3).odometry
    saved = RESTORES[how](simulation)
    rows = {id(s): [] for s in (simulation, saved)}
    for _ in range(len(whole) - len(first)):
        for s in (simulation, saved):
            odometry = s.step().odometry
            rows[id(s)].append([getattr(odometry, n) for n in norvo.ODOMETRY_COLUMNS])
    assert rows[id(simulation)] == rows[id(saved)]
    made = np.vstack([np.column_stack([getattr(first, n) for n in norvo.ODOMETRY_COLUMNS]), rows[id(saved)]])
    np.testing.assert_array_equal(made, np.column_stack([getattr(whole, n) for n in norvo.ODOMETRY_COLUMNS]))
    # A steered step is recorded as any other; a reset starts the noise again.
    steered = RESTORES[how](saved)
    steered_odometry, saved_odometry = steered.step(0.1, 0.1).odometry, saved.step(0.1, 0.1).odometry
    assert [getattr(steered_odometry, n) for n in norvo.ODOMETRY_COLUMNS] == [
        getattr(saved_odometry, n) for n in norvo.ODOMETRY_COLUMNS]
    steered.reset()
    odometry = steered.step().odometry
    assert [getattr(odometry, n) for n in norvo.ODOMETRY_COLUMNS] == [getattr(first, n)[0] for n in norvo.ODOMETRY_COLUMNS]


def test_an_unsteered_simulation_logs_what_the_program_logs():
    folder = GOLDEN_FOLDERS[0]
    simulation = pickle.loads(pickle.dumps(norvo.Simulation(norvo.Scenario.load(folder), **options_of(folder)[1])))
    simulation.steps(100)
    simulation = copy.deepcopy(pickle.loads(pickle.dumps(simulation)))
    simulation.steps(10**9)
    assert simulation.done and simulation.log_bytes() == (folder / "data.txt").read_bytes()


def test_a_steered_step_moves_with_its_inputs_and_leaves_the_command_list_alone():
    scenario = norvo.Scenario.load(EXAMPLE)
    listed, steered = norvo.Simulation(scenario), norvo.Simulation(scenario)
    listed.steps(700)
    steered.steps(700)
    inputs, command = steered.inputs, steered.command
    by_list, by_hand = listed.step(), steered.step(*inputs)
    fields = ["k", "t", "x", "y", "theta", "v", "d", "mx", "my", "command"]
    assert [getattr(by_hand, f) for f in fields] == [getattr(by_list, f) for f in fields]
    assert steered.inputs == inputs and steered.command == command and (by_hand.u1, by_hand.u2) == inputs
    # Other inputs move otherwise; the list then goes on from where it was.
    turned = steered.step(0.0, 0.3)
    assert turned.theta == by_hand.theta + 0.3 * 0.1 and steered.inputs == inputs
    assert steered.step().command == command
    # Steering goes on past the end of the list.
    steered.steps(10**9)
    assert steered.done
    k = steered.k
    assert steered.step(0.1, 0.1).k == k + 1 and steered.done
    with pytest.raises(ValueError, match="there is no step to make"):
        steered.step()
    with pytest.raises(ValueError, match="both u1 and u2"):
        steered.step(0.1)


def test_reset_starts_again_from_the_seed_it_was_made_with_or_another():
    scenario = norvo.Scenario.load(EXAMPLE)
    simulation = norvo.Simulation(scenario, seed=8, range_noise=0.1)
    first = [sample_row(simulation.step()) for _ in range(50)]
    simulation.step(0.2, 0.0)
    for seed, expected in ((None, first), (9, None), (None, first)):
        simulation.reset(seed=seed)
        assert simulation.k == 0 and simulation.state == scenario.start and simulation.command == 0
        rows = [sample_row(simulation.step()) for _ in range(50)]
        fresh = norvo.Simulation(scenario, seed=8 if seed is None else seed, range_noise=0.1)
        assert rows == [sample_row(fresh.step()) for _ in range(50)]
        assert simulation.log_bytes() == fresh.log_bytes()
        if expected is not None:
            assert rows == expected


@pytest.mark.parametrize("change", [
    lambda s: s[:5] + ((s[5][:4] + (99,) + s[5][5:]),) + s[6:],    # a command beyond the list
    lambda s: s[:5] + ((s[5][:7] + (-1,) + s[5][8:]),) + s[6:],    # a negative step count
    lambda s: s[:6] + ([(3, 0.0, 0.0), (2, 0.0, 0.0)],) + s[7:],   # steered steps out of order
    lambda s: s[:6] + ([(10**6, 0.0, 0.0)],) + s[7:],              # a steered step not yet made
    lambda s: s[:4],
])
def test_a_made_up_pickled_simulation_is_refused(change):
    simulation = norvo.Simulation(norvo.Scenario.load(EXAMPLE))
    simulation.steps(10)
    state = simulation.__getstate__()
    with pytest.raises(ValueError, match="pickled norvo.Simulation"):
        restored = norvo.Simulation.__new__(norvo.Simulation)
        restored.__setstate__(change(state))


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
