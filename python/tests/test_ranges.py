"""scenario.ranges: the sensor's noise-free range at many points."""
import math

import numpy as np
import pytest

import norvo
from conftest import EXAMPLE, random_scenario

INF = math.inf
NAN = math.nan
# A circle of radius 2 at the origin and a wall from (-1, 5) to (1, 5).
WORLD = dict(circles=[[0, 0, 2]], walls=[[-1, 5, 1, 5]])

POINTS = [
    ("centre of the circle: its radius", WORLD, 0, 0, 2.0),
    ("on the circle", WORLD, 2, 0, 0.0),
    ("outside the circle", WORLD, -3, 0, 1.0),
    ("inside the circle", WORLD, 0.5, 0, 1.5),
    ("on the wall", WORLD, 0, 5, 0.0),
    ("beside the wall's middle", WORLD, 0, 4.5, 0.5),
    ("beyond the wall's end: the end point", WORLD, 4, 9, 5.0),
    ("at a wall's end", WORLD, 1, 5, 0.0),
    ("as near the wall as the circle: the same", WORLD, 0, 3.5, 1.5),
    ("a wall of one point", dict(walls=[[5, 5, 5, 5]]), 5, 8, 3.0),
    ("no walls and no circles", {}, 1, 1, INF),
    ("a NaN circle is passed over", dict(circles=[[NAN, 0, 1]], walls=[[0, 1, 0, 1]]), 0, 4, 3.0),
    ("a NaN wall beside a circle", dict(circles=[[0, 0, 1]], walls=[[NAN, 0, 1, 1]]), 0, 3, 2.0),
    ("a NaN position: every distance is NaN and passed over", WORLD, NAN, 0, INF),
    ("an infinite position", WORLD, INF, 0, INF),
    ("a negative radius", dict(circles=[[0, 0, -1]]), 3, 0, 4.0),
]


@pytest.mark.parametrize("world,x,y,expected", [p[1:] for p in POINTS], ids=[p[0] for p in POINTS])
def test_ranges_at_a_table_of_points(world, x, y, expected):
    got = norvo.Scenario(**world).ranges([x], [y])[0]
    if math.isnan(expected):
        assert math.isnan(got)
    else:
        assert got == expected


@pytest.mark.parametrize("scenario", [pytest.param(lambda: norvo.Scenario.load(EXAMPLE), id="default"),
                                      pytest.param(lambda: random_scenario(np.random.default_rng(3), 30, 30), id="random")])
def test_ranges_are_the_sensors_range_without_noise(scenario):
    # With no noise the logged d is the range itself, at (mx, my).
    scenario = scenario()
    run = norvo.run(scenario, range_noise=0.0, max_steps=3000)
    assert run.steps > 100
    np.testing.assert_array_equal(scenario.ranges(run.mx, run.my), run.d)


def test_ranges_keep_the_shape_and_take_any_layout():
    scenario = norvo.Scenario.load(EXAMPLE)
    grid_x, grid_y = np.meshgrid(np.linspace(-10, 10, 7), np.linspace(-10, 10, 5))
    flat = scenario.ranges(grid_x.ravel(), grid_y.ravel())
    grid = scenario.ranges(grid_x, grid_y)
    assert grid.shape == (5, 7) and grid.dtype == np.float64
    np.testing.assert_array_equal(grid.ravel(), flat)
    np.testing.assert_array_equal(scenario.ranges(grid_x.T, grid_y.T), grid.T)  # non-contiguous
    as_float32 = scenario.ranges(grid_x.astype(np.float32), grid_y.astype(np.float32))
    np.testing.assert_array_equal(as_float32, scenario.ranges(grid_x.astype(np.float32).astype(np.float64),
                                                              grid_y.astype(np.float32).astype(np.float64)))
    assert scenario.ranges(np.zeros(0), np.zeros(0)).shape == (0,)
    assert scenario.ranges(3.0, 4.0).shape == ()


def test_a_large_call_shared_among_threads_gives_what_small_calls_give():
    scenario = random_scenario(np.random.default_rng(4), 20, 20)
    generator = np.random.default_rng(5)
    xs, ys = generator.uniform(-12, 12, (2, 300_001))
    pieces = [scenario.ranges(xs[i:i + 1000], ys[i:i + 1000]) for i in range(0, len(xs), 1000)]
    np.testing.assert_array_equal(scenario.ranges(xs, ys), np.concatenate(pieces))
