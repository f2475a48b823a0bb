"""The Norvo SLAM : simu robot simulator: scenarios, runs and ranges as numpy arrays.

    scenario = norvo.Scenario.load("examples/default")
    run = norvo.run(scenario, seed=2)
    run.x, run.y, run.d          # float64 columns, one entry per step
    run.log_bytes()              # the program's data.txt for the same run

Scenario, Run, Simulation, Sample, Steps, Odometry, OdometryStep and
OccupancyGrid are documented on their own; motion_split and motion_apply
are the odometry motion model's split and composition.

The range sensor: each step measures d at the pose before its motion, the
distance to the nearest wall segment or circle boundary (the inside of a
circle is free space) plus a uniform noise on RANGE_NOISE_LEVELS (32,768)
equally spaced levels from -range_noise / 2 to +range_noise / 2, both
included: (k / 32767 - 0.5) * range_noise for a draw k from 0 to 32767 of
the sensor's own generator, which the seed starts. Scenario.ranges is d
without the noise, bit for bit.
"""
from norvo._core import (ODOMETRY_COLUMNS, RANGE_NOISE_LEVELS, STEP_COLUMNS, OccupancyGrid, Odometry, OdometryStep,
                         Run, Sample, Scenario, Simulation, Steps, motion_apply, motion_split)
from norvo._core import run as _run

__all__ = ["ODOMETRY_COLUMNS", "RANGE_NOISE_LEVELS", "STEP_COLUMNS", "OccupancyGrid", "Odometry", "OdometryStep",
           "Run", "Sample", "Scenario", "Simulation", "Steps", "motion_apply", "motion_split", "run"]


# A Python function, so that it pickles by name for process pools and
# dask.distributed; the compiled one does not.
def run(scenario, seed=1, range_noise=1e-6, max_steps=None, views=False, odometry=None):
    """Runs the scenario to the end of its command list, or for max_steps steps.

    seed starts the range noise as the program's --seed does (1 is the
    program's run); range_noise is the width of the uniform noise. Returns
    a Run. The GIL is released while it runs.

    Parameters
    ----------
    odometry : (a1, a2, a3, a4) of float, optional
        The odometry noise parameters of the program's --odometry, four
        finite numbers of 0 or more: run.odometry is then the Odometry of
        the run's steps, the program's odometry.csv to the bit for the
        same seed. None (the default): run.odometry is None.
    """
    return _run(scenario, seed, range_noise, max_steps, views, odometry)
