#!/usr/bin/env bash
# Tries Orvento without hardware: sets up like scripts/run.sh, starts the device simulator with
# its demo signals (UDP to 127.0.0.1:15005, Orvento's commands taken on 127.0.0.1:15006), starts
# Orvento on examples/demo.orvp already connected, and stops the simulator when Orvento ends.
# The simulator prints every command the panel sends (push button, text field) on this
# terminal. Arguments go to Orvento.
set -euo pipefail
cd "$(dirname "$0")/.."
# The demo's devices may also meet on an MQTT broker: the mosquitto program comes with it.
ORVENTO_EXTRA_PACKAGES="mosquitto" scripts/setup.sh build >&2
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "orvento: no display found (DISPLAY is not set); run it with 'xvfb-run scripts/demo.sh'" >&2
  exit 1
fi
build/orvento-sim &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true' EXIT
# A simulator that cannot start (its port in use) has said why and ended by now.
sleep 0.3
if ! kill -0 "$sim" 2>/dev/null; then
  echo "orvento: the device simulator did not start; see its message above" >&2
  exit 1
fi
build/orvento examples/demo.orvp --connect "$@"
