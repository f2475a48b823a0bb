"""Odometry against the program's odometry.csv, and the motion model's split
and composition, on their own and against the recorded columns."""
import math
import pickle

import numpy as np
import pytest

import norvo
from conftest import EXAMPLE, program_run, random_scenario, read_csv

PI = math.pi
# (scenario, seed, alphas): the alphas as the program's option writes them.
CASES = [
    pytest.param(lambda: norvo.Scenario.load(EXAMPLE), 1, (0.01, 0.005, 0.02, 0.001), id="default"),
    pytest.param(lambda: norvo.Scenario.load(EXAMPLE), 4294967295, (0.0, 0.0, 0.0, 0.0), id="no-noise"),
    pytest.param(lambda: random_scenario(np.random.default_rng(21), 5, 5, 8), 7, (0.5, 0.2, 0.3, 0.1), id="random"),
    pytest.param(lambda: random_scenario(np.random.default_rng(22), 2, 9, 4), 0, (0.0, 1e-3, 0.0, 2.5), id="random-2"),
]
MAX_STEPS = 3000


def same_odometry(odometry, names, rows):
    assert list(norvo.ODOMETRY_COLUMNS) == names
    assert len(odometry) == len(rows)
    for i, name in enumerate(names):
        assert getattr(odometry, name).tobytes() == rows[:, i].tobytes(), name


@pytest.mark.parametrize("make,seed,alphas", CASES)
def test_odometry_equals_the_programs_file(make, seed, alphas, tmp_path):
    scenario = make()
    scenario.save(tmp_path)
    program_run(tmp_path, "--no-views", "--max-steps", str(MAX_STEPS), "--seed", str(seed),
                "--odometry", ",".join(repr(a) for a in alphas))
    names, rows = read_csv(tmp_path / "odometry.csv")
    assert len(rows) > 100

    run = norvo.run(scenario, seed=seed, max_steps=MAX_STEPS, odometry=alphas)
    same_odometry(run.odometry, names, rows)
    same_odometry(pickle.loads(pickle.dumps(run)).odometry, names, rows)

    # The stepping simulation: a step at a time, then in chunks.
    simulation = norvo.Simulation(scenario, seed=seed, odometry=alphas)
    first = [simulation.step().odometry for _ in range(3)]
    chunks = [simulation.steps(n).odometry for n in (0, 50, MAX_STEPS - 53)]
    for i, name in enumerate(names):
        joined = np.concatenate([[getattr(s, name) for s in first]] + [getattr(c, name) for c in chunks])
        assert joined.tobytes() == rows[:, i].tobytes(), name


def test_without_odometry_there_is_none_and_the_range_noise_is_the_same():
    scenario = norvo.Scenario.load(EXAMPLE)
    plain = norvo.run(scenario, seed=5, max_steps=300)
    with_odometry = norvo.run(scenario, seed=5, max_steps=300, odometry=(0.1, 0.1, 0.1, 0.1))
    assert plain.odometry is None and norvo.Simulation(scenario).step().odometry is None
    assert norvo.Simulation(scenario).steps(2).odometry is None
    assert plain.log_bytes() == with_odometry.log_bytes()


