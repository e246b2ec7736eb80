#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them. Each prints its figures beside its target; they are measurements
# on a shared machine, not pass/fail tests. Usage: bash scripts/bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=build/bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKOLVANE_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target kolvane-bench-load kolvane-bench-playback kolvane-bench-gui \
  kolvane-bench-archive kolvane-bench-archive-window kolvane-bench-timeline

echo "== a one-hour recording: full load against plain reads (target: ratio <= 1.5, memory < 16 MiB)"
"$build/bench/load/kolvane-bench-load"
echo "== cutting a 5-second clip 59 minutes in against one at the start (target: ratio < 2)"
"$build/bench/audio/kolvane-bench-playback"
echo "== one filter pass with the list rebuilt, 10,000 items (target: <= 50 ms)"
QT_QPA_PLATFORM=offscreen "$build/bench/app/kolvane-bench-gui"
echo "== the archive: indexing 200 recordings against loading them (target: ratio <= 1.3), a month's search with a"
echo "   frequency text over 1,000,000 items (target: <= 50 ms), bytes per item (target: <= 250)"
"$build/bench/archive/kolvane-bench-archive"
echo "== the archive window: a search's first rows drawn, over 1,000,000 items (target: <= 100 ms each)"
QT_QPA_PLATFORM=offscreen "$build/bench/app/kolvane-bench-archive-window"
echo "== the timeline: 100,000 items painted, and a keystroke with the timeline showing them (target: <= 16 ms each)"
QT_QPA_PLATFORM=offscreen "$build/bench/app/kolvane-bench-timeline"
