#!/usr/bin/env bash
# Installs what the build needs (Debian packages; through sudo when not
# root; only what is missing), then configures and builds build/ in Release.
# Sourced by run.sh and test.sh.
set -euo pipefail

NORVO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
NORVO_BUILD="${NORVO_ROOT}/build"

NORVO_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth xdotool
)
# What test.sh needs besides: clang and its runtime for the fuzzers.
NORVO_TEST_PACKAGES=(clang libclang-rt-14-dev)

norvo_install_packages() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}" >&2
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# norvo_build DIR [CMAKE_ARGS...]: configures DIR (Release unless the
# arguments say otherwise) and builds it.
norvo_build() {
  local build_dir="$1"
  shift
  cmake -S "$NORVO_ROOT" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$build_dir" --parallel "$(nproc)"
}
