#!/usr/bin/env bash
# The Python package as pip and build make it from the source tree, offline
# on Debian's python3: `python3 -m build --no-isolation --wheel` makes a
# wheel of the program's version that requires numpy and holds the stubs;
# `pip install --no-build-isolation .` puts it into a new virtual
# environment (with the system's packages, for numpy), where it imports
# from outside the tree, reports the version and runs a scenario to the
# byte of its golden log; `pip uninstall` takes it out again.
# Usage: python_package_test.sh SOURCE_DIR VERSION PYTHON GOLDEN_FOLDER
set -euo pipefail
source_dir=$1
version=$2
python=$3
golden=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "python_package_test: $*" >&2
  exit 1
}
quietly() {
  "$@" >"$work/step.log" 2>&1 || {
    cat "$work/step.log" >&2
    fail "failed: $*"
  }
}

# A copy without the build folders: scikit-build builds inside the tree
# (_skbuild/), which must not meet another build's.
mkdir "$work/source"
tar -C "$source_dir" --exclude=./build --exclude='./build-*' --exclude=./.git --exclude=./_skbuild --exclude=./dist \
  -cf - . | tar -C "$work/source" -xf -

quietly "$python" -m build --no-isolation --wheel --outdir "$work/dist" "$work/source"
shopt -s nullglob
wheels=("$work/dist/norvo-$version-"*.whl)
[ ${#wheels[@]} -eq 1 ] || fail "expected one norvo-$version-*.whl, found: $(ls "$work/dist")"

quietly "$python" -m venv --system-site-packages "$work/venv"
(cd "$work/source" && quietly "$work/venv/bin/pip" install --no-build-isolation --no-index .)

cd "$work"
"$work/venv/bin/python" - "$work/venv" "$version" "$golden" "${wheels[0]}" <<'EOF' || fail "the installed package is not the one built"
import importlib.metadata, pathlib, sys, zipfile
import norvo
venv, version, golden, wheel = sys.argv[1:]
assert pathlib.Path(norvo.__file__).resolve().is_relative_to(pathlib.Path(venv).resolve()), norvo.__file__
assert norvo.__version__ == version, norvo.__version__
assert importlib.metadata.version("norvo") == version
assert importlib.metadata.requires("norvo") == ["numpy"], importlib.metadata.requires("norvo")
with zipfile.ZipFile(wheel) as archive:
    metadata = archive.read(f"norvo-{version}.dist-info/METADATA").decode()
    names = set(archive.namelist())
assert {"norvo/__init__.py", "norvo/__init__.pyi", "norvo/_core.pyi", "norvo/py.typed"} <= names, names
installed = pathlib.Path(norvo.__file__).parent
assert all((installed / name).is_file() for name in ("__init__.pyi", "_core.pyi", "py.typed")), list(installed.iterdir())
assert "\nRequires-Dist: numpy\n" in metadata, metadata[:500]
golden = pathlib.Path(golden)
assert norvo.run(norvo.Scenario.load(golden)).log_bytes() == (golden / "data.txt").read_bytes()
EOF

quietly "$work/venv/bin/pip" uninstall --yes norvo
"$work/venv/bin/python" - "$work/venv" <<'EOF' || fail "pip uninstall left norvo in the environment"
import importlib.util, pathlib, sys
found = importlib.util.find_spec("norvo")
assert found is None or not pathlib.Path(found.origin).resolve().is_relative_to(pathlib.Path(sys.argv[1]).resolve()), found
EOF
echo "python_package_test: $(basename "${wheels[0]}") built, installed, imported as $version and uninstalled"
