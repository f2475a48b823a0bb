#!/usr/bin/env bash
# `cmake --install` into a temporary prefix: the installed program, run on a
# copy of the installed examples/default, writes the log and bitmaps that the
# built program writes; the desktop entry is valid, and what it runs opens the
# window on a copy of the default scenario in the user's data folder, as from
# a menu, where the current directory is the home folder.
# With a Python, the installed package norvo imports from the installed tree
# and its run of the example gives the built program's data.txt, and the
# folder it goes to under the configured prefix is one that Python searches.
# PYTHON_DIR is the package's folder under a prefix other than /usr, as the
# temporary one; CONFIGURED_PYTHON_DIR its folder under the configured prefix.
# Where the bag export is built (NORVO_BAG_MODULE_DIR, the bag module's
# folder relative to the prefix), the module is installed there and the
# installed program's --export bag writes the built one's data.bag.
# Usage: install_test.sh BUILD_DIR BUILT_NORVO_SIMU SOURCE_EXAMPLE_DIR [PYTHON PYTHON_DIR CONFIGURED_PYTHON_DIR]
set -euo pipefail
build=$1
built=$2
example=$3
python=${4:-}
python_dir=${5:-}
configured_python_dir=${6:-}

work=$(mktemp -d)
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "install_test: $*" >&2
  exit 1
}

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
  cat "$work/install.log" >&2
  fail "cmake --install failed"
}
[ -x "$prefix/bin/norvo-simu" ] || fail "no bin/norvo-simu"
examples="$prefix/share/norvo-simu/examples"
[ -f "$examples/default/auv.txt" ] && [ -f "$examples/default/controller.txt" ] || fail "no examples/default"

# The same run through the installed and the built program.
mkdir "$work/installed" "$work/built"
cp "$examples/default/auv.txt" "$examples/default/controller.txt" "$work/installed/"
cp "$example/auv.txt" "$example/controller.txt" "$work/built/"
"$prefix/bin/norvo-simu" --batch "$work/installed" >"$work/installed.out" 2>&1 || {
  cat "$work/installed.out" >&2
  fail "the installed program failed"
}
"$built" --batch "$work/built" >"$work/built.out" 2>&1 || {
  cat "$work/built.out" >&2
  fail "the built program failed"
}
for name in data.txt Im1.bmp Im2.bmp Im3.bmp Im4.bmp; do
  [ -s "$work/installed/$name" ] || fail "the installed program wrote no $name"
  cmp "$work/installed/$name" "$work/built/$name" || fail "$name differs from the built program's"
done

bag_module_dir=${NORVO_BAG_MODULE_DIR:-}
if [ -n "$bag_module_dir" ]; then
  [ -f "$prefix/$bag_module_dir/norvo-simu-bag.so" ] || fail "no $bag_module_dir/norvo-simu-bag.so"
  for tree in installed built; do
    mkdir "$work/$tree-bag"
    cp "$example/auv.txt" "$example/controller.txt" "$work/$tree-bag/"
  done
  # From another current folder: the module is found from the program's path.
  (cd "$work" && "$prefix/bin/norvo-simu" --batch --no-views --export bag "$work/installed-bag") \
    >"$work/installed-bag.out" 2>&1 || {
    cat "$work/installed-bag.out" >&2
    fail "the installed program's --export bag failed"
  }
  "$built" --batch --no-views --export bag "$work/built-bag" >"$work/built-bag.out" 2>&1 || {
    cat "$work/built-bag.out" >&2
    fail "the built program's --export bag failed"
  }
  [ -s "$work/installed-bag/data.bag" ] || fail "the installed program wrote no data.bag"
  cmp "$work/installed-bag/data.bag" "$work/built-bag/data.bag" || fail "data.bag differs from the built program's"
fi

if [ -n "$python" ]; then
  [ -f "$prefix/$python_dir/norvo/__init__.py" ] || fail "no norvo package in $prefix/$python_dir"
  PYTHONPATH="$prefix/$python_dir" "$python" - "$prefix" "$examples/default" "$work/built/data.txt" <<'EOF' ||
import pathlib, sys
import norvo
prefix, example, expected = sys.argv[1:]
assert pathlib.Path(norvo.__file__).resolve().is_relative_to(pathlib.Path(prefix).resolve()), norvo.__file__
assert norvo.run(norvo.Scenario.load(example)).log_bytes() == pathlib.Path(expected).read_bytes()
EOF
    fail "the installed norvo package does not import or run as the built program"
  # Under the prefix the build was configured for, python finds it unaided.
  env -u PYTHONPATH "$python" -c 'import sys; sys.exit(sys.argv[1] not in sys.path)' "$configured_python_dir" ||
    fail "$configured_python_dir is not on $python's path"
fi

# The desktop entry: valid, and its Exec runs from a menu.
entry="$prefix/share/applications/norvo-simu.desktop"
[ -f "$entry" ] || fail "no share/applications/norvo-simu.desktop"
if ! validation=$(desktop-file-validate "$entry" 2>&1) || [ -n "$validation" ]; then
  fail "desktop-file-validate: $validation"
fi
[ -f "$prefix/share/icons/hicolor/scalable/apps/norvo-simu.svg" ] || fail "no icon"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
launcher=$(printf '%s\n' "$exec_line" | sed -n 's/^"\(.*\)" %f$/\1/p')
[ "$launcher" = "$prefix/libexec/norvo-simu/open-scenario" ] || fail "Exec is '$exec_line'"

home="$work/home"
mkdir "$home"
(cd "$home" && exec env -u XDG_DATA_HOME HOME="$home" QT_QPA_PLATFORM=offscreen "$launcher" \
  >"$work/menu.log" 2>&1) &
app=$!
scenario="$home/.local/share/norvo-simu/default"
# A start-up error (no input files) ends the program at once; a window that
# opened stays until it is closed.
sleep 2
kill -0 "$app" 2>/dev/null || {
  cat "$work/menu.log" >&2
  fail "the program started from the desktop entry ended on its own"
}
[ "$(readlink -f /proc/$app/exe)" = "$(readlink -f "$prefix/bin/norvo-simu")" ] || fail "the entry did not run the program"
[ "$(tr '\0' '\n' </proc/$app/cmdline | tail -n 1)" = "$scenario" ] || fail "the window is not on $scenario"
cmp "$scenario/auv.txt" "$examples/default/auv.txt" || fail "no copy of auv.txt in $scenario"
cmp "$scenario/controller.txt" "$examples/default/controller.txt" || fail "no copy of controller.txt in $scenario"
status=0
kill -TERM "$app"
wait "$app" || status=$?
app=""
[ "$status" -eq 143 ] || { cat "$work/menu.log" >&2; fail "SIGTERM ended the window with status $status, not 143"; }
echo "install_test: the installed program writes the built one's files; the desktop entry opens the window on $scenario"
