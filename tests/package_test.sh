#!/usr/bin/env bash
# `cpack -G DEB` makes a Debian package of the installed tree under /usr,
# whose desktop entry names the launcher there, which holds the window's
# module, and whose dependencies name the Qt libraries the program and the
# module link. With the Python package (given the python it was built
# for), the package holds it where Debian's python3 looks, and depends on
# python3 and python3-numpy. Where the bag export is
# built (NORVO_BAG_MODULE_DIR, the bag module's folder relative to the
# prefix), the package holds the module and depends on the bag library it
# links, and the program it holds writes a bag with it.
# Usage: package_test.sh BUILD_DIR [PYTHON]
set -euo pipefail
build=$1
python=${2:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "package_test: $*" >&2
  exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  fail "cpack failed"
}
shopt -s nullglob
packages=("$work"/norvo-simu_*.deb)
[ ${#packages[@]} -eq 1 ] || fail "expected one norvo-simu_*.deb, found ${#packages[*]}"
package=${packages[0]}

dpkg-deb --contents "$package" >"$work/contents"
for path in ./usr/bin/norvo-simu ./usr/libexec/norvo-simu/open-scenario \
  ./usr/share/applications/norvo-simu.desktop ./usr/share/icons/hicolor/scalable/apps/norvo-simu.svg \
  ./usr/share/norvo-simu/examples/default/auv.txt ./usr/share/norvo-simu/examples/default/controller.txt; do
  grep -q " $path\$" "$work/contents" || fail "the package lacks $path"
done
# The window's module, in the program's private library folder.
grep -qE ' \./usr/lib/([^/]+/)?norvo-simu/norvo-simu-window\.so$' "$work/contents" ||
  fail "the package lacks the window module norvo-simu-window.so"
if grep -vE ' \./usr(/|$)' "$work/contents"; then
  fail "the package holds files outside /usr"
fi

dpkg-deb --extract "$package" "$work/root"
grep -qx 'Exec="/usr/libexec/norvo-simu/open-scenario" %f' "$work/root/usr/share/applications/norvo-simu.desktop" ||
  fail "the packaged desktop entry does not run /usr/libexec/norvo-simu/open-scenario"

depends=$(dpkg-deb --field "$package" Depends)
for library in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
if [ -n "$python" ]; then
  module_dir=./usr/lib/python3/dist-packages/norvo
  grep -q " $module_dir/__init__.py\$" "$work/contents" || fail "the package lacks $module_dir/__init__.py"
  grep -qE " $module_dir/_core\.cpython-[0-9]+-[^/]*\.so\$" "$work/contents" || fail "the package lacks $module_dir/_core*.so"
  for dependency in 'python3 (>= ' 'python3 (<< ' python3-numpy; do
    [[ "$depends" == *"$dependency"* ]] || fail "Depends lacks $dependency: $depends"
  done
  # What the package holds imports, from where it lies, as Debian's python3 would.
  PYTHONPATH="$work/root/usr/lib/python3/dist-packages" "$python" -c 'import norvo; norvo.Scenario()' ||
    fail "the packaged norvo does not import"
fi
bag_module_dir=${NORVO_BAG_MODULE_DIR:-}
if [ -n "$bag_module_dir" ]; then
  module=./usr/$bag_module_dir/norvo-simu-bag.so
  grep -q " $module\$" "$work/contents" || fail "the package lacks $module"
  [[ "$depends" == *librosbag-storage* ]] || fail "Depends lacks librosbag-storage: $depends"
  examples="$work/root/usr/share/norvo-simu/examples/default"
  mkdir "$work/scene"
  cp "$examples/auv.txt" "$examples/controller.txt" "$work/scene/"
  "$work/root/usr/bin/norvo-simu" --batch --no-views --export bag "$work/scene" >"$work/bag.out" 2>&1 || {
    cat "$work/bag.out" >&2
    fail "the packaged program's --export bag failed"
  }
  [ -s "$work/scene/data.bag" ] || fail "the packaged program wrote no data.bag"
fi
[ -n "$(dpkg-deb --field "$package" Maintainer)" ] || fail "no Maintainer"
echo "package_test: $(basename "$package"), Depends: $depends"
