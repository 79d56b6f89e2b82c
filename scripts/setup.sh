#!/usr/bin/env bash
# Installs the Debian packages Orvento needs (only those missing), then configures and builds.
# Usage: scripts/setup.sh [build-dir [cmake-option...]]   (default: build; the options are
# used only when the folder is configured for the first time)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build pkg-config g++ qt6-base-dev qt6-serialport-dev libqcustomplot-dev
          libfftw3-dev
          # the MQTT interface's client library (the broker itself is not the program's)
          libmosquitto-dev
          libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
          # fonts that stand in for the Windows fonts a project names ("Segoe UI", "Lucida
          # Console"), and Qt's German texts for its own dialogs
          fonts-dejavu-core fonts-liberation2 qt6-translations-l10n
          # the Debian package and its checks
          dpkg-dev file lintian desktop-file-utils libxml2-utils shared-mime-info)
# Packages only a caller needs (the test command: the AVR compilers for the device header and
# the MQTT broker; the demo command: the MQTT broker).
read -r -a extra <<< "${ORVENTO_EXTRA_PACKAGES:-}"
packages+=("${extra[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "orvento: installing missing packages: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_dir=${1:-build}
shift $(( $# > 0 ? 1 : 0 ))
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$build_dir"
