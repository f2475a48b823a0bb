#!/usr/bin/env bash
# Installs what is missing, builds the presets of CMakePresets.json (see
# scripts/setup.sh), and runs every check:
#   1. a short fuzzing run of each libFuzzer target (clang, sanitizers),
#   2. the test suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
#      then each of its GoogleTest binaries once more, whole and shuffled,
#   3. the simulation and the runs of one and of many folders built with
#      ThreadSanitizer,
#   4. the same as 2 for the Release build in build/ (tests and benchmarks on).
# The shuffled runs fail a test that passes only after another one has run
# (ctest runs one test per process, which hides that).
# Any failure, crash or sanitizer report fails the script.
# NORVO_FUZZ_SECONDS sets the time of each fuzzing run (default 20).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"
norvo_install_packages "${NORVO_PACKAGES[@]}" "${NORVO_TEST_PACKAGES[@]}"
norvo_install_clang_runtime
jobs=$(nproc)

echo "== build: Release"
norvo_build release
echo "== build: sanitizers"
norvo_build sanitize
echo "== build: thread sanitizer"
norvo_build tsan
echo "== build: fuzzers"
norvo_build fuzz

echo "== fuzzing"
fuzz_seconds=${NORVO_FUZZ_SECONDS:-20}
fuzz_work=$(mktemp -d)
trap 'rm -rf "$fuzz_work"' EXIT
for target in auv_reader controller_reader findings batch_run ellipse_stamps views; do
  # New inputs go to a scratch folder; the kept corpus is only read.
  mkdir -p "$fuzz_work/$target"
  echo "fuzzing $target for ${fuzz_seconds}s"
  "$NORVO_BUILD_FUZZ/tests/fuzz/${target}_fuzzer" -max_total_time="$fuzz_seconds" -max_len=2048 -timeout=10 \
    -rss_limit_mb=4096 -artifact_prefix="$fuzz_work/$target-" -print_final_stats=1 \
    "$fuzz_work/$target" "$NORVO_ROOT/tests/fuzz/corpus/$target" >"$fuzz_work/$target.log" 2>&1 || {
    tail -n 40 "$fuzz_work/$target.log"
    echo "fuzzing $target found a fault; the input is in $fuzz_work" >&2
    trap - EXIT
    exit 1
  }
  grep -E '^stat::number_of_executed_units' "$fuzz_work/$target.log" || true
done

# run_shuffled BUILD_DIR: runs each GoogleTest binary that the build lists
# in tests/gtest_binaries.txt once, whole and in a random order, from its
# own folder as ctest does. The output of each run is kept beside the
# binary as NAME.shuffled.log; for a binary that fails, the seed (to replay
# it: --gtest_shuffle --gtest_random_seed=N) and the failures are printed.
# Returns 1 if any failed.
run_shuffled() {
  local list="$1/tests/gtest_binaries.txt"
  local failed=0
  local binary
  local log
  [ -s "$list" ] || {
    echo "no GoogleTest binaries listed in $list" >&2
    return 1
  }
  while IFS= read -r binary; do
    [ -n "$binary" ] || continue
    log="$binary.shuffled.log"
    if (cd "$(dirname "$binary")" && QT_QPA_PLATFORM=offscreen "$binary" --gtest_shuffle) >"$log" 2>&1; then
      echo "shuffled $(basename "$binary"): $(grep -E '^\[  PASSED  \]' "$log")"
    else
      # Failed expectations on bitmaps print whole files: lines are cut short.
      grep -E -A 4 '^Note: Randomizing|Failure$|^\[  FAILED  \]' "$log" | cut -c 1-400
      # A crash or sanitizer report ends the output with no summary.
      grep -q '^\[  FAILED  \]' "$log" || tail -n 30 "$log" | cut -c 1-400
      echo "shuffled $(basename "$binary"): FAILED (whole output in $log)" >&2
      failed=1
    fi
  done <"$list"
  return "$failed"
}

# run_tsan: runs the tests of the preset tsan. The preset stops a process at
# its first report with a failing status; the reports also go to files in
# build-tsan/tsan-reports/, one per process, so that a report in a program
# that a test runs fails the script even where the test reads no status.
# Returns 1 if a test failed or any process reported.
run_tsan() {
  local reports="$NORVO_BUILD_TSAN/tsan-reports"
  local failed=0
  rm -rf "$reports"
  mkdir -p "$reports"
  # Later options win: the preset's options come first, these after them.
  (cd "$NORVO_ROOT" && TSAN_OPTIONS="log_path=$reports/report" ctest --preset tsan --parallel "$jobs") || failed=1
  if [ -n "$(ls -A "$reports")" ]; then
    head -n 60 "$reports"/* | cut -c 1-400
    echo "ThreadSanitizer reported (whole reports in $reports)" >&2
    failed=1
  fi
  return "$failed"
}

status=0
echo "== tests: sanitizers"
(cd "$NORVO_ROOT" && ctest --preset sanitize --parallel "$jobs") || status=1
echo "== tests: sanitizers, shuffled"
run_shuffled "$NORVO_BUILD_SANITIZE" || status=1
echo "== tests: thread sanitizer"
run_tsan || status=1
echo "== tests: Release"
(cd "$NORVO_ROOT" && ctest --preset release --parallel "$jobs") || status=1
echo "== tests: Release, shuffled"
run_shuffled "$NORVO_BUILD" || status=1
[ "$status" -eq 0 ] || echo "test.sh: some checks failed (see above)" >&2
exit "$status"
