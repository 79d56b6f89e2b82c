#!/usr/bin/env bash
# Sets everything up (missing Debian packages, configure, build) and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
# The tests also build the device header for an ATmega328P and the Arduino example sketch, and
# start their own MQTT broker (the mosquitto program, on loopback); the program itself needs
# none of these.
ORVENTO_EXTRA_PACKAGES="gcc-avr avr-libc binutils-avr arduino-core-avr mosquitto" scripts/setup.sh build
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j2
