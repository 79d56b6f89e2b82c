#!/usr/bin/env bash
# Builds Orvento and runs it offscreen through a few states, writing a PNG of the main window
# for each into the given folder (default: build/screenshots): right after start, the run sheet
# with a received value, the edit sheet with two marked instruments, the run sheet with a
# gauge, two LEDs and a remote label fed by the device, the run sheet while a text and a
# button press are being sent, the run sheet with a time chart and a multi time chart after a
# few seconds of recording, the run sheet with an XY chart drawing the Lissajous figure of the
# simulator's two sines and a spectrum showing the peak of one of them, and the interface page
# with a TCP client's settings and with an MQTT interface's settings, the terminal showing a
# device's bytes as hex rows with a byte sequence typed into "Senden (hex)", and the run sheet
# playing a recording back with the player bar (copied to docs/player_bar.png for the README);
# the pictures of docs/guide.md into docs/guide; then
# docs/demo.png, the demo project (examples/demo.orvp)
# fed by the device simulator for four seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
folder="${1:-build/screenshots}"
scripts/setup.sh build >&2
rm -rf "$folder/guide" # no picture of an earlier run slips into docs/guide
QT_QPA_PLATFORM=offscreen build/orvento --screenshots "$folder"
mkdir -p docs
cp "$folder/9_player_bar.png" docs/player_bar.png
echo "wrote docs/player_bar.png"

# The guide's pictures (docs/guide.md), taken by the same run into "$folder/guide": they replace
# the committed ones, so the guide shows the program as it is.
mkdir -p docs/guide
rm -f docs/guide/*.png
cp "$folder"/guide/*.png docs/guide/
echo "wrote docs/guide/*.png"

# The demo project fed by the device simulator for a few seconds: the picture at the top of
# the README.
build/orvento-sim >/dev/null &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true' EXIT
demo_shots=$(mktemp -d)
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; rm -rf "$demo_shots"' EXIT
QT_QPA_PLATFORM=offscreen build/orvento examples/demo.orvp --connect --screenshots "$demo_shots"
mkdir -p docs
cp "$demo_shots/demo.png" docs/demo.png
echo "wrote docs/demo.png"
