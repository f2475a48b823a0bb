#!/usr/bin/env bash
# The real binary in a real X server with a window manager, used as a person
# uses it:
#   1. a click on Start runs SCENARIO_DIR to its end and leaves data.txt and
#      Im1.bmp to Im4.bmp, the same bytes as --batch;
#      the timeline moved back to the middle shows on screen the bitmaps of
#      --batch --max-steps at that step;
#   2. on a run that never ends by itself, at 20 steps per second, after the
#      arrow keys (which never move the focus off Start) Space does not press
#      Start and Return does, Space pauses it (the log then holds whole lines, and no more come), `.` makes
#      exactly one step, and Escape stops it, the log complete and the views
#      saved: the same bytes as a batch run cut after as many steps;
# after each run every view on screen shows its picture, and Alt+F4 closes
# the window through the window manager.
# With WINDOW_TESTS, the window's own tests (run offscreen by ctest) run
# first in this X server too.
# Usage: window_smoke.sh NORVO_SIMU SCENARIO_DIR [WINDOW_TESTS]
set -euo pipefail
binary=$1
scenario=$2
window_tests=${3:-}

fail() {
  echo "window_smoke: $*" >&2
  exit 1
}
for tool in Xvfb openbox xdotool xprop import convert compare cmp; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs the test packages)"
done

work=$(mktemp -d)
xvfb=""
wm=""
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# wait_for SECONDS COMMAND...: polls COMMAND every 0.1 s until it succeeds;
# fails when it has not within SECONDS.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  while ! "$@" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# Settings, caches and the window manager's files stay in the scratch folder.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM QT_SCALE_FACTOR

# A screen on which the whole layout fits maximized, with no scroll bar, so
# that every view is on screen at its place in the layout. Xvfb picks a free
# display and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
wait_for 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
wm=$!
wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
  fail "openbox did not start: $(cat "$work/openbox.log")"

if [ -n "$window_tests" ]; then
  QT_QPA_PLATFORM=xcb "$window_tests" --gtest_brief=1 >"$work/window_tests.log" 2>&1 ||
    fail "the window tests failed in a real X server: $(grep -E '^\[  FAILED|Failure' "$work/window_tests.log" | head -n 20)"
  echo "window_smoke: $(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\./\1/p' "$work/window_tests.log") window tests passed in a real X server"
fi

step_lines() { grep -c $'^  [0-9]' "$1/data.txt" || true; }
ends_with_newline() { [ -s "$1" ] && [ "$(tail -c 1 "$1" | od -An -c | tr -d ' ')" = '\n' ]; }
same_files() { for name in "${@:3}"; do cmp -s "$1/$name" "$2/$name" || return 1; done; }
is_maximized() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ; }

# open_window DIR [OPTIONS...]: starts the program on DIR and waits for its
# window, maximized by the window manager; sets $app and $window.
open_window() {
  local dir=$1
  shift
  "$binary" "$@" "$dir" >"$dir/app.out" 2>"$dir/app.err" &
  app=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Form1' | head -n 1) || true
  [ -n "$window" ] || fail "no window appeared: $(cat "$dir/app.err")"
  wait_for 20 is_maximized "$window" || fail "the window was not maximized"
}

# click_start DIR: clicks Start, at (416, 16), 57 x 25 pixels, in the layout;
# the run creates data.txt as it starts. A click lost while the window was
# still being laid out is made once more.
click_start() {
  local attempt
  for attempt in 1 2; do
    xdotool mousemove --window "$window" 444 28 click 1
    wait_for 10 test -e "$1/data.txt" && return 0
  done
  fail "Start did not start a run: $(cat "$1/app.err")"
}

# press KEY: one key to the active window, the run's keys taking it.
press() {
  xdotool windowactivate --sync "$window"
  xdotool key "$1"
}

# views_on_screen DIR: each view on screen is its picture, pixel for pixel
# (with the robot's marker hidden by M beforehand). The screen may show
# the last frame a moment after the bitmaps are saved, so this is polled;
# `mismatch` says what differed last.
mismatch=""
views_on_screen() {
  local dir=$1 n left top differ
  import -window "$window" "$dir/screen.png"
  for n in 1 2 3 4; do
    left=$(((n == 1 || n == 4) ? 24 : (n == 2 ? 504 : 880)))
    top=$((n == 4 ? 376 : 16))
    convert "$dir/screen.png" -crop "353x353+$left+$top" +repage "$dir/view$n.png"
    differ=$(compare -metric AE "$dir/view$n.png" "$dir/Im$n.bmp" null: 2>&1) || true
    [[ "$differ" =~ ^[0-9]+$ ]] || { mismatch="cannot compare view $n with Im$n.bmp: $differ"; return 1; }
    [ "$differ" -eq 0 ] || { mismatch="view $n on screen differs from Im$n.bmp in $differ pixels"; return 1; }
  done
}

# close_window DIR: Alt+F4, the window manager's close, ends the program
# with status 0.
close_window() {
  local status=0
  press alt+F4
  wait_for 20 eval '! kill -0 "$app"' || fail "Alt+F4 did not close the window"
  wait "$app" || status=$?
  app=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status after Alt+F4: $(cat "$1/app.err")"
}

# 1. Start runs the scenario to its end.
mkdir "$work/full" "$work/full_batch"
cp "$scenario/auv.txt" "$scenario/controller.txt" "$work/full/"
cp "$scenario/auv.txt" "$scenario/controller.txt" "$work/full_batch/"
"$binary" --batch "$work/full_batch" >/dev/null
open_window "$work/full"
click_start "$work/full"
wait_for 90 same_files "$work/full" "$work/full_batch" Im4.bmp ||
  fail "no Im4.bmp equal to the batch run's: $(cat "$work/full/app.err")"
same_files "$work/full" "$work/full_batch" data.txt Im1.bmp Im2.bmp Im3.bmp Im4.bmp ||
  fail "the log or the bitmaps of a window run differ from those of --batch"
kill -0 "$app" || fail "the program ended on its own"
press m
wait_for 10 views_on_screen "$work/full" || fail "$mismatch"
# The timeline: Home, then ten twentieths of the run on; the views on
# screen are then the bitmaps of --batch --max-steps at that step, and the
# run's own files stay the whole run's.
steps=$(step_lines "$work/full")
press Home
for _ in 1 2 3 4 5 6 7 8 9 10; do press Next; done
press Left
k=$(( (steps / 20 > 0 ? steps / 20 : 1) * 10 - 1 ))
mkdir "$work/at_k"
cp "$scenario/auv.txt" "$scenario/controller.txt" "$work/at_k/"
"$binary" --batch --max-steps "$k" "$work/at_k" >/dev/null 2>&1
wait_for 10 views_on_screen "$work/at_k" || fail "at step $k of the timeline: $mismatch"
same_files "$work/full" "$work/full_batch" data.txt Im1.bmp Im2.bmp Im3.bmp Im4.bmp ||
  fail "scrubbing the timeline changed the run's log or bitmaps"
close_window "$work/full"
echo "window_smoke: Start ran $steps steps, the same bytes as --batch; the timeline at step $k shows the views of --batch --max-steps $k"

# 2. Pause, step and stop a run that does not end by itself.
mkdir "$work/endless" "$work/endless_batch"
printf '0 0 0 0\n1\n3 4 1\n-10 -10 10 -10\n' >"$work/endless/auv.txt"
printf '1\ng 5 5 0\n' >"$work/endless/controller.txt"
cp "$work/endless/auv.txt" "$work/endless/controller.txt" "$work/endless_batch/"
open_window "$work/endless" --speed 20
# The arrows never move the focus off Start (into Memo1, where Space would
# be typed). Space presses no button; Return then presses Start. A key lost
# while the window was still being laid out is pressed once more.
for attempt in 1 2; do
  press Left
  press Down
  press Left
  press Up
  press space
  sleep 0.5
  [ -e "$work/endless/data.txt" ] && fail "Space pressed Start"
  press Return
  wait_for 10 test -e "$work/endless/data.txt" && break
done
[ -e "$work/endless/data.txt" ] || fail "after the arrow keys Return did not press Start: $(cat "$work/endless/app.err")"
# About 20 steps; the log is still in its buffer then.
sleep 1
press space
# Paused: the log flushed, whole lines, and no more lines in half a second.
paused_steps() {
  ends_with_newline "$work/endless/data.txt" || return 1
  local before
  before=$(step_lines "$work/endless")
  [ "$before" -gt 0 ] || return 1
  sleep 0.5
  ends_with_newline "$work/endless/data.txt" && [ "$(step_lines "$work/endless")" -eq "$before" ]
}
wait_for 20 paused_steps || fail "Space did not pause the run with the log flushed"
paused=$(step_lines "$work/endless")

press period
wait_for 10 eval '[ "$(step_lines "$work/endless")" -ne "$paused" ]' || fail "'.' made no step"
sleep 0.5
stepped=$(step_lines "$work/endless")
[ "$stepped" -eq $((paused + 1)) ] || fail "'.' made $((stepped - paused)) steps, not one"
ends_with_newline "$work/endless/data.txt" || fail "after '.' the log ends inside a line"

press Escape
"$binary" --batch --max-steps "$stepped" "$work/endless_batch" >/dev/null 2>&1
wait_for 20 same_files "$work/endless" "$work/endless_batch" Im4.bmp ||
  fail "Escape did not end the run with its views saved: $(cat "$work/endless/app.err")"
same_files "$work/endless" "$work/endless_batch" data.txt Im1.bmp Im2.bmp Im3.bmp Im4.bmp ||
  fail "the log or the bitmaps of the paused, stepped and stopped run differ from those of --batch --max-steps $stepped"
grep -q "run stopped by Stop after $stepped steps, at command 1 of 1" "$work/endless/app.err" ||
  fail "standard error does not say where the run was stopped: $(cat "$work/endless/app.err")"
kill -0 "$app" || fail "the program ended with the run"
press m
wait_for 10 views_on_screen "$work/endless" || fail "$mismatch"
close_window "$work/endless"
echo "window_smoke: Space paused after $paused steps, '.' made one more, Escape stopped the run with its log and views"
