#!/usr/bin/env bash
# Sets everything up (missing Debian packages, configure, build) and starts Orvento.
# Arguments are passed to the program (for example a project file).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build >&2
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "orvento: no display found (DISPLAY is not set); run it with 'xvfb-run scripts/run.sh' or 'QT_QPA_PLATFORM=offscreen scripts/run.sh'" >&2
  exit 1
fi
exec build/orvento "$@"
