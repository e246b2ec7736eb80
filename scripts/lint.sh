#!/usr/bin/env bash
# Checks the house rules that need no build: every source file formatted as .clang-format says, Qt only in the
# window program and the Qt sound layer, and the command-line tool and the fuzzers free of both.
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
qt=$(printf '%s\n' "${sources[@]}" | grep -v -E '^(app|qtsound|tests/app|tests/qtsound|bench/app)/' |
  xargs -r grep -l -E '^\s*#\s*include\s*<Q' || true)
if [ -n "$qt" ]; then
  echo "lint: Qt is included outside app/ and qtsound/:"
  printf '  %s\n' $qt
  status=1
fi

# The command-line tool and the fuzzers run on the core alone.
upward=$(printf '%s\n' "${sources[@]}" | grep -E '^(cli|fuzz)/' |
  xargs -r grep -l -E '^\s*#\s*include\s*"(app|qtsound)/' || true)
if [ -n "$upward" ]; then
  echo "lint: the command-line tool or a fuzzer includes the window program or the Qt sound layer:"
  printf '  %s\n' $upward
  status=1
fi

[ $status -eq 0 ] && echo "lint: formatting and layout rules hold"
exit $status
