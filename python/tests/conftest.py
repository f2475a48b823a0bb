"""Shared helpers: the program to compare with, scenario folders, bitmaps."""
import os
import pathlib
import shutil
import struct
import subprocess

import numpy as np
import pytest

SOURCE_DIR = pathlib.Path(os.environ.get("NORVO_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
GOLDEN = SOURCE_DIR / "tests" / "golden"
EXAMPLE = SOURCE_DIR / "examples" / "default"
# The scenario folders whose data.txt the program wrote and keeps.
GOLDEN_FOLDERS = sorted(p for p in GOLDEN.iterdir() if (p / "data.txt").is_file())


def program():
    path = os.environ.get("NORVO_SIMU")
    if not path:
        pytest.skip("NORVO_SIMU names no program to compare with")
    return path


def program_run(folder, *arguments):
    """Runs the program in batch mode on `folder`; returns its data.txt."""
    result = subprocess.run([program(), "--batch", *arguments, str(folder)], capture_output=True, text=True,
                            timeout=60, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    assert result.returncode == 0, result.stderr
    return (pathlib.Path(folder) / "data.txt").read_bytes()


def read_csv(path):
    """A CSV file of the program's as its header's names and a float64 array
    of its rows, one column per name: every field is the shortest text of a
    double, which float() reads back to the same bits."""
    lines = pathlib.Path(path).read_text().splitlines()
    names = lines[0].split(",")
    rows = np.array([[float(field) for field in line.split(",")] for line in lines[1:]], dtype=np.float64)
    return names, rows.reshape(-1, len(names))


def read_pgm(path):
    """A binary 8-bit PGM as (height, width) uint8, top row first."""
    data = pathlib.Path(path).read_bytes()
    magic, width, height, maximum, pixels = data.split(maxsplit=4)
    assert (magic, maximum) == (b"P5", b"255")
    return np.frombuffer(pixels, np.uint8).reshape(int(height), int(width))


def copy_scenario(source, target):
    target.mkdir(parents=True, exist_ok=True)
    for name in ("auv.txt", "controller.txt"):
        shutil.copyfile(pathlib.Path(source) / name, target / name)
    return target


def read_bmp(path):
    """The pixels of an uncompressed 24- or 32-bit BMP as (height, width, 3) RGB."""
    data = pathlib.Path(path).read_bytes()
    assert data[:2] == b"BM"
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    assert bits in (24, 32) and compression in (0, 3), (bits, compression)
    step = bits // 8
    row_bytes = (width * step + 3) // 4 * 4
    rows = np.frombuffer(data, np.uint8, row_bytes * abs(height), offset).reshape(abs(height), row_bytes)
    pixels = rows[:, :width * step].reshape(abs(height), width, step)[:, :, 2::-1]
    return pixels[::-1] if height > 0 else pixels


def random_scenario(generator, circles=4, walls=5, commands=6):
    """A scenario of random circles, walls and commands inside the views."""
    import norvo
    c = np.column_stack([generator.uniform(-9, 9, circles), generator.uniform(-9, 9, circles),
                         generator.uniform(0.2, 2.5, circles)])
    w = generator.uniform(-10, 10, (walls, 4))
    k = []
    for _ in range(commands):
        if generator.random() < 0.5:
            k.append(("u", generator.uniform(0, 0.3), generator.uniform(0, 0.3), generator.uniform(0, 3)))
        else:
            k.append(("g", generator.uniform(-8, 8), generator.uniform(-8, 8), generator.uniform(0.5, 2)))
    start = (generator.uniform(-8, 8), generator.uniform(-8, 8), generator.uniform(-3, 3), generator.uniform(0, 0.2))
    return norvo.Scenario(start=start, circles=c, walls=w, commands=k)


def noise_draws(seed, count):
    """The sensor's draws k for a seed, by its recurrence: the state seed,
    one draw discarded, then `count` draws."""
    state = seed
    draws = []
    for i in range(count + 1):
        state = (state * 22695477 + 1) % 2**32
        draws.append((state >> 16) & 0x7FFF)
    return np.array(draws[1:], dtype=np.float64)


def parse_log(data):
    """data.txt's step lines as an (n, 8) array: k, x, y, theta, v, u1, u2, d."""
    lines = data.decode().split("\r\n")
    start = lines.index("%  k   x   y    theta     v     u1     u2    d   ") + 1
    return np.array([[float(f) for f in line.split()] for line in lines[start:] if line], dtype=np.float64).reshape(-1, 8)
