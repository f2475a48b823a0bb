"""Builds the Python package norvo with scikit-build: the project's CMake
makes the compiled module alone (no program, window, tests or
benchmarks), on Debian's CMake and Ninja. The metadata is in
pyproject.toml; the version is the program's, from CMakeLists.txt."""
import pathlib
import re

from skbuild import setup

ROOT = pathlib.Path(__file__).resolve().parent
VERSION = re.search(r"project\(\s*norvo_simu\s+VERSION\s+([0-9.]+)", (ROOT / "CMakeLists.txt").read_text())[1]

setup(
    version=VERSION,
    packages=["norvo"],
    package_dir={"": "python"},
    cmake_languages=("CXX",),
    cmake_args=[
        "-DNORVO_BUILD_PROGRAM=OFF",
        "-DNORVO_BUILD_PYTHON=ON",
        "-DBUILD_TESTING=OFF",
        "-DNORVO_BUILD_BENCH=OFF",
        # Where scikit-build looks for the package among what CMake installs:
        # the folder of package_dir.
        "-DNORVO_PYTHON_INSTALL_DIR=python",
    ],
)
