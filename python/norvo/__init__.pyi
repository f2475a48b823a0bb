# Types of the package norvo, checked against it by mypy.stubtest.
from norvo._core import STEP_COLUMNS as STEP_COLUMNS
from norvo._core import Run as Run
from norvo._core import Sample as Sample
from norvo._core import Scenario as Scenario
from norvo._core import Simulation as Simulation
from norvo._core import Steps as Steps
from norvo._core import __version__ as __version__

__all__ = ["STEP_COLUMNS", "Run", "Sample", "Scenario", "Simulation", "Steps", "run"]

def run(
    scenario: Scenario, seed: int = 1, range_noise: float = 1e-6, max_steps: int | None = None, views: bool = False
) -> Run: ...
