#!/usr/bin/env bash
# Installs what is missing, builds Kolvane with AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole
# test suite: the format and layout checks, every CTest suite, the Windows build's tests under Wine, the Debian
# package installed and used, the fuzzers.
# Usage: bash scripts/test.sh [--quick]
#   --quick   the checks, the build and the CTest suites only (no Windows build, no package, no fuzzing): for the
#             edit-test loop
set -euo pipefail
cd "$(dirname "$0")/.."
quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *) echo "usage: bash scripts/test.sh [--quick]" >&2; exit 2 ;;
esac
bash scripts/setup.sh
bash scripts/lint.sh
source scripts/sound.sh
export QT_QPA_PLATFORM=offscreen

# A decimal-comma locale for the tests that prove numbers never follow the user's regional settings. It is built
# into the build folder, so the machine's own locales are left alone.
mkdir -p build/locale
[ -d build/locale/de_DE.UTF-8 ] || localedef -i de_DE -f UTF-8 build/locale/de_DE.UTF-8 2>/dev/null || true
export LOCPATH="$PWD/build/locale"

build=build/test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKOLVANE_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
[ $quick -eq 1 ] && exit 0

# The core, kolvane-cli and kolvane-mkdemo built for Windows, their tests run under Wine, and the CSV held against
# this build's.
bash scripts/test-windows.sh

# The Debian package, installed and used as a user would.
bash scripts/package-test.sh

# The fuzzers, a minute each on the seed corpus (scripts/fuzz.sh SECONDS runs them longer).
bash scripts/fuzz.sh "${KOLVANE_FUZZ_SECONDS:-60}"