def test_split_and_apply_are_the_recorded_motion():
    # Backwards, forwards, then a go-to.
    scenario = norvo.Scenario(start=(0, 0, 0.5, 0), circles=[[3, 3, 1]], walls=[[-5, -5, 5, -5]],
                              commands=[("u", -0.3, -0.2, 5), ("u", 0.2, 0.3, 5), ("g", 2, -2, 0.5)])
    run = norvo.run(scenario, seed=3, max_steps=MAX_STEPS, odometry=(0.05, 0.01, 0.05, 0.01))
    odometry = run.odometry
    # The true parts, from the pose before each step (mx, my, theta_before).
    rot1, trans, rot2 = norvo.motion_split(run.mx, run.my, run.theta_before, run.x, run.y, run.theta)
    for name, got in [("rot1", rot1), ("trans", trans), ("rot2", rot2)]:
        assert got.tobytes() == getattr(odometry, name).tobytes(), name
    assert (trans < 0).any() and (trans > 0).any()
    # The noisy pose: the noisy parts composed from the previous noisy pose.
    x0, y0, t0 = scenario.start[:3]
    before = [np.concatenate([[start], getattr(odometry, name)[:-1]])
              for start, name in [(x0, "x_noisy"), (y0, "y_noisy"), (t0, "theta_noisy")]]
    x, y, theta = norvo.motion_apply(*before, odometry.rot1_noisy, odometry.trans_noisy, odometry.rot2_noisy)
    for name, got in [("x_noisy", x), ("y_noisy", y), ("theta_noisy", theta)]:
        assert got.tobytes() == getattr(odometry, name).tobytes(), name
    # The true parts composed lead back to the true pose, to the rounding.
    x, y, theta = norvo.motion_apply(run.mx, run.my, run.theta_before, rot1, trans, rot2)
    np.testing.assert_allclose(np.column_stack([x, y, theta]), np.column_stack([run.x, run.y, run.theta]),
                               rtol=0, atol=1e-12)


# (what, pose 0, pose 1, (rot1, trans, rot2))
SPLITS = [
    ("straight ahead", (0, 0, 0), (2, 0, 0), (0.0, 2.0, 0.0)),
    ("ahead and to the left", (1, 1, 0), (2, 2, PI / 2), (PI / 4, math.sqrt(2), PI / 4)),
    ("straight back: trans < 0", (0, 0, 0), (-3, 0, 0), (0.0, -3.0, 0.0)),
    ("back and to the right, facing +y", (0, 0, PI / 2), (1, -1, PI / 2), (PI / 4, -math.sqrt(2), -PI / 4)),
    ("a turn on the spot: all rot2", (5, 5, 1), (5, 5, -2), (0.0, 0.0, -3.0)),
    ("a quarter turn sideways stays forwards", (0, 0, 0), (0, 1, 0), (PI / 2, 1.0, -PI / 2)),
    ("no motion", (1, 2, 3), (1, 2, 3), (0.0, 0.0, 0.0)),
]


@pytest.mark.parametrize("before,after,parts", [s[1:] for s in SPLITS], ids=[s[0] for s in SPLITS])
def test_split_of_a_table_of_motions(before, after, parts):
    got = norvo.motion_split(*before, *after)
    np.testing.assert_allclose(got, parts, rtol=0, atol=1e-15)
    assert abs(got[0]) <= PI / 2
    np.testing.assert_allclose(norvo.motion_apply(*before, *got), after, rtol=0, atol=1e-15)


# (operand shapes, result shape): as numpy broadcasts them.
SHAPES = [
    ([(), (), (), (), (), ()], ()),
    ([(5,), (), (), (), (), ()], (5,)),
    ([(2, 1), (3,), (), (1, 3), (), ()], (2, 3)),
    ([(0,), (), (), (), (), ()], (0,)),
    ([(4, 2, 3), (2, 3), (3,), (), (1,), (4, 1, 1)], (4, 2, 3)),
]


@pytest.mark.parametrize("shapes,result", SHAPES)
def test_motion_functions_broadcast_as_ufuncs(shapes, result):
    generator = np.random.default_rng(24)
    operands = [generator.uniform(-3, 3, shape) if shape else float(generator.uniform(-3, 3)) for shape in shapes]
    for function in (norvo.motion_split, norvo.motion_apply):
        outputs = function(*operands)
        full = [np.broadcast_to(o, result).ravel() for o in operands]
        for j, output in enumerate(outputs):
            assert np.shape(output) == result and np.asarray(output).dtype == np.float64
            # Element by element the same as one call per point.
            one_by_one = [function(*(float(f[i]) for f in full))[j] for i in range(len(full[0]))]
            assert np.asarray(output).ravel().tobytes() == np.array(one_by_one, dtype=np.float64).tobytes()
        if result == ():
            assert all(isinstance(o, np.float64) for o in outputs)
