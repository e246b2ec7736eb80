#!/usr/bin/env bash
# Builds the Debian package, installs it with apt-get as a user would, and checks the installed programs: the
# command-line tool answers --help and decodes a recording made by the installed kolvane-mkdemo, and the desktop
# entry, icon and manual page are in place.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKOLVANE_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target kolvane kolvane-cli kolvane-mkdemo >"$build/package-build.log" 2>&1 ||
  { tail -n 40 "$build/package-build.log"; exit 1; }
rm -rf build/package
(cd "$build" && cpack -B "$PWD/../package" >/dev/null)
deb=$(ls build/package/kolvane_*.deb)
echo "built $deb"

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --reinstall "./$deb" >/dev/null

fail() { echo "package test FAILED: $*"; exit 1; }
prefix=/usr
for program in kolvane kolvane-cli kolvane-mkdemo; do
  [ -x "$prefix/bin/$program" ] || fail "$prefix/bin/$program is missing"
done
[ -f "$prefix/share/applications/kolvane.desktop" ] || fail "the desktop entry is missing"
grep -q '^Categories=AudioVideo;Audio;HamRadio;' "$prefix/share/applications/kolvane.desktop" ||
  fail "the desktop entry has the wrong categories"
[ -f "$prefix/share/icons/hicolor/48x48/apps/kolvane.png" ] || fail "the 48x48 icon is missing"
[ -f "$prefix/share/man/man1/kolvane-cli.1" ] || [ -f "$prefix/share/man/man1/kolvane-cli.1.gz" ] ||
  fail "the manual page is missing"

"$prefix/bin/kolvane-cli" --help | grep -q -- '--format' || fail "kolvane-cli --help says nothing of --format"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$prefix/bin/kolvane-mkdemo" "$work/demo.wav" --minutes 1 --transmissions 10 >/dev/null
"$prefix/bin/kolvane-cli" "$work/demo.wav" >"$work/out.txt"
grep -Eq '^[0-9]+/[0-9]+ log\(s\)' "$work/out.txt" || fail "the installed kolvane-cli decoded nothing"
grep -q 'DMR\|P25\|ANALOG' "$work/out.txt" || fail "the decoded table holds no modes"
echo "package test passed: $(tail -n 1 "$work/out.txt")"
