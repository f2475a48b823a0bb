#!/usr/bin/env bash
# Installs Debian packages (through sudo when not root; only what is
# missing) and configures and builds CMake build folders. Sourced by run.sh
# and test.sh.
#
# The build folders:
#   build/           Release. run.sh configures a new one with the tests and
#                    benchmarks off and builds only the program; test.sh
#                    turns both on and builds everything. run.sh never turns
#                    them off again, so after a test.sh both scripts share
#                    one configuration and neither rebuilds what the other
#                    built.
#   build-sanitize/  the tests with AddressSanitizer and UBSan (test.sh).
#   build-fuzz/      the libFuzzer targets, with clang (test.sh).
set -euo pipefail

NORVO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
NORVO_BUILD="${NORVO_ROOT}/build"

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

# norvo_configure DIR [CMAKE_ARGS...]: configures DIR with Ninja, in Release
# unless the arguments say otherwise. CMake's output is shown only when
# configuring fails.
norvo_configure() {
  local build_dir="$1"
  shift
  local log
  log=$(mktemp)
  if ! cmake -S "$NORVO_ROOT" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "configuring $build_dir failed" >&2
    return 1
  fi
  rm -f "$log"
}

# norvo_build DIR [CMAKE_ARGS...]: configures DIR and builds every target.
norvo_build() {
  local build_dir="$1"
  shift
  norvo_configure "$build_dir" "$@"
  cmake --build "$build_dir" --parallel "$(nproc)"
}

# norvo_build_program: builds the program alone in build/. A build/ that was
# never configured is configured with the tests and benchmarks off, so that
# none of their packages is needed; one configured before is left as it is
# (the build reconfigures it when a CMakeLists.txt changed).
norvo_build_program() {
  if [ ! -f "$NORVO_BUILD/build.ninja" ]; then
    if [ -f "$NORVO_BUILD/CMakeCache.txt" ]; then
      norvo_configure "$NORVO_BUILD"
    else
      norvo_configure "$NORVO_BUILD" -DBUILD_TESTING=OFF -DNORVO_BUILD_BENCH=OFF
    fi
  fi
  cmake --build "$NORVO_BUILD" --target norvo-simu --parallel "$(nproc)"
}
