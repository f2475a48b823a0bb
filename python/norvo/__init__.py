"""The Norvo SLAM : simu robot simulator: scenarios, runs and ranges as numpy arrays.

    scenario = norvo.Scenario.load("examples/default")
    run = norvo.run(scenario, seed=2)
    run.x, run.y, run.d          # float64 columns, one entry per step
    run.log_bytes()              # the program's data.txt for the same run

Scenario, Run, Simulation, Sample and Steps are documented on their own.
"""
from norvo._core import STEP_COLUMNS, Run, Sample, Scenario, Simulation, Steps, __version__
from norvo._core import run as _run

__all__ = ["STEP_COLUMNS", "Run", "Sample", "Scenario", "Simulation", "Steps", "run"]


# A Python function, so that it pickles by name for process pools and
# dask.distributed; the compiled one does not.
def run(scenario, seed=1, range_noise=1e-6, max_steps=None, views=False):
    """Runs the scenario to the end of its command list, or for max_steps steps.

    seed starts the range noise as the program's --seed does (1 is the
    program's run); range_noise is the width of the uniform noise. Returns
    a Run. The GIL is released while it runs.
    """
    return _run(scenario, seed, range_noise, max_steps, views)
