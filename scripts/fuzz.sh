#!/usr/bin/env bash
# Builds every libFuzzer target (clang, ASan+UBSan) in build-fuzz and runs each for a while on
# a copy of its seed corpus, so the seeds in the tree stay as they are.
# Usage: scripts/fuzz.sh [seconds-per-target]   (default: 60)
# Exits non-zero when a build fails or a target finds a crash; findings stay in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build_dir=build-fuzz

if [ ! -f "$build_dir/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVENTO_FUZZ=ON -DORVENTO_SANITIZE=address -DORVENTO_TESTS=OFF -DORVENTO_BENCH=OFF
fi

targets=()
for src in fuzz/fuzz_*.cpp; do
  [ -e "$src" ] || continue
  targets+=("$(basename "$src" .cpp)")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no fuzz targets found"
  exit 1
fi
cmake --build "$build_dir" --target "${targets[@]}" -j2

status=0
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  work="$build_dir/fuzz-work/$name"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  if [ -d "fuzz/corpus_$name" ]; then
    cp -r "fuzz/corpus_$name/." "$work/corpus/"
  fi
  echo "fuzz: running $target for ${seconds}s"
  if "$build_dir/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
       -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log.txt" 2>&1; then
    echo "fuzz: $target ok ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/log.txt" | grep -o '[0-9]*$' || echo '?') runs)"
  else
    echo "fuzz: $target FAILED, see $work/log.txt and $work/artifacts/"
    tail -n 30 "$work/log.txt"
    status=1
  fi
done
exit $status
