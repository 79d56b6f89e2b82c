#!/usr/bin/env bash
# Builds the Debian package orvento_<version>_<arch>.deb: installs the missing Debian packages,
# configures and builds (with Debian's hardening flags when the build folder is new), then packs
# with CPack. Prints the package's path.
# Usage: scripts/package.sh [build-dir [output-dir]]   (default: build-package and the top folder)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-package}
out_dir=${2:-.}

# Debian's compiler and linker flags (stack protector, fortified functions, read-only
# relocations, immediate binding) for a folder configured here; an existing one keeps its own.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
configure=()
if command -v dpkg-buildflags >/dev/null; then
  configure=("-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
             "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)")
fi
scripts/setup.sh "$build_dir" -DORVENTO_TESTS=OFF -DORVENTO_BENCH=OFF "${configure[@]}" >&2

mkdir -p "$out_dir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work" >&2
debs=("$work"/orvento_*.deb)
[ -f "${debs[0]}" ] || { echo "orvento: CPack wrote no package" >&2; exit 1; }
rm -f "$out_dir"/orvento_*.deb
mv "${debs[@]}" "$out_dir"/
for deb in "${debs[@]}"; do
  echo "$(cd "$out_dir" && pwd)/$(basename "$deb")"
done
