"""Misuse that once brought the interpreter down, or said only
"std::bad_alloc": each case runs in a python of its own, so that a crash
fails its row instead of ending the suite."""
import os
import re
import subprocess
import sys
import textwrap

import pytest

import norvo

# The new python imports the norvo under test, wherever the suite runs.
ENVIRONMENT = dict(os.environ, PYTHONPATH=os.pathsep.join(
    [os.path.dirname(os.path.dirname(norvo.__file__)), os.environ.get("PYTHONPATH", "")]))

PRELUDE = """
import pickle, resource
import numpy as np
import norvo
SCENARIO = norvo.Scenario(circles=[[0, 5, 1]], commands=[("u", 0.1, 0.1, 1)])
RUN = norvo.run(SCENARIO)
SIMULATION = norvo.Simulation(SCENARIO)
SAMPLE = SIMULATION.step()
STEPS = SIMULATION.steps(3)
# A run that would go on for 10**13 steps.
ENDLESS = norvo.Scenario(commands=[("u", 0.1, 0.1, 1e12)])

def bare(cls):
    return cls.__new__(cls)

def limit_memory(megabytes):
    with open("/proc/self/status") as status:
        size = next(int(line.split()[1]) * 1024 for line in status if line.startswith("VmSize:"))
    resource.setrlimit(resource.RLIMIT_AS, (size + (megabytes << 20), resource.RLIM_INFINITY))
"""


def python(code, folder):
    """Runs PRELUDE and `code` in a new python in `folder`; its last line of output."""
    result = subprocess.run([sys.executable, "-c", PRELUDE + code], capture_output=True, text=True, timeout=120,
                            cwd=folder, env=ENVIRONMENT)
    assert result.returncode == 0, f"status {result.returncode}: {result.stderr[-3000:]}"
    return result.stdout.strip().splitlines()[-1] if result.stdout.strip() else ""


def raised(code, folder):
    """What `code` raised, as 'TypeName: message', or 'no error'."""
    body = textwrap.indent(code, "    ")
    return python(f"try:\n{body}\nexcept Exception as error:\n"
                  f"    print(type(error).__name__ + ': ' + str(error))\nelse:\n    print('no error')\n", folder)


UNINITIALISED = r"TypeError: this (\w+) was never initialised: it was made by \1.__new__ without __init__, or its __setstate__ failed"

CASES = [
    # Protocols 0 and 1 aborted the interpreter ("instance allocation failed").
    ("pickle.dumps(SCENARIO, 0)", r"TypeError: Scenario pickles with protocol 2 or higher; got protocol 0"),
    ("pickle.dumps(SCENARIO, 1)", r"TypeError: Scenario pickles with protocol 2 or higher; got protocol 1"),
    ("pickle.dumps(RUN, 0)", r"TypeError: Run pickles with protocol 2 or higher; got protocol 0"),
    ("pickle.dumps(RUN, 1)", r"TypeError: Run pickles with protocol 2 or higher; got protocol 1"),
    ("pickle.dumps(SIMULATION, 0)", r"TypeError: Simulation pickles with protocol 2 or higher; got protocol 0"),
    ("pickle.dumps(SAMPLE, 1)", r"TypeError: Sample pickles with protocol 2 or higher; got protocol 1"),
    ("pickle.dumps(STEPS, 0)", r"TypeError: Steps pickles with protocol 2 or higher; got protocol 0"),
    # An object made by __new__ alone held memory never constructed (SIGSEGV).
    ("bare(norvo.Scenario).walls", UNINITIALISED),
    ("bare(norvo.Scenario).ranges([0.0], [0.0])", UNINITIALISED),
    ("bare(norvo.Scenario).save('.')", UNINITIALISED),
    ("pickle.dumps(bare(norvo.Scenario))", UNINITIALISED),
    ("norvo.run(bare(norvo.Scenario))", UNINITIALISED),
    ("norvo.Simulation(bare(norvo.Scenario))", UNINITIALISED),
    ("bare(norvo.Run).x", UNINITIALISED),
    ("bare(norvo.Run).log_bytes()", UNINITIALISED),
    ("len(bare(norvo.Run))", UNINITIALISED),
    ("repr(bare(norvo.Run))", UNINITIALISED),
    ("bare(norvo.Simulation).step()", UNINITIALISED),
    ("bare(norvo.Simulation).steps(5)", UNINITIALISED),
    ("repr(bare(norvo.Sample))", UNINITIALISED),
    ("len(bare(norvo.Steps))", UNINITIALISED),
    ("run = bare(norvo.Run)\n"
     "try:\n    run.__setstate__(RUN.__getstate__()[:6] + ((b'short',) * 4,))\nexcept ValueError:\n    pass\n"
     "run.log_bytes()", UNINITIALISED),
]


@pytest.mark.parametrize("code,expected", CASES, ids=[code.splitlines()[-1] for code, _ in CASES])
def test_misuse_raises_instead_of_crashing(code, expected, tmp_path):
    assert re.fullmatch(expected, raised(code, tmp_path))
    assert list(tmp_path.iterdir()) == []


def test_every_property_of_an_uninitialised_object_raises(tmp_path):
    # Any class of the package, those added later too.
    unguarded = python(textwrap.dedent("""
        failed = []
        for cls in (value for value in vars(norvo).values() if isinstance(value, type)):
            for name, member in vars(cls).items():
                if isinstance(member, property):
                    try:
                        getattr(bare(cls), name)
                        failed.append(cls.__name__ + "." + name)
                    except TypeError as error:
                        if "was never initialised" not in str(error):
                            failed.append(cls.__name__ + "." + name + ": " + str(error))
        print(failed)
        """), tmp_path)
    assert unguarded == "[]"


SANITIZED = "asan" in os.environ.get("LD_PRELOAD", "")


MEMORY_CASES = [
    ("limit_memory(100)\nnorvo.run(ENDLESS)",
     r"MemoryError: out of memory after [1-9]\d+ steps of the run, in a world of 0 walls and 0 circles"),
    ("limit_memory(100)\nnorvo.Simulation(ENDLESS).steps(10**12)",
     r"MemoryError: out of memory after [1-9]\d+ of the 1000000000000 steps asked"),
    ("walls = np.zeros((3_000_000, 4))\nlimit_memory(50)\nnorvo.Scenario(walls=walls)",
     r"MemoryError: out of memory for the scenario's circles, walls and commands"),
    ("run = norvo.run(ENDLESS, max_steps=1_000_000)\nlimit_memory(20)\nrun.log_bytes()",
     r"MemoryError: out of memory for the log of 1000000 steps"),
]


@pytest.mark.skipif(SANITIZED, reason="AddressSanitizer reserves more address space than any limit leaves")
@pytest.mark.parametrize("code,expected", MEMORY_CASES, ids=[code.splitlines()[-1] for code, _ in MEMORY_CASES])
def test_out_of_memory_names_what_needed_it(code, expected, tmp_path):
    assert re.fullmatch(expected, raised(code, tmp_path))
