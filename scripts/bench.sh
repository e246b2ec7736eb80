#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them. Each prints its figures beside its target; they are measurements
# on a shared machine, not pass/fail tests. Usage: bash scripts/bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=build/bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKOLVANE_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target kolvane-bench-load kolvane-bench-playback kolvane-bench-gui \
  kolvane-bench-archive kolvane-bench-archive-year kolvane-bench-archive-window kolvane-bench-open kolvane-cli kolvane-mkdemo kolvane-bench-timeline \
  kolvane-bench-gapless kolvane-bench-web

echo "== a one-hour recording: full load against plain reads (target: ratio <= 1.5, memory < 16 MiB); the load with a"
echo "   channel list of 2,000 lines and every item's rule looked up, against without (target: ratio <= 1.05)"
"$build/bench/load/kolvane-bench-load"
echo "== cutting a 5-second clip 59 minutes in against one at the start (target: ratio < 2)"
"$build/bench/audio/kolvane-bench-playback"
echo "== one filter pass with the list rebuilt, 10,000 items (target: <= 50 ms);"
echo "   a keystroke in the Frequency edit over 100,000 items, the list painted (target: median <= 16 ms);"
echo "   the filter pass of a keystroke in the Name filter over 100,000 items, a list of 2,000 lines (target: <= 16 ms)"
QT_QPA_PLATFORM=offscreen "$build/bench/app/kolvane-bench-gui"
echo "== the archive: indexing 200 recordings against loading them (target: ratio <= 1.3), once as a receiver records"
echo "   them on a plan of 1,000 channels (the figure held to the target) and once with every transmission a channel of"
echo "   its own (the worst case); a month's search with a frequency text over 1,000,000 items (target: <= 50 ms), bytes"
echo "   per item (target: <= 250)"
"$build/bench/archive/kolvane-bench-archive"

# A year of a busy receiver: 30,000,000 items on 2,000 channels (about 3 GB), written once through the archive's own
# store code and kept in the build folder; delete it to have it written again (some minutes).
year="$build/year-30m.kolvane"
echo "== the archive over a year of 30,000,000 items: first 100 rows of five searches (target: <= 50 ms each), their"
echo "   counts (target: <= 100 ms), a month's summary (target: <= 200 ms), the year's (target: <= 1 s), bytes per item"
echo "   (target: <= 100), upgrading a version-1 archive of 1,000,000 items (target: <= 10 s)"
"$build/bench/archive/kolvane-bench-archive-year" "$year"

# About 15 hours packed with 50,000 transmissions (2 GB), written once and kept in the build folder; delete it to
# have it written again.
dense="$build/dense-50000.wav"
if [ ! -f "$dense" ]; then
  "$build/tools/kolvane-mkdemo" "$dense.part" --transmissions 50000 --minutes 900 --seed 15
  mv "$dense.part" "$dense"
fi
echo "== opening 50,000 transmissions (15 hours) in the window against plain reads (target: wall-clock ratio <= 1.3, memory <= 48 MiB above the empty window);"
echo "   the same open with a channel list of 2,000 lines against without (target: ratio <= 1.05)"
QT_QPA_PLATFORM=offscreen "$build/bench/app/kolvane-bench-open" "$dense"

echo "== kolvane-cli --format csv of the same recording against plain reads with dd in 64 KiB blocks, wall clock (target: ratio <= 1.3)"
# Taking turns, best of five each; the file is in the page cache after the first read.
read_best=1e9
cli_best=1e9
for _ in 1 2 3 4 5; do
  t0=$(date +%s.%N)
  dd if="$dense" of=/dev/null bs=64k status=none
  t1=$(date +%s.%N)
  "$build/cli/kolvane-cli" --format csv "$dense" >/dev/null
  t2=$(date +%s.%N)
  read_best=$(awk -v best="$read_best" -v from="$t0" -v to="$t1" 'BEGIN { t = to - from; print (t < best ? t : best) }')
  cli_best=$(awk -v best="$cli_best" -v from="$t1" -v to="$t2" 'BEGIN { t = to - from; print (t < best ? t : best) }')
done
awk -v r="$read_best" -v c="$cli_best" 'BEGIN { q = c / r; printf "plain read %.3f s, kolvane-cli %.3f s wall (best of 5): ratio %.2f (target <= 1.3) %s\n", r, c, q, (q <= 1.3 ? "PASS" : "MISS") }'

echo "== kolvane-cli --format csv of the same recording: peak memory (target: <= 24 MiB)"
peak_kib=$( { /usr/bin/time -f '%M' "$build/cli/kolvane-cli" --format csv "$dense" >/dev/null; } 2>&1 | tail -n 1)
awk -v k="$peak_kib" 'BEGIN { m = k / 1024; printf "kolvane-cli peak resident memory: %.1f MiB (target <= 24 MiB) %s\n", m, (m <= 24 ? "PASS" : "MISS") }'

echo "== the archive window: a search's first rows drawn, over 1,000,000 items (target: <= 100 ms each)"
QT_QPA_PLATFORM=offscreen "$build/bench/app/kolvane-bench-archive-window"
echo "== the archive window over the year's 30,000,000 items: first rows (target: <= 100 ms each); the rows at the start,"
echo "   the middle and the end with the scroll bar dragged there, and a Page Down at each (target: as at the start), and"
echo "   the window's memory after visiting the end"
QT_QPA_PLATFORM=offscreen "$build/bench/app/kolvane-bench-archive-window" 5 "$year"
echo "== kolvane-web under load: 50 clients at once, 200 searches and clips each, on loopback (no error; a search page"
echo "   p95 <= 100 ms, a clip's first byte p95 <= 50 ms); 12 recordings of 20 minutes, kept in the build folder"
"$build/bench/web/kolvane-bench-web" "$build/web-bench"
echo "== the timeline: 100,000 items painted, and a keystroke with the timeline showing them (target: <= 16 ms each)"
QT_QPA_PLATFORM=offscreen "$build/bench/app/kolvane-bench-timeline"
echo "== Continuous play: the silence between consecutive clips of a 6-clip run, heard on the sink's monitor (target: median <= 50 ms)"
( source scripts/sound.sh && "$build/bench/qtsound/kolvane-bench-gapless" )
