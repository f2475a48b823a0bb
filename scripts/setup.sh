#!/usr/bin/env bash
# Installs Debian packages (through sudo when not root; only what is
# missing) and configures and builds CMake build folders through the presets
# of CMakePresets.json. Sourced by run.sh and test.sh.
#
# The build folders and their presets:
#   build/           Release. run.sh configures a new one with the preset
#                    program (tests and benchmarks off) and builds only the
#                    program; test.sh configures it with the preset release
#                    (both on) and builds everything. run.sh never turns them
#                    off again, so after a test.sh both scripts share one
#                    configuration and neither rebuilds what the other built.
#   build-sanitize/  sanitize: the tests with AddressSanitizer and UBSan
#                    (test.sh).
#   build-tsan/      tsan: the program and the suites labelled tsan with
#                    ThreadSanitizer (test.sh).
#   build-fuzz/      fuzz: the libFuzzer targets, with clang (test.sh).
set -euo pipefail

NORVO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The presets' binary folders, as CMakePresets.json names them.
NORVO_BUILD="${NORVO_ROOT}/build"
NORVO_BUILD_SANITIZE="${NORVO_ROOT}/build-sanitize"
NORVO_BUILD_TSAN="${NORVO_ROOT}/build-tsan"
NORVO_BUILD_FUZZ="${NORVO_ROOT}/build-fuzz"

# What building and running the program needs.
NORVO_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev
)
# What test.sh needs besides: GoogleTest and Qt Test (in qt6-base-dev) for
# the suites, Google Benchmark, an X server, a window manager (openbox),
# xdotool, xprop (x11-utils) and ImageMagick for the window smoke test,
# desktop-file-validate and dpkg-shlibdeps for the install and package
# tests, GNU parallel, and clang with its sanitizer and libFuzzer runtime
# (see norvo_install_clang_runtime).
NORVO_TEST_PACKAGES=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool openbox x11-utils imagemagick
  desktop-file-utils dpkg-dev
  parallel
  clang
  # The Python package, its tests and its sweep on a dask cluster
  # (Debian's /usr/bin/python3); its build by pip and build through
  # scikit-build into a virtual environment, and the check of its stubs.
  pybind11-dev python3-dev python3-numpy python3-pytest python3-distributed
  python3-skbuild python3-build python3-venv python3-mypy
  # The ROS bag export (--export bag) and its test, which reads the bags
  # back with python3-rosbag and the rosbag command (python3-rosbag).
  librosbag-storage-dev libgeometry-msgs-dev libnav-msgs-dev libsensor-msgs-dev libtf2-msgs-dev
  python3-rosbag python3-yaml
)

norvo_sudo() {
  if [ "$(id -u)" -ne 0 ]; then sudo "$@"; else "$@"; fi
}

norvo_install_packages() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  norvo_sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive norvo_sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# The sanitizer and libFuzzer runtime of the installed clang: Debian ships it
# per major version (libclang-rt-N-dev), and `clang` follows the release's
# default version, so the runtime is read from clang itself.
norvo_install_clang_runtime() {
  local version
  version=$(clang -dumpversion) || {
    echo "clang is not installed" >&2
    return 1
  }
  norvo_install_packages "libclang-rt-${version%%.*}-dev"
}

# norvo_quietly COMMAND...: runs a CMake command with its output shown
# only when it fails.
norvo_quietly() {
  local log
  log=$(mktemp)
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "failed: $*" >&2
    return 1
  fi
  rm -f "$log"
}

# norvo_build PRESET: configures the preset's folder and builds the preset's
# targets (every target unless the preset names some).
norvo_build() {
  (cd "$NORVO_ROOT" && norvo_quietly cmake --preset "$1" && cmake --build --preset "$1" --parallel "$(nproc)")
}

# norvo_build_program: builds the program alone in build/. A build/ that was
# never configured is configured with the preset program (tests and
# benchmarks off), so that none of their packages is needed; one configured
# before is left as it is (the build reconfigures it when a CMakeLists.txt
# changed, and a cache whose generated files are missing is configured
# again with its own settings).
norvo_build_program() {
  if [ ! -f "$NORVO_BUILD/build.ninja" ]; then
    if [ -f "$NORVO_BUILD/CMakeCache.txt" ]; then
      norvo_quietly cmake -S "$NORVO_ROOT" -B "$NORVO_BUILD" -G Ninja
    else
      (cd "$NORVO_ROOT" && norvo_quietly cmake --preset program)
    fi
  fi
  (cd "$NORVO_ROOT" && cmake --build --preset program --parallel "$(nproc)")
}
