#!/usr/bin/env bash
# Cross-builds the Qt-free core with the archive, kolvane-cli.exe, kolvane-mkdemo.exe and the core and archive tests
# for 64-bit Windows with MinGW-w64, runs the tests and the tools under Wine, holds kolvane-cli.exe's CSV, its
# archive's search, summary and clips against the Linux build's byte for byte, starts kolvane-web.exe under Wine and
# holds its search and clips against kolvane-cli's, and packs
# build/windows/kolvane-windows-x64.zip. Exits non-zero when anything fails.
# Usage: bash scripts/test-windows.sh   (the Linux build in build/release or build/test must be there for the check)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

need=()
for package in g++-mingw-w64-x86-64-posix wine64 googletest zip procps curl python3; do
  dpkg -s "$package" >/dev/null 2>&1 || need+=("$package")
done
if [ ${#need[@]} -gt 0 ]; then
  apt-get update >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need[@]}" >/dev/null
fi

build=build/windows
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release -DKOLVANE_ARCHIVE=ON \
  -DKOLVANE_GUI=OFF -DKOLVANE_BENCH=OFF -DKOLVANE_GTEST_SOURCE=/usr/src/googletest >/dev/null
tests=(fileio_tests decode_tests kolvane_loglist_tests audio_tests playback_tests device_tests kolvane_load_tests
  kolvane_archive_tests kolvane_cli_tests tools_tests web_api_tests web_server_tests)
cmake --build "$build" -j2 --target kolvane-cli kolvane-web kolvane-mkdemo "${tests[@]}"

# A prefix of our own, without Mono or Gecko; one wineserver for the whole run, so each program starts quickly.
export WINEPREFIX="$root/$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine hands a program its arguments in UTF-16 after reading them in the locale's encoding.
export LC_ALL=C.UTF-8
# Windows' C runtime knows no zone names such as Europe/Berlin: the tests run in UTC there (the zone tables run on
# Linux), and both builds of kolvane-cli convert times in the same zone for the comparison.
export TZ=UTC
wine=/usr/lib/wine/wine64
# (a server already up for this prefix is kept)
/usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1 || true
trap '/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true' EXIT
[ -f "$WINEPREFIX/system.reg" ] || "$wine" wineboot -i </dev/null >/dev/null 2>&1

failed=0
logs="$build/test-logs"
mkdir -p "$logs"
# A run counts when the program exits 0 after printing its result line. A run that ended because Wine's own server
# went away under it (its client says "wine client error", or the server is gone) before the result line is a fault
# of the emulation, not of a test (such a run may even exit 0): it is repeated once on a fresh server and said so; a
# test that fails, or a server that goes away twice, fails the run.
finished() { grep -qE '^\[==========\] [0-9]+ tests? from .* ran' "$1"; }
wine_lost() {
  ! finished "$1" && { grep -q 'wine client error' "$1" || ! pgrep -x wineserver64 >/dev/null; }
}
# One test program, stopped if it has not ended in 5 minutes (each takes seconds; a client whose server died can hang).
run_test() {
  timeout -k 10 300 "$wine" "$1" --gtest_brief=1 </dev/null >"$2" 2>&1 && finished "$2"
}
for test in "${tests[@]}"; do
  exe=$(find "$build/tests" -name "$test.exe" | head -n 1)
  ok=0
  run_test "$exe" "$logs/$test.txt" && ok=1
  if [ $ok = 0 ] && wine_lost "$logs/$test.txt"; then
    echo "windows: $test: Wine's server went away before the tests ended; running them again" >&2
    /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
    /usr/lib/wine/wineserver -w >/dev/null 2>&1 || true
    /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1 || true
    run_test "$exe" "$logs/$test.txt" && ok=1
  fi
  if [ $ok = 1 ]; then
    echo "windows: $test:" $(grep -E '^\[  (PASSED|SKIPPED) *\] [0-9]' "$logs/$test.txt" | sed 's/^\[ *//; s/ *\]//')
  else
    echo "windows: $test FAILED" >&2
    grep -E '^\[  FAILED|Failure|Expected|Which is|Value of|Actual' "$logs/$test.txt" >&2 || tail -n 20 "$logs/$test.txt" >&2
    failed=1
  fi
done

# The tools against the Linux build, on the same recordings, by relative names so the printed paths agree.
linux=""
for dir in build/test build/release; do
  if [ -x "$dir/cli/kolvane-cli" ] && [ -x "$dir/tools/kolvane-mkdemo" ]; then
    linux="$root/$dir"
    break
  fi
done
if [ -z "$linux" ]; then
  echo "windows: no Linux build of kolvane-cli in build/test or build/release to compare with" >&2
  exit 1
fi
work="$build/compare"
rm -rf "$work"
mkdir -p "$work"
(
  cd "$work"
  fail=0
  "$wine" "$root/$build/tools/kolvane-mkdemo.exe" demo.wav --minutes 1 --transmissions 12 --seed 7 </dev/null
  "$linux/tools/kolvane-mkdemo" linux-demo.wav --minutes 1 --transmissions 12 --seed 7
  cmp demo.wav linux-demo.wav || { echo "windows: kolvane-mkdemo.exe wrote another recording" >&2; fail=1; }
  cp demo.wav "Empfänger Ü 受信.wav"
  for name in demo.wav "Empfänger Ü 受信.wav"; do
    "$wine" "$root/$build/cli/kolvane-cli.exe" --format csv "$name" </dev/null >windows.csv
    "$linux/cli/kolvane-cli" --format csv "$name" >linux.csv
    if [ ! -s linux.csv ] || ! cmp windows.csv linux.csv; then
      echo "windows: kolvane-cli.exe --format csv \"$name\" differs from the Linux build" >&2
      fail=1
    else
      echo "windows: kolvane-cli.exe --format csv \"$name\" equals the Linux build ($(wc -l <linux.csv) lines)"
    fi
  done

  # The archive: a folder of recordings (one with a name beyond ASCII, one a folder down) indexed by each build into
  # an archive of its own. The archive keeps whole paths, which differ only in Windows' drive (Z: is / under Wine):
  # the searches are compared with the compare folder's path taken off, so the names are relative as above.
  mkdir -p rx/day2
  cp demo.wav rx/demo.wav
  "$linux/tools/kolvane-mkdemo" rx/two.wav --minutes 0.5 --transmissions 8 --seed 8 >/dev/null
  "$linux/tools/kolvane-mkdemo" "rx/day2/Empfänger 受信.wav" --minutes 0.5 --transmissions 8 --seed 9 >/dev/null
  here=$PWD
  "$wine" "$root/$build/cli/kolvane-cli.exe" --index windows.kolvane rx </dev/null 2>windows-index.txt ||
    { echo "windows: kolvane-cli.exe --index failed:" >&2; cat windows-index.txt >&2; fail=1; }
  "$linux/cli/kolvane-cli" --index linux.kolvane rx 2>/dev/null ||
    { echo "windows: the Linux kolvane-cli --index failed" >&2; fail=1; }
  same() { # what, then the Windows and the Linux output
    if [ ! -s "$3" ] || ! cmp -s "$2" "$3"; then
      echo "windows: $1 differs from the Linux build" >&2
      diff "$2" "$3" | head -n 5 >&2 || true
      fail=1
    else
      echo "windows: $1 equals the Linux build ($(wc -l <"$3") lines)"
    fi
  }
  for filter in "" "--modes DMR,P25,analog" "--freq 4 --level -100:-40"; do
    # shellcheck disable=SC2086
    "$wine" "$root/$build/cli/kolvane-cli.exe" --archive windows.kolvane --format csv $filter </dev/null |
      sed "s#^Z:$here/##" >windows.csv
    # shellcheck disable=SC2086
    "$linux/cli/kolvane-cli" --archive linux.kolvane --format csv $filter | sed "s#^$here/##" >linux.csv
    same "kolvane-cli.exe --archive --format csv $filter" windows.csv linux.csv
  done
  "$wine" "$root/$build/cli/kolvane-cli.exe" --archive windows.kolvane --summary </dev/null >windows.csv
  "$linux/cli/kolvane-cli" --archive linux.kolvane --summary >linux.csv
  same "kolvane-cli.exe --archive --summary" windows.csv linux.csv
  # An archive made on Linux, searched on Windows: the same file format and content hashes, the same rows.
  "$wine" "$root/$build/cli/kolvane-cli.exe" --archive linux.kolvane --format csv </dev/null >windows.csv
  "$linux/cli/kolvane-cli" --archive linux.kolvane --format csv >linux.csv
  same "kolvane-cli.exe --archive --format csv over the Linux build's archive" windows.csv linux.csv
  # A second run finds every recording unchanged.
  "$wine" "$root/$build/cli/kolvane-cli.exe" --index windows.kolvane rx </dev/null 2>windows-index.txt
  if ! grep -q ": 3 recording(s): 0 added, 0 changed, 3 unchanged" windows-index.txt; then
    echo "windows: kolvane-cli.exe --index again did not find its recordings unchanged:" >&2
    tail -n 1 windows-index.txt >&2
    fail=1
  fi
  # The clips of the archive's rows, each cut from its own recording: the same files, byte for byte.
  rm -rf windows-clips linux-clips
  "$wine" "$root/$build/cli/kolvane-cli.exe" --archive windows.kolvane --modes DMR,analog --clips windows-clips \
    </dev/null >/dev/null
  "$linux/cli/kolvane-cli" --archive linux.kolvane --modes DMR,analog --clips linux-clips >/dev/null
  if [ -z "$(ls linux-clips 2>/dev/null)" ] || ! diff -r windows-clips linux-clips >/dev/null; then
    echo "windows: kolvane-cli.exe --archive --clips differs from the Linux build" >&2
    fail=1
  else
    echo "windows: kolvane-cli.exe --archive --clips equals the Linux build ($(ls linux-clips | wc -l) files)"
  fi
  exit $fail
) || failed=1

# kolvane-web.exe under Wine over the archive kolvane-cli.exe made, on loopback at a free port, asked from the Linux
# side: a search's rows are kolvane-cli's rows of the same search, a clip and a range of it the bytes of --clip.
# The server is stopped when this part ends, however it ends.
(
  cd "$work"
  fail=0
  web_pid=""
  stop_web() {
    if [ -n "$web_pid" ]; then
      kill "$web_pid" 2>/dev/null || true
      wait "$web_pid" 2>/dev/null || true
    fi
  }
  trap stop_web EXIT
  rm -f web-out.txt web-err.txt
  "$wine" "$root/$build/web/kolvane-web.exe" windows.kolvane --listen 127.0.0.1:0 </dev/null >web-out.txt \
    2>web-err.txt &
  web_pid=$!
  # It prints the address to open once it listens (a Windows line, ending in CR LF).
  timeout 120 bash -c "until grep -q 'http://' web-out.txt || ! kill -0 $web_pid 2>/dev/null; do sleep 0.1; done" ||
    true
  address=$(grep -o 'http://[^ ]*' web-out.txt | tr -d '\r' | head -n 1)
  if [ -z "$address" ]; then
    echo "windows: kolvane-web.exe printed no address:" >&2
    cat web-out.txt web-err.txt >&2
    exit 1
  fi
  curl -s --max-time 60 -o web-search.json -w '%{http_code}' "${address}api/search?freq=4&limit=500" >web-status.txt || true
  "$linux/cli/kolvane-cli" --archive linux.kolvane --format csv --freq 4 | sed "s#^$PWD/##" >linux.csv
  # The rows of both, field by field (the JSON names the recording's file alone), and the first row's clip.
  if ! first=$(python3 - web-search.json linux.csv <<'PY'
import csv, json, os, sys
rows = json.load(open(sys.argv[1], encoding="utf-8"))["rows"]
with open(sys.argv[2], encoding="utf-8", newline="") as f:
    lines = list(csv.reader(f))[1:]
web = [(r["file"], r["start"], r["end"], r["frequency"], r["level"], r["mode"], r["audioStart"], r["audioLength"],
        r["information"]) for r in rows]
cli = [(os.path.basename(l[0]), *l[1:9]) for l in lines]
if not web or web != cli:
    sys.exit("rows differ: %d from kolvane-web.exe, %d from kolvane-cli" % (len(web), len(cli)))
print(rows[0]["id"], rows[0]["row"], lines[0][0], sep="\t")
PY
  ); then
    echo "windows: kolvane-web.exe /api/search?freq=4 (status $(cat web-status.txt)) differs from kolvane-cli" >&2
    fail=1
  else
    echo "windows: kolvane-web.exe /api/search?freq=4 equals kolvane-cli's rows ($(($(wc -l <linux.csv) - 1)) rows)"
    IFS=$'\t' read -r id row recording <<<"$first"
    rm -f linux-clip.wav
    "$linux/cli/kolvane-cli" "$recording" --clip "$row" linux-clip.wav >/dev/null
    curl -s --max-time 60 -o web-clip.wav "${address}api/clip?id=$id" || true
    curl -s --max-time 60 -r 100-1099 -o web-range.bin "${address}api/clip?id=$id" || true
    if [ ! -s linux-clip.wav ] || ! cmp -s web-clip.wav linux-clip.wav ||
      ! cmp -s web-range.bin <(tail -c +101 linux-clip.wav | head -c 1000); then
      echo "windows: kolvane-web.exe /api/clip?id=$id differs from kolvane-cli --clip $row" >&2
      fail=1
    else
      echo "windows: kolvane-web.exe /api/clip?id=$id and a range of it equal kolvane-cli --clip ($(wc -c <linux-clip.wav) bytes)"
    fi
  fi
  exit $fail
) || failed=1

# The download: the three programs and the README.
rm -f "$build/kolvane-windows-x64.zip"
zip -j -q "$build/kolvane-windows-x64.zip" "$build/cli/kolvane-cli.exe" "$build/web/kolvane-web.exe" \
  "$build/tools/kolvane-mkdemo.exe" README.md
echo "windows: wrote $build/kolvane-windows-x64.zip"
exit $failed
