#!/usr/bin/env bash
# Installs, builds and runs the whole test suite through ctest.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"
norvo_install_packages "${NORVO_PACKAGES[@]}"
norvo_build "$NORVO_BUILD"
ctest --test-dir "$NORVO_BUILD" --output-on-failure --parallel "$(nproc)"
