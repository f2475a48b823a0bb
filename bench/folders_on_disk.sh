#!/bin/bash
# Times one --batch process over many copies of a scenario folder, for
# each build given, with the output on disk and on a tmpfs, with --jobs 1
# and --jobs 8; every figure is the best of a few runs, in seconds. Each
# line ends with the process's own start and end, which no job shares out:
# `--version`, which loads the same libraries and runs nothing.
#
# usage: folders_on_disk.sh SCENARIO_DIR COUNT DISK_DIR TMPFS_DIR BINARY...
set -eu
scenario=$1 count=$2 disk=$3 tmpfs=$4
shift 4
repeats=5
for base in "$disk" "$tmpfs"; do
  mkdir -p "$base/norvo-folders"
  for i in $(seq "$count"); do
    mkdir -p "$base/norvo-folders/in/f$i"
    cp "$scenario/auv.txt" "$scenario/controller.txt" "$base/norvo-folders/in/f$i/"
  done
done
trap 'rm -rf "$disk/norvo-folders" "$tmpfs/norvo-folders"' EXIT
best() {  # best wall-clock seconds of a command
  local best=
  for _ in $(seq $repeats); do
    local start end took
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc)
    if [ -z "$best" ] || [ "$(echo "$took < $best" | bc)" = 1 ]; then best=$took; fi
  done
  printf '%6.3f' "$best"
}
for binary in "$@"; do
  line="$binary:"
  for jobs in 1 8; do
    for base in "$disk" "$tmpfs"; do
      dirs=()
      for i in $(seq "$count"); do dirs+=("$base/norvo-folders/in/f$i"); done
      rm -rf "$base/norvo-folders/out"
      line+="  jobs $jobs $( [ "$base" = "$disk" ] && echo disk || echo tmpfs ) $(best "$binary" --batch --jobs "$jobs" --out "$base/norvo-folders/out" "${dirs[@]}")"
    done
  done
  line+="  start $(best "$binary" --version)"
  echo "$line"
done
