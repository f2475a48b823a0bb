"""norvo.run against the program: the log to the byte, the views to the pixel,
the columns against the log, and the noise of every seed and width."""
import pathlib

import numpy as np
import pytest

import norvo
from conftest import (EXAMPLE, GOLDEN_FOLDERS, copy_scenario, noise_draws, parse_log, program_run,
                      random_scenario, read_bmp, read_csv)

SCENARIOS = [pytest.param(folder, id=folder.name) for folder in GOLDEN_FOLDERS] + [pytest.param(EXAMPLE, id="default")]


def options_of(folder):
    """The command line options a golden folder was run with, and the same as
    norvo.run's keywords."""
    path = folder / "options.txt"
    arguments = path.read_text().split() if path.is_file() else []
    named = dict(zip(arguments[::2], arguments[1::2]))
    return arguments, dict(seed=int(named.get("--seed", 1)), range_noise=float(named.get("--range-noise", 1e-6)))


@pytest.mark.parametrize("folder", SCENARIOS)
def test_log_and_views_equal_the_programs(folder, tmp_path):
    arguments, keywords = options_of(folder)
    work = copy_scenario(folder, tmp_path / "run")
    expected = program_run(work, *arguments)
    run = norvo.run(norvo.Scenario.load(folder), views=True, **keywords)
    assert run.log_bytes() == expected
    if (folder / "data.txt").is_file():
        assert run.log_bytes() == (folder / "data.txt").read_bytes()
    for i, view in enumerate(run.views):
        bitmap = work / f"Im{i + 1}.bmp"
        if view is None:
            assert not bitmap.exists()
            continue
        assert view.shape == (353, 353, 3) and view.dtype == np.uint8
        np.testing.assert_array_equal(view, read_bmp(bitmap), err_msg=f"Im{i + 1}.bmp")


RANDOM_RUNS = [(0, 1, 1e-6), (1, 1, 1e-6), (2, 0, 1e-6), (3, 7, 0.0), (4, 12345, 0.05), (5, 4294967295, 1.0)]


@pytest.mark.parametrize("case,seed,width", RANDOM_RUNS)
def test_random_scenarios_equal_the_programs_log_and_csv(case, seed, width, tmp_path):
    # Saved, then run by the program from the files and here from the arrays
    # and from the files read back; cut at 3000 steps, as a go-to may circle.
    scenario = random_scenario(np.random.default_rng(1000 + case), circles=case, walls=6 - case)
    scenario.save(tmp_path)
    expected = program_run(tmp_path, "--max-steps", "3000", "--no-views", "--seed", str(seed), "--range-noise",
                           repr(width), "--export", "csv")
    run = norvo.run(scenario, seed=seed, range_noise=width, max_steps=3000)
    assert run.log_bytes() == expected
    again = norvo.run(norvo.Scenario.load(tmp_path), seed=seed, range_noise=width, max_steps=3000)
    assert again.log_bytes() == expected
    names, csv = read_csv(tmp_path / "data.csv")
    # Every column of data.csv, and theta_before besides, which it has not.
    assert names + ["theta_before"] == list(norvo.STEP_COLUMNS)
    assert csv.shape == (run.steps, len(names))
    for i, name in enumerate(names):
        assert csv[:, i].tobytes() == getattr(run, name).tobytes(), name


SEEDS_AND_WIDTHS = [(1, 1e-6), (0, 1e-6), (2, 0.0), (12345, 0.05), (4294967295, 1.0), (77, 1e-6)]


@pytest.mark.parametrize("seed,width", SEEDS_AND_WIDTHS)
def test_columns_follow_the_log_and_the_noise_of_the_seed(seed, width):
    scenario = random_scenario(np.random.default_rng(seed % 1000))
    run = norvo.run(scenario, seed=seed, range_noise=width, max_steps=2000)
    n = len(run)
    assert n > 0 and run.outcome in ("done", "max_steps")
    np.testing.assert_array_equal(run.k, np.arange(1, n + 1))
    np.testing.assert_array_equal(run.t, run.k * 0.1)
    # The range was measured where the previous step left the robot.
    np.testing.assert_array_equal(run.mx, np.concatenate([[scenario.start[0]], run.x[:-1]]))
    np.testing.assert_array_equal(run.my, np.concatenate([[scenario.start[1]], run.y[:-1]]))
    np.testing.assert_array_equal(run.theta_before, np.concatenate([[scenario.start[2]], run.theta[:-1]]))
    # d is the noise-free range plus (k / 32767 - 0.5) * width, in that
    # order: the noise on RANGE_NOISE_LEVELS levels, k from 0 to 32767.
    noise = (noise_draws(seed, n) / float(norvo.RANGE_NOISE_LEVELS - 1) - 0.5) * width
    np.testing.assert_array_equal(run.d, scenario.ranges(run.mx, run.my) + noise)
    # The log holds the same values to its six figures.
    logged = parse_log(run.log_bytes())
    np.testing.assert_array_equal(logged[:, 0], run.k)
    columns = np.column_stack([run.x, run.y, run.theta, run.v, run.u1, run.u2, run.d])
    np.testing.assert_allclose(logged[:, 1:], columns, rtol=5e-6, atol=0)


@pytest.mark.parametrize("max_steps,steps,outcome", [(None, 2272, "done"), (1, 1, "max_steps"),
                                                      (2271, 2271, "max_steps"), (2272, 2272, "done"),
                                                      (10**9, 2272, "done")])
def test_max_steps_cuts_the_run_as_the_program_does(max_steps, steps, outcome, tmp_path):
    run = norvo.run(norvo.Scenario.load(EXAMPLE), max_steps=max_steps)
    assert (run.steps, run.outcome) == (steps, outcome)
    assert run.state == (run.x[-1], run.y[-1], run.theta[-1], run.v[-1])
    if max_steps == 2271:
        work = copy_scenario(EXAMPLE, tmp_path)
        assert run.log_bytes() == program_run(work, "--max-steps", "2271", "--no-views")


def test_a_run_without_steps_has_a_header_and_no_views():
    scenario = norvo.Scenario(start=(1, 2, 0, 0), circles=[[0, 5, 1]], walls=[[-10, -10, 10, -10]])
    run = norvo.run(scenario, views=True)
    assert (run.steps, run.outcome, run.state) == (0, "done", (1.0, 2.0, 0.0, 0.0))
    assert run.log_bytes() == (b"% number of circles\r\n1\r\n0  5  1\r\n% number of wall\r\n1\r\n-10  -10  10  -10\r\n"
                               b"%  k   x   y    theta     v     u1     u2    d   \r\n")
    assert run.views == (None, None, None, None)
    assert run.x.shape == (0,) and run.x.dtype == np.float64


def test_columns_are_read_only_views_of_the_run():
    run = norvo.run(norvo.Scenario.load(EXAMPLE), max_steps=5)
    with pytest.raises(ValueError):
        run.x[0] = 1.0
    x = run.x
    del run
    assert x.shape == (5,) and x[0] == -8.0
