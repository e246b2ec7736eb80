#!/usr/bin/env bash
# Builds the fuzzers with clang and runs each one for a bounded time on its seed corpus. A crash, a leak, undefined
# behaviour or a timeout fails the run, and the input that found it is left in build/fuzz/artifacts/.
# Usage: bash scripts/fuzz.sh [SECONDS_PER_FUZZER]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOLVANE_FUZZ=ON -DKOLVANE_GUI=OFF \
  -DBUILD_TESTING=OFF -DKOLVANE_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_wav_reader fuzz_frame_decoder fuzz_load fuzz_channel_list >"$build/build.log" 2>&1 || { tail -n 40 "$build/build.log"; exit 1; }

mkdir -p "$build/artifacts"
status=0
for target in wav_reader frame_decoder load channel_list; do
  # The fuzzer grows its own copy of the corpus; the committed seeds stay as they are.
  work="$build/corpus/$target"
  mkdir -p "$work"
  echo "fuzzing $target for ${seconds}s"
  if ! "$build/fuzz/fuzz_$target" "$work" "fuzz/corpus/$target" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 >"$build/$target.log" 2>&1; then
    echo "fuzz_$target found a fault:"
    tail -n 40 "$build/$target.log"
    status=1
  else
    grep -E 'stat::number_of_executed_units|Done' "$build/$target.log" | head -n 2 || true
  fi
done
exit $status
