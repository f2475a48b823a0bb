"""The Norvo SLAM : simu robot simulator: scenarios, runs and ranges as numpy arrays.

    scenario = norvo.Scenario.load("examples/default")
    run = norvo.run(scenario, seed=2)
    run.x, run.y, run.d          # float64 columns, one entry per step
    run.log_bytes()              # the program's data.txt for the same run

Scenario, Run, Simulation, Sample, Steps, Odometry, OdometryStep and
OccupancyGrid are documented on their own; motion_split and motion_apply
are the odometry motion model's split and composition. STEP_COLUMNS and
ODOMETRY_COLUMNS name the columns of a Run and of an Odometry, in the
order of data.csv and odometry.csv; __version__ is the program's version.

The range sensor: each step measures d at the pose before its motion, the
distance to the nearest wall segment or circle boundary (the inside of a
circle is free space) plus a uniform noise on RANGE_NOISE_LEVELS (32,768)
equally spaced levels from -range_noise / 2 to +range_noise / 2, both
included: (k / 32767 - 0.5) * range_noise for a draw k from 0 to 32767 of
the sensor's own generator, which the seed starts. Scenario.ranges is d
without the noise, bit for bit.
"""
from norvo._core import (ODOMETRY_COLUMNS, RANGE_NOISE_LEVELS, STEP_COLUMNS, OccupancyGrid, Odometry, OdometryStep,
                         Run, Sample, Scenario, Simulation, Steps, __version__, motion_apply, motion_split)
from norvo._core import run as _run

__all__ = ["ODOMETRY_COLUMNS", "RANGE_NOISE_LEVELS", "STEP_COLUMNS", "OccupancyGrid", "Odometry", "OdometryStep",
           "Run", "Sample", "Scenario", "Simulation", "Steps", "motion_apply", "motion_split", "run"]


# A Python function, so that it pickles by name for process pools and
# dask.distributed; the compiled one does not.
def run(scenario, seed=1, range_noise=1e-6, max_steps=None, views=False, odometry=None):
    """Runs the scenario to the end of its command list, or for max_steps steps.

    The defaults are the program's run; the log and the views are the
    program's to the byte. The GIL is released while it runs, so threads
    run scenarios at once; Ctrl-C stops a run within 65,536 steps and
    raises KeyboardInterrupt.

    Parameters
    ----------
    scenario : Scenario
        What to run.
    seed : int, optional
        The start of the range noise, from 0 to 4294967295, as the
        program's --seed.
    range_noise : float, optional
        The width of the sensor's uniform noise in world units, finite and
        not negative, as --range-noise.
    max_steps : int or None, optional
        The most steps to make, from 1 to 9223372036854775807; None for
        no limit, as --max-steps.
    views : bool, optional
        Whether to draw the four views, given in Run.views.
    odometry : (a1, a2, a3, a4) of float, optional
        The odometry noise parameters of the program's --odometry, four
        finite numbers of 0 or more: run.odometry is then the Odometry of
        the run's steps, the program's odometry.csv to the bit for the
        same seed. None (the default): run.odometry is None.

    Returns
    -------
    Run
        The steps as float64 columns of shape (n,), how the run ended, its
        log, its views and its odometry.

    Raises
    ------
    TypeError, ValueError
        For a seed, range_noise, max_steps or odometry out of its range.
    MemoryError
        When the steps do not fit in memory, naming how many were made.
    """
    return _run(scenario, seed, range_noise, max_steps, views, odometry)
