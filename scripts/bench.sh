#!/usr/bin/env bash
# Builds and runs every benchmark program (bench/bench_*.cpp) and ends with the side-by-side
# comparisons against the alternatives: each "compare ..." line gives both figures from the same
# run, their ratio and the goal; a comparison program repeats its measurements itself and
# reports medians. Installs the benchmark-only dependency muparser if missing. Arguments go to
# each program (Google Benchmark flags), e.g.
#   scripts/bench.sh
#   scripts/bench.sh --benchmark_filter=Formula --benchmark_repetitions=31
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build >/dev/null

if ! dpkg -s libmuparser-dev >/dev/null 2>&1; then
  echo "orvento: installing the formula benchmark's comparison, libmuparser-dev"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends libmuparser-dev
fi
# Configure again so that CMake finds a comparison library installed since the last run.
cmake -S . -B build >/dev/null
cmake --build build >/dev/null

log=$(mktemp)
trap 'rm -f "$log"' EXIT
failed=()
for program in build/bench/bench_*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  QT_QPA_PLATFORM=offscreen "$program" "$@" | tee -a "$log" || failed+=("$(basename "$program")")
done

echo
echo "== comparisons (machine: $(nproc) cores; ratio = Orvento / alternative)"
grep '^compare ' "$log" || echo "(none)"
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi
