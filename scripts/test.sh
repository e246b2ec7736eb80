#!/usr/bin/env bash
# Installs what is missing, builds Kolvane with AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole
# test suite. Usage: bash scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/sound.sh
export QT_QPA_PLATFORM=offscreen

build=build/test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKOLVANE_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
