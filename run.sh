#!/usr/bin/env bash
# Installs what building and running the program needs, builds the program
# alone in build/ (see scripts/setup.sh), and runs it: ./run.sh [ARGS]
# With no argument the window opens on examples/default.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"
norvo_install_packages "${NORVO_PACKAGES[@]}"
norvo_build_program >&2
if [ $# -eq 0 ]; then
  set -- "$NORVO_ROOT/examples/default"
fi
exec "$NORVO_BUILD/norvo-simu" "$@"
