#!/usr/bin/env bash
# Builds and runs every benchmark program (bench/bench_*.cpp), then the comparisons that drive
# whole processes (UDP and serial ingest fed by the device simulator, start-up against a bare Qt
# window, the start with a project of 1000 instruments), and ends with the side-by-side
# comparisons and the goals: each "compare ..." line gives both figures from the same run, their
# ratio and the goal; each "goal ..." line one figure and its goal; a program repeats its
# measurements itself and reports medians, with the machine's load. The window benchmarks run
# on the offscreen platform and again under Xvfb (a real X server). Takes about fifteen minutes.
# Installs the benchmark-only dependencies muparser and Xvfb if missing. Arguments go to each
# Google Benchmark program, e.g.
#   scripts/bench.sh
#   scripts/bench.sh --benchmark_filter=Formula --benchmark_repetitions=31
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build >/dev/null

# The formula benchmark's comparison, the X server the window benchmarks run under, and the
# broker the MQTT benchmark starts on loopback.
missing=()
for package in libmuparser-dev xvfb xauth mosquitto; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "orvento: installing what the benchmarks need: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# Configure again so that CMake finds a comparison library installed since the last run.
cmake -S . -B build >/dev/null
cmake --build build >/dev/null

# The machine's load (uptime's 1, 5 and 15 minute averages): the figures of a comparison are
# from one run on a shared machine, so the summary says how busy it was.
load() { uptime | sed 's/.*load average: *//'; }
load_start=$(load)

log=$(mktemp)
project=$(mktemp --suffix=.orvp)
trap 'rm -f "$log" "$project"' EXIT
failed=()
for program in build/bench/bench_*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  echo "== $(basename "$program") (load $(load))"
  QT_QPA_PLATFORM=offscreen "$program" "$@" | tee -a "$log" || failed+=("$(basename "$program")")
done

# Under a real X server, a screen of its own per run.
under_x() {
  xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb "$@"
}
echo "== bench_bigproject under Xvfb (load $(load))"
under_x build/bench/bench_bigproject "$@" | tee -a "$log" || failed+=("bench_bigproject (Xvfb)")

# The process-driving comparisons take no Google Benchmark flags.
run_driver() {
  echo "== $* (load $(load))"
  QT_QPA_PLATFORM=offscreen "$@" | tee -a "$log" || failed+=("$(basename "$1")")
}
run_driver_x() {
  echo "== $* under Xvfb (load $(load))"
  under_x "$@" | tee -a "$log" || failed+=("$(basename "$1") (Xvfb)")
}
run_driver build/bench/e2e_ingest udp 1 5 3
run_driver build/bench/e2e_ingest serial 10 3
# Start-up to the first frame against the bare window, 9 starts of each in turns.
run_driver build/bench/e2e_startup 9
run_driver_x build/bench/e2e_startup 9
# The start with a project of 1000 instruments, until the window answers input.
QT_QPA_PLATFORM=offscreen build/bench/bench_bigproject --write-project "$project"
run_driver build/bench/e2e_startup 9 "$project"
run_driver_x build/bench/e2e_startup 9 "$project"

echo
echo "== comparisons and goals (machine: $(nproc) cores, load $load_start at the start, $(load) at the end;"
echo "   ratio = Orvento / alternative)"
grep -E '^(compare|goal) ' "$log" || echo "(none)"
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi
