#!/usr/bin/env bash
# Builds and runs every benchmark program (bench/bench_*.cpp), then the comparisons that drive
# whole processes (UDP and serial ingest fed by the device simulator, start-up against a bare Qt
# window), and ends with the side-by-side comparisons: each "compare ..." line gives both
# figures from the same run, their ratio and the goal; a comparison program repeats its
# measurements itself and reports medians. Takes about ten minutes. Installs the
# benchmark-only dependency muparser if missing. Arguments go to each Google Benchmark
# program, e.g.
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

# The machine's load (uptime's 1, 5 and 15 minute averages): the figures of a comparison are
# from one run on a shared machine, so the summary says how busy it was.
load() { uptime | sed 's/.*load average: *//'; }
load_start=$(load)

log=$(mktemp)
trap 'rm -f "$log"' EXIT
failed=()
for program in build/bench/bench_*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  echo "== $(basename "$program") (load $(load))"
  QT_QPA_PLATFORM=offscreen "$program" "$@" | tee -a "$log" || failed+=("$(basename "$program")")
done

# The process-driving comparisons take no Google Benchmark flags.
run_driver() {
  echo "== $* (load $(load))"
  QT_QPA_PLATFORM=offscreen "$@" | tee -a "$log" || failed+=("$(basename "$1")")
}
run_driver build/bench/e2e_ingest udp 1 5 3
run_driver build/bench/e2e_ingest serial 10 3
run_driver build/bench/e2e_startup 11

echo
echo "== comparisons (machine: $(nproc) cores, load $load_start at the start, $(load) at the end;"
echo "   ratio = Orvento / alternative)"
grep '^compare ' "$log" || echo "(none)"
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi
