#!/usr/bin/env bash
# The real binary in a real X server: a click on Start runs the scenario and
# leaves the four bitmaps. Usage: window_smoke.sh NORVO_SIMU SCENARIO_DIR
set -euo pipefail
binary=$1
scenario=$2
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "window_smoke: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb=""
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$scenario/auv.txt" "$scenario/controller.txt" "$work/"

# Xvfb picks a free display and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
unset QT_QPA_PLATFORM

"$binary" "$work" >"$work/app.log" 2>&1 &
app=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Form1' | head -n 1)
[ -n "$window" ] || { echo "window_smoke: no window appeared" >&2; cat "$work/app.log" >&2; exit 1; }

# The Start button sits at (416, 16), 57 x 25 pixels, in the window.
xdotool mousemove --window "$window" 444 28 click 1
for _ in $(seq 600); do [ -s "$work/Im4.bmp" ] && break; sleep 0.1; done
sleep 0.5
for name in Im1.bmp Im2.bmp Im3.bmp Im4.bmp; do
  [ "$(head -c 2 "$work/$name" 2>/dev/null)" = "BM" ] || { echo "window_smoke: $name missing" >&2; exit 1; }
done
lines=$(grep -c $'^  [0-9]' "$work/data.txt")
echo "window_smoke: Start ran $lines steps and saved Im1.bmp to Im4.bmp"
kill -0 "$app" || { echo "window_smoke: the program ended on its own" >&2; exit 1; }
