#!/usr/bin/env bash
# `cpack -G DEB` makes a Debian package of the installed tree under /usr,
# whose desktop entry names the launcher there and whose dependencies name
# the Qt libraries the program links.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$1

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
[ -n "$(dpkg-deb --field "$package" Maintainer)" ] || fail "no Maintainer"
echo "package_test: $(basename "$package"), Depends: $depends"
