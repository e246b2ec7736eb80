#!/usr/bin/env bash
# Checks the house rules that need no build: every source file formatted as .clang-format says, Qt only in the
# window program and the Qt sound layer, which folder includes which, and the database's interface in archive/.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run --Werror "${sources[@]}" 2>/tmp/kolvane-format.$$; then
  echo "lint: these files are not formatted (run: git ls-files '*.cpp' '*.h' | xargs clang-format -i):"
  grep -o '^[^:]*:' /tmp/kolvane-format.$$ | sort -u | sed 's/:$//; s/^/  /'
  status=1
fi
rm -f /tmp/kolvane-format.$$

# Qt may appear in app/ and qtsound/, and in the tests and benchmarks of the window and the sound layer.
qt=$(printf '%s\n' "${sources[@]}" | grep -v -E '^(app|qtsound|tests/app|tests/qtsound|bench/app|bench/qtsound)/' |
  xargs -r grep -l -E '^\s*#\s*include\s*<Q' || true)
if [ -n "$qt" ]; then
  echo "lint: Qt is included outside app/ and qtsound/:"
  printf '  %s\n' $qt
  status=1
fi

# Which folder may include which. The core is a stack, each folder on those before it: lang, fileio, decode,
# loglist, audio, load; archive/ stands on load/ and what is under it but not on the sound layer (it keeps a database of
# logs, it never plays or cuts). The command-line tool and the writer's tools stand on the core, the fuzzers on the
# core and the tools, the browser's server (web/) on the core, the Qt sound layer on audio/, the window program on all of it but cli/ and tools/.
# Inside the window program, common/ holds what every window uses and knows no window; a window folder includes
# common/, the timeline strip and itself; the main window, which owns the archive window and a Summary window,
# includes theirs, and the archive window, which owns a Summary window of its own over its search, includes summary/.
# The Summary window includes no other window, so no two window folders include each other both ways. The tests and
# benchmarks are free to include what they test.
core="lang fileio decode loglist audio load archive"
declare -A may=(
  [lang]="lang"
  [fileio]="lang fileio"
  [decode]="lang fileio decode"
  [loglist]="lang fileio decode loglist"
  [audio]="lang fileio decode loglist audio"
  [load]="lang fileio decode loglist audio load"
  [archive]="lang fileio decode loglist load archive"
  [cli]="$core cli"
  [web]="$core web"
  [tools]="$core tools"
  [fuzz]="$core tools fuzz"
  [qtsound]="lang audio qtsound"
  [res]="res"
  [app/common]="$core qtsound res app/common"
  [app/timeline]="$core qtsound res app/common app/timeline"
  [app/summary]="$core qtsound res app/common app/timeline app/summary"
  [app/archive]="$core qtsound res app/common app/timeline app/summary app/archive"
  [app/main]="$core qtsound res app/common app/timeline app/summary app/archive app/main"
)
# The folder an include or a file belongs to, as the rules name it: app/<window> inside the window program.
folder_of() {
  case "$1" in
  app/*/*) echo "${1%%/*}/$(echo "$1" | cut -d/ -f2)" ;;
  */*) echo "${1%%/*}" ;;
  *) echo "" ;;
  esac
}
ours=" $core cli web tools fuzz qtsound res app bench tests third_party "
layout=$(printf '%s\n' "${sources[@]}" | xargs -r grep -nH -E '^\s*#\s*include\s*"[^"]+/[^"]*"' || true)
while IFS= read -r hit; do
  [ -n "$hit" ] || continue
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  included=$(echo "$rest" | sed -E 's/^[0-9]+:\s*#\s*include\s*"([^"]+)".*/\1/')
  from=$(folder_of "$file")
  allowed=${may[$from]:-}
  [ -n "$allowed" ] || continue
  top=${included%%/*}
  case "$ours" in *" $top "*) ;; *) continue ;; esac
  to=$(folder_of "$included")
  case " $allowed " in *" $to "*) continue ;; esac
  echo "lint: $file:$line includes $included, against the folder rules: $from/ may include only $allowed"
  status=1
done <<<"$layout"

# The database's interface belongs to the archive's own folder: other layers call its named operations. Its tests
# open a database directly to damage it.
sqlite=$(printf '%s\n' "${sources[@]}" | grep -v -E '^(archive|third_party|tests/archive)/' |
  xargs -r grep -nH -E '^\s*#\s*include\s*[<"]sqlite3\.h[>"]' || true)
if [ -n "$sqlite" ]; then
  printf '%s\n' "$sqlite" | sed -E 's/^([^:]+:[0-9]+):.*/lint: \1 includes sqlite3.h, which only archive\/ may include/'
  status=1
fi

[ $status -eq 0 ] && echo "lint: formatting and layout rules hold"
exit $status
