#!/usr/bin/env bash
# Brings the window's translations up to date with its sources: every text in tr(), QCoreApplication::translate,
# QT_TRANSLATE_NOOP or res/'s KOLVANE_TRANSLATE_NOOP in app/, qtsound/ and res/ gets an entry in
# app/translations/kolvane_ja.ts (new ones unfinished, for a translator to fill in with Qt Linguist or by hand);
# kolvane_en.ts carries only the plural forms (%n) of the English texts, which are written in English already.
# Entries whose text is gone from the sources are dropped.
#
# usage: scripts/lupdate.sh [OUTDIR]   (OUTDIR: where the .ts files are, app/translations by default; the
#                                      translations test runs it on a copy)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/app/translations}
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
[ -x "$lupdate" ] || lupdate=$(command -v lupdate)
keep=${KEEP_OBSOLETE:+yes}
options=(-silent -I "$root" -locations none -extensions cpp,h -tr-function-alias QT_TRANSLATE_NOOP+=KOLVANE_TRANSLATE_NOOP)
[ -n "$keep" ] || options+=(-no-obsolete)
cd "$root"
"$lupdate" "${options[@]}" app qtsound res -target-language ja_JP -ts "$out/kolvane_ja.ts"
"$lupdate" "${options[@]}" -pluralonly app qtsound res -target-language en_US -ts "$out/kolvane_en.ts"
