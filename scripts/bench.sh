#!/usr/bin/env bash
# Builds and runs every benchmark program (bench/bench_*.cpp). Arguments go to each program,
# e.g. scripts/bench.sh --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build >/dev/null
for program in build/bench/bench_*; do
  [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  QT_QPA_PLATFORM=offscreen "$program" "$@"
done
