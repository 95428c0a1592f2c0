#!/usr/bin/env bash
# Fails when code outside the tests calls a function that runs a shell,
# makes a guessable temporary name, or writes into a buffer without a bound:
# system, popen, tmpnam, tempnam, mktemp, gets, sprintf, vsprintf, strcpy,
# strcat. A call that is safe where it stands is listed, with its reason, in
# scripts/forbidden-calls.allow as "path: function: reason".
#   scripts/check-forbidden-calls.sh [SOURCE_DIR]
set -euo pipefail
src=$(cd "${1:-$(dirname "$0")/..}" && pwd)
allow="$src/scripts/forbidden-calls.allow"
calls='system|popen|tmpnam|tempnam|mktemp|gets|sprintf|vsprintf|strcpy|strcat'

cd "$src"
mapfile -t files < <(find . -path ./tests -prune -o -path './build*' -prune -o -path ./.git -prune \
                          -o -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
fail=0
for f in "${files[@]}"; do
  # Line comments and string literals are not calls.
  while IFS=: read -r line fn; do
    [ -n "$fn" ] || continue
    if grep -qE "^$f: $fn: .+" "$allow" 2>/dev/null; then continue; fi
    echo "$f:$line: $fn() called (use a bounded or argument-vector form, or list it with a reason in scripts/forbidden-calls.allow)"
    fail=1
  done < <(sed -E 's#"([^"\\]|\\.)*"#""#g; s#//.*$##' "$f" |
           grep -noE "(^|[^A-Za-z0-9_.>])(std::)?($calls)[[:space:]]*\(" |
           sed -E "s#^([0-9]+):.*($calls)[[:space:]]*\(\$#\1:\2#")
done
exit $fail
