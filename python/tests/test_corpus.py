"""The readers' fuzz corpus through the module: every input loads, runs,
draws, gives ranges and saves to files that read back to the same run."""
import numpy as np
import pytest

import norvo
from conftest import SOURCE_DIR

CORPUS = SOURCE_DIR / "tests" / "fuzz" / "corpus"
SPLIT = b"\n%%%%\n"


def scenario_files(kind, data):
    """auv.txt and controller.txt of one corpus input, as its fuzzer makes them."""
    if kind == "auv_reader":
        return data, b""
    if kind == "controller_reader":
        return b"", data
    auv, _, controller = data.partition(SPLIT)
    return auv, controller


@pytest.mark.parametrize("kind", ["auv_reader", "controller_reader", "findings", "batch_run"])
def test_corpus_inputs_load_run_and_save(kind, tmp_path):
    inputs = sorted((CORPUS / kind).iterdir())
    assert inputs, f"no corpus in {CORPUS / kind}"
    xs = np.array([0.0, -3.5, 9.9, np.nan, 1e300])
    for number, path in enumerate(inputs):
        auv, controller = scenario_files(kind, path.read_bytes())
        folder = tmp_path / path.name
        folder.mkdir()
        (folder / "auv.txt").write_bytes(auv)
        (folder / "controller.txt").write_bytes(controller)
        scenario = norvo.Scenario.load(folder)
        # Every byte a file may hold reads back in Python.
        assert all(len(kind) == 1 and ord(kind) < 256 for kind, *_ in scenario.commands)
        assert all(isinstance(what, str) for _, _, what in scenario.findings)
        assert scenario.circles.shape[1:] == (3,) and scenario.walls.shape[1:] == (4,) and len(scenario.start) == 4
        run = norvo.run(scenario, seed=number, max_steps=100, views=number % 8 == 0)
        assert scenario.ranges(xs, xs[::-1]).shape == xs.shape
        saved = tmp_path / (path.name + "-saved")
        saved.mkdir()
        try:
            scenario.save(saved)
        except ValueError as error:  # a kind no line can hold
            assert "no controller.txt line can hold" in str(error), path
            continue
        again = norvo.run(norvo.Scenario.load(saved), seed=number, max_steps=100)
        assert again.log_bytes() == run.log_bytes(), path
