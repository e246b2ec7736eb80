#!/usr/bin/env bash
# Installs what is missing, builds Kolvane, writes a demo recording to build/demo.wav and starts the program.
# Without a display it decodes the demo recording with kolvane-cli instead. Usage: bash scripts/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKOLVANE_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target kolvane kolvane-cli kolvane-mkdemo
demo=build/demo.wav
[ -f "$demo" ] || "$build/tools/kolvane-mkdemo" "$demo"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  source scripts/sound.sh
  echo "Starting Kolvane. A demo recording to open is at $(pwd)/$demo"
  exec "$build/app/kolvane"
fi
echo "No display found, so the window cannot open. Here is the demo recording decoded by kolvane-cli:"
exec "$build/cli/kolvane-cli" "$demo"
