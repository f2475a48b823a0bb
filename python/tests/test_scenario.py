"""Scenarios read from folders, built from arrays and saved exactly."""
import os
import pathlib
import pickle
import subprocess

import numpy as np
import pytest

import norvo
from conftest import EXAMPLE, GOLDEN, program, random_scenario

# Doubles whose shortest text is not their %g text, and the edges of the format.
HARD_DOUBLES = [0.1, -0.0, 1 / 3, 2.0**-1074, 2.2250738585072014e-308, 1.7976931348623157e308, 1e22,
                123456789.123456789, -7.000000000000001, 5e-324, float("inf"), -float("inf")]


def bits(values):
    return np.asarray(values, dtype=np.float64).view(np.uint64)


def assert_same(a, b):
    assert bits(a.start).tolist() == bits(b.start).tolist()
    np.testing.assert_array_equal(bits(a.circles), bits(b.circles))
    np.testing.assert_array_equal(bits(a.walls), bits(b.walls))
    assert [(c[0], *bits(c[1:]).tolist()) for c in a.commands] == [(c[0], *bits(c[1:]).tolist()) for c in b.commands]


@pytest.mark.parametrize("make", [
    pytest.param(lambda: random_scenario(np.random.default_rng(5)), id="random"),
    pytest.param(lambda: norvo.Scenario(start=HARD_DOUBLES[:4], circles=np.reshape(HARD_DOUBLES, (4, 3)),
                                        walls=np.reshape(HARD_DOUBLES, (3, 4)),
                                        commands=[("u", *HARD_DOUBLES[i:i + 3]) for i in range(0, 12, 3)]
                                        + [("g", float("nan"), -0.0, 5e-324)]), id="hard-doubles"),
    pytest.param(lambda: norvo.Scenario.load(GOLDEN / "readers"), id="lenient-files"),
    pytest.param(lambda: norvo.Scenario(), id="empty"),
])
def test_save_reads_back_to_the_same_scenario(make, tmp_path):
    scenario = make()
    scenario.save(tmp_path)
    again = norvo.Scenario.load(tmp_path)
    assert_same(again, scenario)
    assert_same(pickle.loads(pickle.dumps(scenario)), scenario)


def test_saved_files_read_without_findings(tmp_path):
    random_scenario(np.random.default_rng(6)).save(tmp_path)
    assert norvo.Scenario.load(tmp_path).findings == []


def test_nan_survives_the_round_trip(tmp_path):
    scenario = norvo.Scenario(circles=[[np.nan, 1, -np.nan]], walls=[[0, 0, np.nan, 1]])
    scenario.save(tmp_path)
    again = norvo.Scenario.load(tmp_path)
    np.testing.assert_array_equal(np.signbit(again.circles), np.signbit(scenario.circles))
    np.testing.assert_array_equal(again.circles, scenario.circles)  # NaN equal to NaN
    np.testing.assert_array_equal(again.walls, scenario.walls)


def test_load_reads_the_example_as_its_files_say():
    scenario = norvo.Scenario.load(EXAMPLE)
    assert scenario.start == (-8.0, -7.0, 0.3, 0.0)
    assert scenario.circles.shape == (4, 3) and scenario.walls.shape == (6, 4)
    np.testing.assert_array_equal(scenario.circles[0], [-4, 2, 1.5])
    assert scenario.commands[0][0] in "ug" and len(scenario.commands) == 7
    assert scenario.findings == []


@pytest.mark.parametrize("folder", ["readers", "edge", "basic"])
def test_findings_are_what_check_prints(folder):
    result = subprocess.run([program(), "--check", str(GOLDEN / folder)], capture_output=True, text=True, timeout=30)
    printed = [line for line in result.stdout.splitlines() if line]
    findings = norvo.Scenario.load(GOLDEN / folder).findings
    assert [f"{file}:{line}: {what}" for file, line, what in findings] == printed
    assert all(isinstance(line, int) for _, line, _ in findings)


def test_lenient_kinds_are_kept_as_read(tmp_path):
    read = norvo.Scenario.load(GOLDEN / "readers")
    assert [kind for kind, *_ in read.commands] == ["u", " ", "U"]
    # What the loader gives, the constructor takes, and tells as --check does.
    with pytest.warns(UserWarning) as told:
        built = norvo.Scenario(start=read.start, circles=read.circles, walls=read.walls, commands=read.commands)
    assert [str(w.message) for w in told] == [f"commands[{i}]: kind '{k}' is not u or g: taken as a go-to and not drawn"
                                              for i, k in ((1, " "), (2, "U"))]
    assert norvo.run(built).log_bytes() == norvo.run(read).log_bytes()
    # Any byte, as one Latin-1 character, saved back as that byte.
    (tmp_path / "auv.txt").write_bytes(b"0 0 0 0\n0\n")
    (tmp_path / "controller.txt").write_bytes(b"2\n\xff 1 2 3\n\t4 5 6\n")
    scenario = norvo.Scenario.load(tmp_path)
    assert scenario.commands == [("\xff", 1.0, 2.0, 3.0), ("\t", 4.0, 5.0, 6.0)]
    with pytest.warns(UserWarning, match=r"kind '\\t' is not u or g"):
        assert norvo.Scenario(commands=scenario.commands).commands == scenario.commands
    scenario.save(tmp_path)
    assert norvo.Scenario.load(tmp_path).commands == scenario.commands
    assert (tmp_path / "controller.txt").read_bytes().splitlines()[-2].startswith(b"\xff ")


@pytest.mark.parametrize("missing,message", [
    ("controller.txt", "cannot open controller.txt: No such file or directory"),
    ("auv.txt", "cannot open auv.txt: No such file or directory"),
])
def test_load_of_a_missing_file_raises_oserror_with_the_programs_message(missing, message, tmp_path):
    norvo.Scenario.load(EXAMPLE).save(tmp_path)
    os.remove(tmp_path / missing)
    with pytest.raises(OSError) as error:
        norvo.Scenario.load(tmp_path)
    assert str(error.value) == message


def test_folders_of_any_name_and_type(tmp_path):
    folder = os.fsdecode(os.fsencode(str(tmp_path)) + b"/caf\xe9 \xff")
    os.mkdir(folder)
    scenario = norvo.Scenario.load(EXAMPLE)
    scenario.save(folder)
    for name in (folder, os.fsencode(folder), pathlib.Path(folder)):
        assert norvo.Scenario.load(name).commands == scenario.commands


def test_save_into_a_missing_folder_raises_oserror(tmp_path):
    with pytest.raises(OSError, match="cannot create auv.txt: No such file or directory"):
        norvo.Scenario().save(tmp_path / "missing")


def test_arrays_of_other_types_and_layouts_are_converted():
    table = np.arange(24, dtype=np.float64).reshape(6, 4)
    reference = norvo.Scenario(start=[1, 2, 3, 4], circles=table[:, :3].copy(), walls=table.copy())
    for start, circles, walls in [
        ((1, 2, 3, 4), table[:, :3], np.asfortranarray(table)),  # non-contiguous
        (np.array([1, 2, 3, 4], np.float32), table[:, :3].astype(np.float32), table.astype(np.int32)),
        ([1.0, 2.0, 3.0, 4.0], table[:, :3].tolist(), table.tolist()),
    ]:
        assert_same(norvo.Scenario(start=start, circles=circles, walls=walls), reference)
    empty = norvo.Scenario(circles=[], walls=np.zeros((0, 4)))
    assert empty.circles.shape == (0, 3) and empty.walls.shape == (0, 4)
