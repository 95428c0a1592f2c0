#!/usr/bin/env bash
# Fails when code outside the tests calls a function that runs a shell,
# makes a guessable temporary name, or writes into a buffer without a bound:
# system, popen, tmpnam, tempnam, mktemp, gets, sprintf, vsprintf, strcpy,
# strcat. A call that is safe where it stands is listed, with its reason, in
# scripts/forbidden-calls.allow as "path: function: reason".
#   scripts/check-forbidden-calls.sh [SOURCE_DIR]
# One awk pass reads the allow list once and every source file once, so the
# check takes the same few seconds on a loaded two-core machine as anywhere.
set -euo pipefail
src=$(cd "${1:-$(dirname "$0")/..}" && pwd)
allow="$src/scripts/forbidden-calls.allow"
[ -f "$allow" ] || allow=/dev/null

cd "$src"
# The file list goes to awk through a file named on its command line (not as
# arguments), so no list is ever split over several awk processes.
list=$(mktemp "${TMPDIR:-/tmp}/forbidden-files.XXXXXX")
trap 'rm -f "$list"' EXIT
find . -path ./tests -prune -o -path './build*' -prune -o -path ./.git -prune \
       -o -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print |
  sed 's|^\./||' | sort >"$list"

status=0
awk -v allowfile="$allow" -v listfile="$list" '
BEGIN {
  calls = "(system|popen|tmpnam|tempnam|mktemp|gets|sprintf|vsprintf|strcpy|strcat)"
  ncall = split("system popen tmpnam tempnam mktemp gets sprintf vsprintf strcpy strcat", name, " ")
  # A call: the name (std:: allowed before it) after a character that cannot
  # end an identifier or member access, then "(". At the start of a line the
  # name needs nothing before it; later matches on the same line always do.
  first = "(^|[^A-Za-z0-9_.>])(std::)?" calls "[[:space:]]*\\("
  later = "[^A-Za-z0-9_.>](std::)?" calls "[[:space:]]*\\("
  # "path: function: reason" lines, the reason not empty.
  while ((getline l < allowfile) > 0) {
    p = index(l, ": ")
    if (p == 0) continue
    rest = substr(l, p + 2)
    q = index(rest, ": ")
    if (q == 0 || length(rest) <= q + 1) continue
    allowed[substr(l, 1, p - 1) SUBSEP substr(rest, 1, q - 1)] = 1
  }
  close(allowfile)
  fail = 0
  while ((getline f < listfile) > 0) {
    n = 0
    while ((getline line < f) > 0) {
      n++
      # String literals and line comments are not calls.
      gsub(/"([^"\\]|\\.)*"/, "\"\"", line)
      sub(/\/\/.*$/, "", line)
      re = first
      while (match(line, re)) {
        m = substr(line, RSTART, RLENGTH)
        line = substr(line, RSTART + RLENGTH)
        re = later
        # The called name is the longest known name that ends the match
        # before its "(" (vsprintf, not the sprintf at its end).
        sub(/[[:space:]]*\($/, "", m)
        fn = ""
        for (i = 1; i <= ncall; i++) {
          k = length(name[i])
          if (length(m) >= k && substr(m, length(m) - k + 1) == name[i] &&
              (fn == "" || k > length(fn)))
            fn = name[i]
        }
        if (fn == "" || ((f SUBSEP fn) in allowed)) continue
        print f ":" n ": " fn "() called (use a bounded or argument-vector form, or list it with a reason in scripts/forbidden-calls.allow)"
        fail = 1
      }
    }
    close(f)
  }
  exit fail
}' || status=$?
exit $status
