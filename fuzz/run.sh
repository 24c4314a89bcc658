#!/bin/sh
# Builds the fuzz targets with clang (in build-fuzz) and runs each for the
# given seconds (10 by default), starting from the seed corpora in
# fuzz/corpus/<target>/. Fails on the first crash or finding.
#   fuzz/run.sh [SECONDS]
set -eu

seconds=${1:-10}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LORVO_FUZZ_BUILD:-$root/build-fuzz}
targets="fuzz_read_line fuzz_read_item fuzz_pcb12 fuzz_pcb14 fuzz_door_sys fuzz_callinfo fuzz_dorinfo"

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DLORVO_FUZZ=ON -DLORVO_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fuzz -j "$(nproc 2>/dev/null || echo 2)"

for target in $targets; do
  work="$build/fuzz-work/$target"
  mkdir -p "$work/corpus" "$work/artifacts"
  echo "== $target for ${seconds}s"
  # New inputs go to the scratch corpus; the seeds in the tree stay as they are.
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -max_len=2048 -print_final_stats=1 \
      -artifact_prefix="$work/artifacts/" "$work/corpus" "$root/fuzz/corpus/$target" \
      >"$work/log" 2>&1; then
    tail -n 40 "$work/log"
    echo "$target: FAILED (inputs in $work/artifacts/)" >&2
    exit 1
  fi
  grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$work/log" | sed "s/^/$target /"
done
echo "fuzz: all targets ran ${seconds}s without a finding"
