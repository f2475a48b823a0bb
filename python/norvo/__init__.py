"""The Norvo SLAM : simu robot simulator: scenarios, runs and ranges as numpy arrays.

    scenario = norvo.Scenario.load("examples/default")
    run = norvo.run(scenario, seed=2)
    run.x, run.y, run.d          # float64 columns, one entry per step
    run.log_bytes()              # the program's data.txt for the same run

Scenario, Run, Simulation, Sample and Steps are documented on their own.
STEP_COLUMNS names the columns of a Run, in data.csv's order; __version__
is the program's version.
"""
from norvo._core import STEP_COLUMNS, Run, Sample, Scenario, Simulation, Steps, __version__
from norvo._core import run as _run

__all__ = ["STEP_COLUMNS", "Run", "Sample", "Scenario", "Simulation", "Steps", "run"]


# A Python function, so that it pickles by name for process pools and
# dask.distributed; the compiled one does not.
def run(scenario, seed=1, range_noise=1e-6, max_steps=None, views=False):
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

    Returns
    -------
    Run
        The steps as float64 columns of shape (n,), how the run ended, its
        log and its views.

    Raises
    ------
    TypeError, ValueError
        For a seed, range_noise or max_steps out of its range.
    MemoryError
        When the steps do not fit in memory, naming how many were made.
    """
    return _run(scenario, seed, range_noise, max_steps, views)
