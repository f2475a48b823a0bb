"""What wrong arguments raise, with the expected shape in the message; no
input, however odd, brings the interpreter down."""
import os
import subprocess

import numpy as np
import pytest

import norvo

GOOD = norvo.Scenario(start=(0, 0, 0, 0.1), circles=[[0, 5, 1]], commands=[("u", 0.1, 0.1, 1)])

ERRORS = [
    (lambda: norvo.Scenario(start=(1, 2, 3)), ValueError, r"start must be \(x, y, theta, v\), shape \(4,\); got shape \(3,\)"),
    (lambda: norvo.Scenario(start="abcd"), TypeError, r"start must be an array of numbers"),
    (lambda: norvo.Scenario(circles=np.zeros((2, 4))), ValueError, r"circles must be an \(n, 3\) array of cx, cy, r; got shape \(2, 4\)"),
    (lambda: norvo.Scenario(circles=np.zeros(3)), ValueError, r"circles must be an \(n, 3\) array .*got shape \(3,\)"),
    (lambda: norvo.Scenario(walls=np.zeros((2, 2, 4))), ValueError, r"walls must be an \(m, 4\) array of xa, ya, xb, yb; got shape \(2, 2, 4\)"),
    (lambda: norvo.Scenario(walls={"a": 1}), TypeError, r"walls must be an array of numbers, an \(m, 4\) array"),
    (lambda: norvo.Scenario(circles=[[1, 2, "x"]]), TypeError, r"circles must be an array of numbers"),
    (lambda: norvo.Scenario(commands=[("ug", 1, 2, 3)]), ValueError, r"commands\[0\]: the kind 'ug' is not one character of code point 0 to 255; expected \('u', u1, u2, duration\) or \('g', x, y, reach\)"),
    (lambda: norvo.Scenario(commands=[("u", 1, 2, 3), ("", 1, 2, 3)]), ValueError, r"commands\[1\]: the kind '' is not one character"),
    (lambda: norvo.Scenario(commands=[("\u0100", 1, 2, 3)]), ValueError, r"commands\[0\]: the kind '\u0100' is not one character of code point 0 to 255"),
    (lambda: norvo.Scenario(commands=[("u", 1, 2)]), ValueError, r"commands\[0\] must be .* 4 items; got 3"),
    (lambda: norvo.Scenario(commands=[("u", 1, "two", 3)]), TypeError, r"commands\[0\]\[2\] must be a number; got str"),
    (lambda: norvo.Scenario(commands=[(1, 1, 2, 3)]), TypeError, r"commands\[0\]\[0\], the kind, must be 'u' or 'g'"),
    (lambda: norvo.Scenario(commands="u123"), TypeError, r"commands must be a list of"),
    # What numpy would convert but is no number: the imaginary part dropped,
    # a string parsed, a date read as a count of days.
    (lambda: norvo.Scenario(circles=np.array([[1 + 2j, 0, 1]])), TypeError, r"circles must be an array of numbers, an \(n, 3\) array of cx, cy, r; got an array of complex128"),
    (lambda: norvo.Scenario(walls=np.array([["1", "2", "3", "4"]])), TypeError, r"walls must be an array of numbers, .*; got an array of str"),
    (lambda: norvo.Scenario(walls=[[b"1", b"2", b"3", b"4"]]), TypeError, r"walls must be an array of numbers, .*; got list"),
    (lambda: norvo.Scenario(start=np.array(["2020-01-01"] * 4, dtype="datetime64[D]")), TypeError, r"start must be an array of numbers, .*; got an array of datetime64\[D\]"),
    (lambda: norvo.Scenario(circles=np.zeros((1, 3), dtype="timedelta64[s]")), TypeError, r"got an array of timedelta64\[s\]"),
    (lambda: norvo.Scenario(circles=[[0, None, 1]]), TypeError, r"circles must be an array of numbers, .*; got list"),
    (lambda: norvo.Scenario(circles=[[0, 1, 2], [3]]), TypeError, r"circles must be an array of numbers, .*; got list"),
    (lambda: GOOD.ranges(np.array([1j]), np.array([0.0])), TypeError, r"xs must be an array of numbers, .*; got an array of complex128"),
    (lambda: norvo.Scenario(commands=[("u", np.complex128(1 + 1j), 0, 1)]), TypeError, r"commands\[0\]\[1\] must be a number; got complex128"),
    (lambda: norvo.Scenario(commands=[("u", 0, np.complex64(1), 1)]), TypeError, r"commands\[0\]\[2\] must be a number; got complex64"),
    (lambda: norvo.Scenario(commands=[("u", 0, 0, np.datetime64("2020"))]), TypeError, r"commands\[0\]\[3\] must be a number; got datetime64"),
    (lambda: norvo.run(GOOD, max_steps=0), ValueError, r"max_steps must be a whole number from 1 to 9223372036854775807, or None; got 0$"),
    (lambda: norvo.run(GOOD, max_steps=-5), ValueError, r"max_steps must be a whole number from 1 to 9223372036854775807, or None; got -5$"),
    (lambda: norvo.run(GOOD, max_steps=2**63), ValueError, r"max_steps must be a whole number from 1 to 9223372036854775807, or None; got 9223372036854775808$"),
    (lambda: norvo.run(GOOD, max_steps=-2**70), ValueError, r"max_steps must be a whole number from 1 to 9223372036854775807, or None; got -1180591620717411303424$"),
    (lambda: norvo.run(GOOD, max_steps=10.0), TypeError, r"max_steps must be a whole number from 1 to 9223372036854775807, or None; got float$"),
    (lambda: norvo.run(GOOD, range_noise=-1e-9), ValueError, r"range_noise must be a finite width of 0 or more; got -1e-09"),
    (lambda: norvo.run(GOOD, range_noise=float("nan")), ValueError, r"range_noise must be a finite width of 0 or more"),
    (lambda: norvo.Simulation(GOOD, range_noise=float("inf")), ValueError, r"range_noise must be a finite width of 0 or more; got inf"),
    (lambda: norvo.run(GOOD, seed=-1), ValueError, r"seed must be a whole number from 0 to 4294967295; got -1"),
    (lambda: norvo.run(GOOD, seed=2**32), ValueError, r"seed must be a whole number from 0 to 4294967295; got 4294967296"),
    (lambda: norvo.run(GOOD, seed=1.5), TypeError, r"seed must be a whole number"),
    (lambda: GOOD.ranges([1, 2, 3], [1, 2]), ValueError, r"xs and ys do not broadcast to one shape; got \(3,\) and \(2,\)"),
    (lambda: GOOD.nearest(np.zeros((2, 3)), np.zeros((3, 2))), ValueError, r"got \(2, 3\) and \(3, 2\)"),
    (lambda: norvo.motion_split(0, 0, 0, [1, 2], [1, 2, 3], 0), ValueError,
     r"x0, y0, theta0, x1, y1 and theta1 do not broadcast to one shape; got \(\), \(\), \(\), \(2,\), \(3,\) and \(\)"),
    (lambda: norvo.motion_apply(0, 0, "north", 1, 1, 1), TypeError, r"theta must be an array of numbers"),
    (lambda: GOOD.ranges([1], [1], threads=0), ValueError, r"threads must be 1 or more, or None; got 0"),
    (lambda: GOOD.nearest([1], [1], threads=1.5), TypeError, r"threads must be a whole number"),
    (lambda: norvo.run(GOOD, odometry=(0.1, 0.1, 0.1)), ValueError, r"odometry must be \(a1, a2, a3, a4\).*got 3 items"),
    (lambda: norvo.run(GOOD, odometry=(0.1, -0.1, 0.1, 0.1)), ValueError, r"odometry\[1\] is -0.1"),
    (lambda: norvo.Simulation(GOOD, odometry=(0, 0, float("nan"), 0)), ValueError, r"odometry\[2\] is nan"),
    (lambda: norvo.run(GOOD, odometry="0,0,0,0"), TypeError, r"odometry must be None or"),
    (lambda: GOOD.occupancy(resolution=0), ValueError, r"resolution must be finite and above 0; got 0"),
    (lambda: GOOD.occupancy(resolution=float("inf")), ValueError, r"resolution must be finite and above 0; got inf"),
    (lambda: GOOD.occupancy(resolution=1e-6), ValueError, r"more than 100000000; choose a coarser resolution \(4e-04 or more\)"),
    (lambda: GOOD.occupancy(track=[1, 2, 3]), TypeError, r"track must be \(xs, ys\)"),
    (lambda: GOOD.occupancy(track=([1, 2], [1, 2, 3])), ValueError, r"track's xs and track's ys do not broadcast"),
    (lambda: GOOD.ranges("x", [1]), TypeError, r"xs must be an array of numbers"),
    (lambda: norvo.Simulation(GOOD).steps(-1), ValueError, r"steps\(n\) needs n of 0 or more; got -1"),
    (lambda: norvo.Scenario(commands=[("u", 0, 0, 0)], circles=[[0, 0, 1]]).save("/proc/norvo-none"), OSError, r"cannot create auv.txt"),
    (lambda: norvo.Scenario.load(b""), ValueError, r"^folder must not be empty"),
]


