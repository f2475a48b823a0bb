# Types of the package norvo, checked against it by mypy.stubtest.
from norvo._core import ODOMETRY_COLUMNS as ODOMETRY_COLUMNS
from norvo._core import RANGE_NOISE_LEVELS as RANGE_NOISE_LEVELS
from norvo._core import STEP_COLUMNS as STEP_COLUMNS
from norvo._core import OccupancyGrid as OccupancyGrid
from norvo._core import Odometry as Odometry
from norvo._core import OdometryStep as OdometryStep
from norvo._core import Run as Run
from norvo._core import Sample as Sample
from norvo._core import Scenario as Scenario
from norvo._core import Simulation as Simulation
from norvo._core import Steps as Steps
from norvo._core import __version__ as __version__
from norvo._core import _Alphas
from norvo._core import motion_apply as motion_apply
from norvo._core import motion_split as motion_split

__all__ = ["ODOMETRY_COLUMNS", "RANGE_NOISE_LEVELS", "STEP_COLUMNS", "OccupancyGrid", "Odometry", "OdometryStep",
           "Run", "Sample", "Scenario", "Simulation", "Steps", "motion_apply", "motion_split", "run"]

def run(
    scenario: Scenario,
    seed: int = 1,
    range_noise: float = 1e-6,
    max_steps: int | None = None,
    views: bool = False,
    odometry: _Alphas | None = None,
) -> Run: ...
