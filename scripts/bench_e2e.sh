#!/usr/bin/env bash
# End-to-end ingest into the running program over loopback UDP and a pseudo-terminal, fed by
# the device simulator's flood (bench/e2e_ingest.cpp). Arguments: seconds per UDP search step
# (default 2), seconds of the long runs (default 10).
#   scripts/bench_e2e.sh          # full run, about two minutes
#   scripts/bench_e2e.sh 1 5      # quicker
set -euo pipefail
cd "$(dirname "$0")/.."
step="${1:-2}"
run="${2:-10}"
scripts/setup.sh build >/dev/null
echo "== UDP"
build/bench/e2e_ingest udp "$step" "$run"
echo "== serial (pseudo-terminal, 921600 baud byte rate)"
build/bench/e2e_ingest serial "$run"
