"""The package as a user's tools see it: where its classes live, scenarios
as values, and the documentation of every public member."""
import copy
import inspect
import pickle
import re

import numpy as np
import pytest

import norvo
from conftest import EXAMPLE, GOLDEN

CLASSES = [value for value in vars(norvo).values() if isinstance(value, type)]


def test_classes_are_norvos():
    assert {cls.__name__ for cls in CLASSES} >= {"Scenario", "Run", "Simulation", "Sample", "Steps"}
    for cls in CLASSES:
        assert cls.__module__ == "norvo", cls
        assert getattr(norvo, cls.__qualname__) is cls


BASE = dict(start=(1.0, 2.0, 0.5, 0.1), circles=[[0.0, 5.0, 1.0]], walls=[[-1.0, -1.0, 1.0, -1.0]],
            commands=[("u", 0.1, 0.2, 3.0), ("g", 4.0, 5.0, 1.0)])


def changed(**fields):
    return norvo.Scenario(**{**BASE, **fields})


@pytest.mark.parametrize("other", [
    pytest.param(lambda s: pickle.loads(pickle.dumps(s)), id="pickled"),
    pytest.param(copy.deepcopy, id="deep-copied"),
    pytest.param(lambda s: changed(), id="built-again"),
    pytest.param(lambda s: changed(circles=np.array(BASE["circles"], np.float32)), id="from-float32"),
])
def test_a_scenario_equals_its_copies(other):
    scenario = changed()
    again = other(scenario)
    assert again == scenario and not again != scenario
    assert hash(again) == hash(scenario)


@pytest.mark.parametrize("other", [
    pytest.param(changed(start=(1.0, 2.0, 0.5, 0.2)), id="start-v"),
    pytest.param(changed(start=(1.0, 2.0, -0.0, 0.1)), id="minus-zero"),
    pytest.param(changed(circles=[[0.0, 5.0, 1.5]]), id="radius"),
    pytest.param(changed(circles=[]), id="no-circle"),
    pytest.param(changed(walls=[[-1.0, -1.0, 1.0, -1.5]]), id="wall-end"),
    pytest.param(changed(walls=[[-1.0, -1.0, 1.0, -1.0]] * 2), id="a-wall-more"),
    pytest.param(changed(commands=[("u", 0.1, 0.2, 3.0), ("g", 4.0, 5.0, 2.0)]), id="reach"),
    pytest.param(changed(commands=[("u", 0.1, 0.2, 3.0)]), id="a-command-less"),
])
def test_a_scenario_differs_by_any_double_or_item(other):
    assert other != changed() and not other == changed()


def test_equality_is_of_the_doubles_bit_for_bit(tmp_path):
    nan = changed(start=(np.nan, 2.0, 0.5, 0.1))
    assert nan == changed(start=(np.nan, 2.0, 0.5, 0.1))
    assert changed() != "a scenario" and changed() != None  # noqa: E711
    # Loaded twice, and saved then loaded: equal, though the saved files
    # read with fewer findings (edge's negative circle count is saved as 0).
    for folder in ("readers", "edge"):
        read = norvo.Scenario.load(GOLDEN / folder)
        assert read == norvo.Scenario.load(GOLDEN / folder)
        read.save(tmp_path)
        again = norvo.Scenario.load(tmp_path)
        assert len(again.findings) < len(read.findings)
        assert again == read and hash(again) == hash(read)
        assert len({read, again, changed()}) == 2


@pytest.mark.parametrize("scenario,text", [
    (norvo.Scenario.load(EXAMPLE), "<norvo.Scenario start=(-8, -7, 0.3, 0), 4 circles, 6 walls, 7 commands>"),
    (changed(), "<norvo.Scenario start=(1, 2, 0.5, 0.1), 1 circle, 1 wall, 2 commands>"),
    (norvo.Scenario(start=(0.1 + 0.2, -np.inf, np.nan, 5e-324)),
     "<norvo.Scenario start=(0.30000000000000004, -inf, nan, 5e-324), 0 circles, 0 walls, 0 commands>"),
])
def test_a_scenario_reads_as_its_start_and_counts(scenario, text):
    assert repr(scenario) == text


def members():
    """Every public member: (owner, name, object), properties as properties."""
    yield norvo, "run", norvo.run
    for cls in CLASSES:
        for name, member in vars(cls).items():
            # A class without a constructor has the base's slot wrapper.
            constructor = name == "__init__" and type(member).__name__ == "instancemethod"
            if constructor or not name.startswith("_"):
                yield cls, name, member


def text_of(member):
    """The docstring without pybind11's first line, its signature."""
    doc = inspect.getdoc(member.__func__ if isinstance(member, staticmethod) else member) or ""
    first, _, rest = doc.partition("\n")
    return rest.strip() if re.match(r"\w+\(.*\) -> ", first) else doc


def signature_of(member):
    """(parameters but self, the return annotation's text)."""
    function = member.__func__ if isinstance(member, staticmethod) else member
    try:
        signature = inspect.signature(function)
        return [p for p in signature.parameters if p != "self"], str(signature.return_annotation)
    except ValueError:  # compiled: pybind11's signature line
        found = re.match(r"\w+\((.*)\) -> (.*)", inspect.getdoc(function).partition("\n")[0])
        parameters = [p.split(":")[0] for p in found[1].split(", ") if p not in ("", "*", "/") and not p.startswith("self")]
        return parameters, found[2]


@pytest.mark.parametrize("owner,name,member", [pytest.param(*m, id=f"{m[0].__name__}.{m[1]}") for m in members()])
def test_every_public_member_is_documented(owner, name, member):
    text = text_of(member)
    assert len(text) > 20, f"{name}: {text!r}"
    if isinstance(member, property) or name == "__init__":
        return
    parameters, returned = signature_of(member)
    if parameters:
        assert "\nParameters\n----------\n" in f"\n{text}", text
        for parameter in parameters:
            assert re.search(rf"^{parameter}\b.* : ", text, re.M) or re.search(rf"^\w+, {parameter} : ", text, re.M), parameter
    if returned not in ("None", "<class 'inspect._empty'>") or name == "run":
        assert "\nReturns\n-------\n" in text, text