@pytest.mark.parametrize("call,error,message", ERRORS)
def test_errors_give_their_messages(call, error, message):
    with pytest.raises(error, match=message):
        call()


@pytest.mark.parametrize("call", [norvo.Scenario.load, GOOD.save], ids=["load", "save"])
@pytest.mark.parametrize("spelled", [str, os.fsencode], ids=["str", "bytes"])
def test_a_nul_in_a_folder_name_is_refused_before_any_file(call, spelled, tmp_path):
    # Cut at the NUL, the name is `cut`: load would read there, save write there.
    cut = tmp_path / "cut"
    cut.mkdir()
    with pytest.raises(ValueError, match=r"^folder holds a NUL byte: b?'.*cut\\x00/elsewhere'$"):
        call(spelled(str(cut) + "\0/elsewhere"))
    assert list(cut.iterdir()) == []


def test_an_empty_folder_name_writes_nothing_in_the_current_folder(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    with pytest.raises(ValueError, match=r"^folder must not be empty; '.' is the current folder$"):
        GOOD.save("")
    assert list(tmp_path.iterdir()) == []


def test_step_after_the_last_command_raises():
    simulation = norvo.Simulation(GOOD)
    while not simulation.done:
        simulation.step()
    with pytest.raises(ValueError, match="the command list is done"):
        simulation.step()
    assert len(simulation.steps(5)) == 0


def test_nan_and_infinite_entries_run_as_in_the_files(tmp_path):
    # Arrays are taken as given; the run of NaN and infinite entries is the
    # run of the same entries read from the files.
    scenario = norvo.Scenario(start=(0, 0, np.nan, 0.1), circles=[[np.nan, 0, 1], [0, 0, np.inf]],
                              walls=[[np.nan, 0, 1, 1], [-np.inf, 1, np.inf, 1]],
                              commands=[("u", np.nan, 0.1, 0.5), ("g", np.inf, 0, 1), ("u", 0.1, 0.1, np.nan)])
    run = norvo.run(scenario, max_steps=50, views=True)
    assert run.steps > 0
    scenario.save(tmp_path)
    again = norvo.run(norvo.Scenario.load(tmp_path), max_steps=50, views=True)
    assert again.log_bytes() == run.log_bytes()


def test_random_arrays_never_crash():
    generator = np.random.default_rng(7)
    specials = np.array([np.nan, np.inf, -np.inf, 0.0, -0.0, 1e308, -1e308, 5e-324])
    for case in range(40):
        def table(width):
            values = generator.normal(0, 10, (int(generator.integers(0, 5)), width))
            mask = generator.random(values.shape) < 0.2
            values[mask] = generator.choice(specials, mask.sum())
            return values
        pool = np.concatenate([specials, generator.normal(0, 5, 8)])
        commands = [(str(kind), *generator.choice(pool, 3)) for kind in generator.choice(["u", "g"], int(generator.integers(0, 5)))]
        start = generator.choice(pool, 4)
        scenario = norvo.Scenario(start=start, circles=table(3), walls=table(4), commands=commands)
        run = norvo.run(scenario, seed=case, range_noise=float(generator.random()), max_steps=200, views=case % 4 == 0)
        assert run.log_bytes().count(b"\r\n") == 7 + len(scenario.circles) + len(scenario.walls) - 2 + run.steps
        xs = table(2).ravel()
        assert scenario.ranges(xs, xs[::-1]).shape == xs.shape


def test_a_state_that_breaks_a_scenario_or_run_is_refused():
    # pickle hands __setstate__ whatever the stream holds; lists of one
    # group must match, and a count must stay within its list.
    world, commands, findings = GOOD.__getstate__()
    broken_worlds = [world[:6] + ([1.0, 2.0],) + world[7:],  # two cx, one cy
                     (world[0], 5) + world[2:]]               # five circles counted, one listed
    for broken in broken_worlds:
        with pytest.raises(ValueError, match="not the state of a pickled norvo.Scenario"):
            norvo.Scenario.__new__(norvo.Scenario).__setstate__((broken, commands, findings))
    too_many = commands[:2] + (5,) + commands[3:]
    with pytest.raises(ValueError, match="command lists do not match"):
        norvo.Scenario.__new__(norvo.Scenario).__setstate__((world, too_many, findings))
    state = norvo.run(GOOD, views=True).__getstate__()
    short_view = state[:6] + ((b"\0" * 9,) + state[6][1:],)
    with pytest.raises(ValueError, match="a view is not 353 x 353 x 3"):
        norvo.Run.__new__(norvo.Run).__setstate__(short_view)


def test_save_on_a_full_disk_keeps_the_old_files(tmp_path):
    # Before, the old auv.txt was replaced by its first 4096 bytes, which
    # then loaded without an error.
    disk = tmp_path / "disk"
    disk.mkdir()
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", str(disk)], capture_output=True).returncode:
        pytest.skip("cannot mount a tmpfs here (not root?)")
    try:
        GOOD.save(disk)
        old = {name: (disk / name).read_bytes() for name in ("auv.txt", "controller.txt")}
        big = norvo.Scenario(start=(0, 0, 0, 0.1), walls=np.full((20000, 4), 1.0 / 3), commands=[("g", 1, 2, 0)])
        with pytest.raises(OSError, match=r"cannot write auv\.txt: No space left on device; "
                                          r"cannot write controller\.txt: auv\.txt could not be written"):
            big.save(disk)
        assert {name: (disk / name).read_bytes() for name in old} == old
        assert sorted(p.name for p in disk.iterdir()) == ["auv.txt", "controller.txt"]
    finally:
        subprocess.run(["umount", "-l", str(disk)])
