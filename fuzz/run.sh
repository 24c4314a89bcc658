#!/bin/sh
# Builds the fuzz targets with clang (in build-fuzz) and runs each for the
# given seconds (10 by default; the drop-file target six times as long),
# starting from the seed corpora in fuzz/corpus/<target>/. Fails on the
# first crash or finding.
#   fuzz/run.sh [SECONDS [TARGET...]]
# LORVO_FUZZ_BUILD names the build directory, LORVO_FUZZ_CMAKE_FLAGS adds
# configure flags (CI passes -DLORVO_WERROR=ON).
set -eu

seconds=${1:-10}
[ $# -gt 0 ] && shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LORVO_FUZZ_BUILD:-$root/build-fuzz}
all="fuzz_read_line fuzz_read_item fuzz_drop_file
     fuzz_question_file fuzz_question_tools fuzz_trivia_import fuzz_player_file fuzz_bulletin fuzz_telnet fuzz_key_decoder
     fuzz_league_file fuzz_sysop_files"
targets=${*:-$all}

# The longest input worth trying: a whole shipped question file, a bulletin
# of a few dozen players, a drop file.
max_len() {
  case $1 in
    fuzz_question_file | fuzz_question_tools) echo 33000 ;;
    fuzz_trivia_import | fuzz_league_file | fuzz_sysop_files) echo 8192 ;;
    *) echo 2048 ;;
  esac
}

# The drop-file target reads each input as every kind of drop file: it runs
# as long as the six targets of one kind each it stands for did together.
run_time() {
  case $1 in
    fuzz_drop_file) echo $((seconds * 6)) ;;
    *) echo "$seconds" ;;
  esac
}

# shellcheck disable=SC2086
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DLORVO_FUZZ=ON -DLORVO_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo ${LORVO_FUZZ_CMAKE_FLAGS:-} >/dev/null
cmake --build "$build" --target fuzz -j "$(nproc 2>/dev/null || echo 2)"

for target in $targets; do
  work="$build/fuzz-work/$target"
  mkdir -p "$work/corpus" "$work/artifacts"
  echo "== $target for $(run_time "$target")s"
  # The seeds: the target's corpus and, for the drop-file readers, every
  # sample board's files, so that a kind added with its sample is seeded too.
  set -- "$root/fuzz/corpus/$target"
  [ "$target" = fuzz_drop_file ] && set -- "$@" "$root"/examples/*/
  # New inputs go to the scratch corpus; the seeds in the tree stay as they are.
  if ! "$build/fuzz/$target" -max_total_time="$(run_time "$target")" -max_len="$(max_len "$target")" -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$@" \
      >"$work/log" 2>&1; then
    tail -n 40 "$work/log"
    echo "$target: FAILED (inputs in $work/artifacts/)" >&2
    exit 1
  fi
  grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$work/log" | sed "s/^/$target /"
done
echo "fuzz: all targets ran without a finding"
