#!/usr/bin/env bash
# Builds the Debian package, installs it with apt-get as a user would, and checks the installed programs: the
# command-line tool answers --help and decodes a recording made by the installed kolvane-mkdemo, and the desktop
# entry (valid, taking a WAV file), icon and manual page are in place, the window program answers --help, and the
# browser's server starts over an archive and answers.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKOLVANE_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target kolvane kolvane-cli kolvane-mkdemo kolvane-web >"$build/package-build.log" 2>&1 ||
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
for program in kolvane kolvane-cli kolvane-mkdemo kolvane-web; do
  [ -x "$prefix/bin/$program" ] || fail "$prefix/bin/$program is missing"
done
desktop="$prefix/share/applications/kolvane.desktop"
[ -f "$desktop" ] || fail "the desktop entry is missing"
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the desktop entry"
grep -q '^Categories=AudioVideo;Audio;HamRadio;' "$desktop" || fail "the desktop entry has the wrong categories"
# "Open with Kolvane" for WAV files: the entry takes a file and names the WAV types.
grep -qx 'Exec=kolvane %f' "$desktop" || fail "the desktop entry does not pass the file to kolvane"
grep -qx 'MimeType=audio/x-wav;audio/wav;audio/vnd.wave;' "$desktop" || fail "the desktop entry names no WAV type"
[ -f "$prefix/share/icons/hicolor/48x48/apps/kolvane.png" ] || fail "the 48x48 icon is missing"
[ -f "$prefix/share/man/man1/kolvane-cli.1" ] || [ -f "$prefix/share/man/man1/kolvane-cli.1.gz" ] ||
  fail "the manual page is missing"

# The help texts are read whole before they are searched: "grep -q" stops reading at the first match, and under
# pipefail the program's failed write into the closed pipe would fail the check at random.
cli_help=$("$prefix/bin/kolvane-cli" --help) || fail "kolvane-cli --help failed"
grep -q -- '--format' <<<"$cli_help" || fail "kolvane-cli --help says nothing of --format"
# Answered without a display.
window_help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/kolvane" --help) || fail "kolvane --help failed"
grep -q 'Usage: kolvane \[PATH.wav\]' <<<"$window_help" ||
  fail "kolvane --help does not say how to open a recording"
# One version everywhere: the package's, kolvane-cli's and kolvane-mkdemo's --version and the manual page's.
version=$(dpkg-query -W -f='${Version}' kolvane)
[ "$("$prefix/bin/kolvane-cli" --version)" = "kolvane-cli $version" ] || fail "kolvane-cli --version is not $version"
[ "$("$prefix/bin/kolvane-mkdemo" --version)" = "kolvane-mkdemo $version" ] ||
  fail "kolvane-mkdemo --version is not $version"
[ "$("$prefix/bin/kolvane-web" --version)" = "kolvane-web $version" ] || fail "kolvane-web --version is not $version"
man_page="$prefix/share/man/man1/kolvane-cli.1"
[ -f "$man_page" ] || man_page="$man_page.gz"
man_text=$(zcat -f "$man_page")
grep -q "^\.TH .*\"Kolvane $version\"" <<<"$man_text" || fail "the manual page does not show version $version"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$prefix/bin/kolvane-mkdemo" "$work/demo.wav" --minutes 1 --transmissions 10 >/dev/null
"$prefix/bin/kolvane-cli" "$work/demo.wav" >"$work/out.txt"
grep -Eq '^[0-9]+/[0-9]+ log\(s\)' "$work/out.txt" || fail "the installed kolvane-cli decoded nothing"
grep -q 'DMR\|P25\|ANALOG' "$work/out.txt" || fail "the decoded table holds no modes"

# The browser's server: indexes the recording into a new archive, prints the address it listens on (a free port),
# answers /api/info and the page, and stops cleanly on SIGTERM.
mkdir "$work/recordings"
mv "$work/demo.wav" "$work/recordings/"
# Its first line is read through a FIFO as it comes; EOF there means it ended without one.
mkfifo "$work/web.out"
KOLVANE_LANG=en "$prefix/bin/kolvane-web" "$work/receiver.kolvane" --listen 127.0.0.1:0 --index "$work/recordings" \
  >"$work/web.out" 2>"$work/web.err" &
web_pid=$!
trap 'kill "$web_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
exec 3<"$work/web.out"
line=""
read -r line <&3 || true
address=$(sed -n 's|^Open \(http://127\.0\.0\.1:[0-9]*/\)$|\1|p' <<<"$line")
[ -n "$address" ] || { cat "$work/web.err"; fail "kolvane-web printed no address"; }
info=$(curl -sf "${address}api/info") || fail "kolvane-web did not answer /api/info"
grep -q "\"version\": *\"$version\"" <<<"$info" || fail "kolvane-web /api/info does not name version $version: $info"
page=$(curl -sf "$address") || fail "kolvane-web did not answer its page"
grep -qi '<html' <<<"$page" || fail "kolvane-web's page is no HTML page"
kill -TERM "$web_pid"
wait "$web_pid" || fail "kolvane-web did not stop cleanly on SIGTERM"
exec 3<&-
echo "package test passed: $(tail -n 1 "$work/out.txt"); kolvane-web answered at $address"
