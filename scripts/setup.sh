#!/usr/bin/env bash
# Installs every Debian package Kolvane needs to build, test and run. Safe to run again: it installs only what is
# missing and does nothing when everything is there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev
  libsqlite3-dev libxxhash-dev
  libcpp-httplib-dev libssl-dev
  chromium chromium-driver python3-selenium
  qt6-base-dev qt6-multimedia-dev libqt6multimedia6 libgl-dev
  qt6-l10n-tools qt6-translations-l10n
  pulseaudio pulseaudio-utils
  fonts-dejavu-core fonts-ipafont-gothic
  clang libclang-rt-14-dev
  xvfb xauth
  desktop-file-utils
  locales tzdata
  time
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
