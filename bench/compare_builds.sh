#!/bin/bash
# Runs two builds of the program on copies of the same scenario folders and
# compares what they write, byte for byte, and how long they take.
#
# usage: compare_builds.sh OLD_BINARY NEW_BINARY [--no-views] [--max-steps N] DIR...
#
# Prints, per folder, the wall-clock seconds of each --batch run and
# "same" or the files that differ; exits 1 when any file differs.
set -u
old=$1 new=$2
shift 2
views=()
if [ "${1:-}" = --no-views ]; then views=(--no-views); shift; fi
if [ "${1:-}" = --max-steps ]; then views+=(--max-steps "$2"); shift 2; fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for dir in "$@"; do
  for side in old new; do
    rm -rf "$scratch/$side"
    mkdir -p "$scratch/$side"
    cp "$dir/auv.txt" "$dir/controller.txt" "$scratch/$side/"
  done
  start=$(date +%s.%N)
  "$old" --batch "${views[@]}" "$scratch/old" >/dev/null 2>&1
  mid=$(date +%s.%N)
  "$new" --batch "${views[@]}" "$scratch/new" >/dev/null 2>&1
  end=$(date +%s.%N)
  differ=()
  for file in data.txt Im1.bmp Im2.bmp Im3.bmp Im4.bmp; do
    if [ -e "$scratch/old/$file" ] || [ -e "$scratch/new/$file" ]; then
      cmp -s "$scratch/old/$file" "$scratch/new/$file" || differ+=("$file")
    fi
  done
  verdict=same
  if [ ${#differ[@]} -gt 0 ]; then verdict="DIFFER: ${differ[*]}"; status=1; fi
  printf '%-40s old %6.3f s  new %6.3f s  %s\n' "$dir" "$(echo "$mid - $start" | bc)" "$(echo "$end - $mid" | bc)" "$verdict"
done
exit $status
