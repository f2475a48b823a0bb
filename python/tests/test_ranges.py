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


# A ring of 20 circles of radius 1 at the origin, one on the other, and a
# wall far off: enough items for the spatial index, all at one distance.
STACKED = dict(circles=[[0, 0, 1]] * 20, walls=[[50, 50, 51, 50]])
NEAREST = [
    # (what, world, x, y, (d, px, py, item)); walls first, then circles.
    ("centre of the circle: the point at +x", WORLD, 0, 0, (2.0, 2.0, 0.0, 1)),
    ("outside the circle", WORLD, -3, 0, (1.0, -2.0, 0.0, 1)),
    ("beside the wall's middle: its foot", WORLD, 0, 4.5, (0.5, 0.0, 5.0, 0)),
    ("beyond the wall's end: the end", WORLD, 4, 9, (5.0, 1.0, 5.0, 0)),
    ("as near the wall as the circle: the wall, first", WORLD, 0, 3.5, (1.5, 0.0, 5.0, 0)),
    ("a negative radius: the far side", dict(circles=[[0, 0, -1]]), 3, 0, (4.0, -1.0, 0.0, 0)),
    ("a wall of one point", dict(walls=[[5, 5, 5, 5]]), 5, 8, (3.0, 5.0, 5.0, 0)),
    ("a NaN circle is passed over", dict(circles=[[NAN, 0, 1]], walls=[[0, 1, 0, 1]]), 0, 4, (3.0, 0.0, 1.0, 0)),
    ("no walls and no circles", {}, 1, 1, (INF, NAN, NAN, -1)),
    ("a NaN position", WORLD, NAN, 0, (INF, NAN, NAN, -1)),
    ("stacked circles through the index: the first", STACKED, 0, 3, (2.0, 0.0, 1.0, 1)),
    ("stacked walls through the index: the first", dict(walls=[[-1, 0, 1, 0]] * 20), 0.5, -2, (2.0, 0.5, 0.0, 0)),
]


@pytest.mark.parametrize("world,x,y,expected", [p[1:] for p in NEAREST], ids=[p[0] for p in NEAREST])
def test_nearest_at_a_table_of_points(world, x, y, expected):
    got = norvo.Scenario(**world).nearest(x, y)
    np.testing.assert_array_equal(got[:3], expected[:3])
    assert got[3] == expected[3] and got[3].dtype == np.int64


def off_the_item(scenario, item, px, py):
    """How far each point (px, py) is from lying on its item (walls first,
    then circles), in numpy."""
    walls, circles = scenario.walls.reshape(-1, 4), scenario.circles.reshape(-1, 3)
    off = np.full(px.shape, np.nan)
    on_wall = item < len(walls)
    ax, ay, bx, by = walls[item[on_wall]].T
    x, y = px[on_wall], py[on_wall]
    ex, ey = bx - ax, by - ay
    ee = ex * ex + ey * ey
    along = np.clip(np.divide((x - ax) * ex + (y - ay) * ey, ee, out=np.zeros_like(x), where=ee > 0), 0, 1)
    off[on_wall] = np.hypot(ax + along * ex - x, ay + along * ey - y)
    cx, cy, r = circles[item[~on_wall] - len(walls)].T
    off[~on_wall] = np.abs(np.hypot(px[~on_wall] - cx, py[~on_wall] - cy) - np.abs(r))
    return off


NEAREST_WORLDS = [
    pytest.param(lambda: norvo.Scenario.load(EXAMPLE), id="default"),
    pytest.param(lambda: random_scenario(np.random.default_rng(6), 3, 4), id="few: a scan of all"),
    pytest.param(lambda: random_scenario(np.random.default_rng(7), 200, 200), id="many: the index"),
    pytest.param(lambda: norvo.Scenario(circles=np.vstack([np.random.default_rng(8).uniform(-9, 9, (30, 3)),
                                                           [[NAN, 0, 1], [0, 0, -2], [1e200, 0, 1]]]),
                                        walls=[[INF, 0, 0, 0], [2, 2, 2, 2], [-9, -9, 9, 9]]),
                 id="odd items beside the index"),
]


@pytest.mark.parametrize("scenario", NEAREST_WORLDS)
def test_nearest_is_the_range_and_a_point_on_its_item(scenario):
    scenario = scenario()
    generator = np.random.default_rng(9)
    xs, ys = generator.uniform(-12, 12, (2, 20000))
    xs[:3] = [NAN, INF, 1e300]
    d, px, py, item = scenario.nearest(xs, ys)
    assert d.tobytes() == scenario.ranges(xs, ys).tobytes()
    found = np.isfinite(d)
    assert found.sum() > 19990
    assert (item[~found] == -1).all() and np.isnan(px[~found]).all() and np.isnan(py[~found]).all()
    items = len(scenario.walls) + len(scenario.circles)
    assert ((0 <= item[found]) & (item[found] < items)).all()
    x, y, i = xs[found], ys[found], item[found]
    np.testing.assert_allclose(np.hypot(px[found] - x, py[found] - y), d[found], rtol=1e-12, atol=1e-12)
    np.testing.assert_allclose(off_the_item(scenario, i, px[found], py[found]), 0, atol=1e-12)


BROADCASTS = [((), ()), ((5,), ()), ((), (4, 2)), ((2, 1), (3,)), ((0,), ()), ((3, 1, 2), (4, 1))]


@pytest.mark.parametrize("x_shape,y_shape", BROADCASTS)
def test_ranges_and_nearest_broadcast_as_ufuncs(x_shape, y_shape):
    scenario = norvo.Scenario.load(EXAMPLE)
    generator = np.random.default_rng(10)
    xs = generator.uniform(-10, 10, x_shape) if x_shape else 1.5
    ys = generator.uniform(-10, 10, y_shape) if y_shape else -2.5
    shape = np.broadcast_shapes(x_shape, y_shape)
    flat_x, flat_y = (np.broadcast_to(a, shape).ravel() for a in (xs, ys))
    ranges = scenario.ranges(xs, ys)
    nearest = scenario.nearest(xs, ys)
    assert np.shape(ranges) == shape and all(np.shape(n) == shape for n in nearest)
    assert np.asarray(ranges).ravel().tobytes() == scenario.ranges(flat_x.copy(), flat_y.copy()).tobytes()
    for got, flat in zip(nearest, scenario.nearest(flat_x.copy(), flat_y.copy())):
        assert np.asarray(got).ravel().tobytes() == flat.tobytes()
    if shape == ():
        assert isinstance(ranges, np.float64) and isinstance(nearest[3], np.int64)


@pytest.mark.parametrize("threads", [1, 2, 5, None])
def test_the_thread_setting_changes_no_result(threads):
    scenario = random_scenario(np.random.default_rng(12), 30, 30)
    # Enough points for 6 threads of 32,768.
    xs, ys = np.random.default_rng(13).uniform(-12, 12, (2, 200_001))
    serial = scenario.nearest(xs, ys, threads=1)
    assert scenario.ranges(xs, ys, threads=threads).tobytes() == serial[0].tobytes()
    for got, expected in zip(scenario.nearest(xs, ys, threads=threads), serial):
        assert got.tobytes() == expected.tobytes()
