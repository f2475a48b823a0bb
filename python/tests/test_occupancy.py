"""scenario.occupancy against the program's map.pgm and map.yaml, and
scenario.bounds."""
import math

import numpy as np
import pytest

import norvo
from conftest import EXAMPLE, program_run, random_scenario, read_pgm

INF = math.inf
NAN = math.nan

MAPS = [
    pytest.param(lambda: norvo.Scenario.load(EXAMPLE), 0.05, id="default"),
    pytest.param(lambda: random_scenario(np.random.default_rng(31), 6, 6, 6), 0.2, id="random"),
    # Left out: a NaN wall, an infinite circle; a circle of negative radius
    # widens the extent and draws nothing.
    pytest.param(lambda: norvo.Scenario(start=(0, 0, 0, 0), circles=[[2, 2, 1], [0, 0, INF], [-4, 1, -0.5]],
                                        walls=[[NAN, 0, 1, 1], [-3, -3, 3, -2.5]], commands=[("u", 0.2, 0.25, 20)]),
                 0.1, id="not-finite"),
    # Under way at the start: the start position, which no row of the run
    # holds, sets the extent's left side.
    pytest.param(lambda: norvo.Scenario(start=(-6, 0, 0, 0.2), circles=[[0, 0, 0.5]],
                                        commands=[("u", 0.1, 0.1, 5)]), 0.07, id="start"),
]


def read_yaml(path):
    fields = dict(line.split(": ", 1) for line in path.read_text().splitlines())
    x, y, _ = fields["origin"].strip("[]").split(", ")
    return float(fields["resolution"]), (float(x), float(y))


@pytest.mark.parametrize("make,resolution", MAPS)
def test_a_runs_track_gives_the_programs_map_bottom_row_first(make, resolution, tmp_path):
    scenario = make()
    scenario.save(tmp_path)
    program_run(tmp_path, "--no-views", "--max-steps", "3000", "--export", "map", "--map-resolution", repr(resolution))
    run = norvo.run(scenario, max_steps=3000)
    grid = scenario.occupancy(resolution, track=(run.x, run.y))
    picture = read_pgm(tmp_path / "map.pgm")
    assert grid.cells.dtype == np.int8 and grid.cells.shape == picture.shape
    assert set(np.unique(grid.cells)) <= {0, 100}
    np.testing.assert_array_equal(np.where(grid.cells == 100, 0, 254).astype(np.uint8), picture[::-1])
    assert (grid.resolution, grid.origin) == read_yaml(tmp_path / "map.yaml")
    assert grid.cells.any()


def test_a_wall_lands_in_the_row_of_its_y_counted_from_the_bottom():
    # One wall along y = 0 from x = 0 to 1; the grid spans -1 to 2 and -1 to
    # 1 in cells of 0.5: the wall is in row 2 (y from 0 to 0.5), columns 2
    # to 4 (x from 0 to 1.5, the end at 1 touching column 4).
    grid = norvo.Scenario(walls=[[0, 0, 1, 0]]).occupancy(0.5)
    expected = np.zeros((4, 6), np.int8)
    expected[2, 2:5] = 100
    np.testing.assert_array_equal(grid.cells, expected)
    assert (grid.origin, grid.resolution, grid.left_out) == ((-1.0, -1.0), 0.5, ())


@pytest.mark.parametrize("resolution", [0.05, 0.3, 1.0])
def test_without_a_track_the_grid_covers_the_items_and_a_margin(resolution):
    scenario = random_scenario(np.random.default_rng(32), 5, 5)
    grid = scenario.occupancy(resolution)
    low_x, low_y, high_x, high_y = scenario.bounds()
    assert grid.origin == (low_x - 1, low_y - 1)
    height, width = grid.cells.shape
    assert width == math.ceil((high_x + 1 - grid.origin[0]) / resolution)
    assert height == math.ceil((high_y + 1 - grid.origin[1]) / resolution)
    # A track inside the items changes nothing; one beyond them widens it.
    inside = scenario.occupancy(resolution, track=([low_x + 0.5], [low_y + 0.5]))
    np.testing.assert_array_equal(inside.cells, grid.cells)
    beyond = scenario.occupancy(resolution, track=(high_x + 10, 0.0))
    assert beyond.origin == grid.origin and beyond.cells.shape[1] > width


def test_the_left_out_items_are_named():
    scenario = norvo.Scenario(circles=[[0, 0, 1], [NAN, 0, 1]], walls=[[0, 0, INF, 1], [0, 0, 1, 1]])
    assert scenario.occupancy(0.5).left_out == ("wall 1", "circle 2")


BOUNDS = [
    ("no items", {}, None),
    ("a wall", dict(walls=[[3, -1, -2, 4]]), (-2.0, -1.0, 3.0, 4.0)),
    ("a circle, by its radius", dict(circles=[[1, 2, 0.5]]), (0.5, 1.5, 1.5, 2.5)),
    ("a negative radius by its size", dict(circles=[[1, 2, -0.5]]), (0.5, 1.5, 1.5, 2.5)),
    ("not finite: passed over", dict(circles=[[NAN, 0, 1], [0, 0, INF]], walls=[[0, 0, 1, INF], [5, 5, 6, 7]]),
     (5.0, 5.0, 6.0, 7.0)),
    ("only what is not finite", dict(walls=[[NAN, 0, 0, 0]]), None),
]


@pytest.mark.parametrize("items,expected", [b[1:] for b in BOUNDS], ids=[b[0] for b in BOUNDS])
def test_bounds_of_a_table_of_worlds(items, expected):
    # The start is no item.
    assert norvo.Scenario(start=(100, 100, 0, 0), **items).bounds() == expected
