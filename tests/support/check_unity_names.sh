#!/usr/bin/env bash
# Checks that no two files of one test program define a function of the
# same name at file scope.  The program's files are compiled in batches (a
# unity build), several files to one translation unit, so that a helper of
# one file (static, in an anonymous namespace or not) is seen by the others
# of its batch: one of another signature becomes an overload that a call
# may silently pick instead of the file's own (a call with int arguments
# taking the other file's rect(int, int, int, int) over its own
# rect(GLfloat, ...)), and one of the same signature stops the build once
# added files move the two into one batch.  Which files share a batch
# changes whenever a file is added, so every pair of the program's files is
# checked.  Lists each shared name with its files and fails (exit 1) if
# there is any.
#   tests/support/check_unity_names.sh FILE...
# The files are formatted by clang-format, which starts every definition at
# namespace scope in the first column (return type and name on one line);
# member functions defined outside their class (A::f), operators, gtest's
# PrintTo overloads (meant to be overloads) and declarations are left out.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 FILE..." >&2
  exit 2
fi
LC_ALL=C awk '
FNR == 1 { delete seen }
/^[A-Za-z_]/ {
  line = $0
  if (line ~ /^(namespace|using|typedef|class|struct|union|enum|template|return|static_assert|extern "C")([^A-Za-z0-9_]|$)/) next
  p = index(line, "(")
  if (p == 0) next
  pre = substr(line, 1, p - 1)
  sub(/[ \t]+$/, "", pre)
  if (pre ~ /=|operator/) next
  if (line ~ /\);[ \t]*(\/\/.*)?$/) next          # a declaration or a variable
  if (!match(pre, /[A-Za-z_][A-Za-z0-9_]*$/)) next
  name = substr(pre, RSTART)
  type = substr(pre, 1, RSTART - 1)
  if (type ~ /::[ \t]*$/) next                   # A::f, defined outside its class
  if (type !~ /[A-Za-z_>*&]/) next               # a macro: TEST(...), MATCHER_P(...)
  if (name == "PrintTo") next
  if (name in seen) next
  seen[name] = 1
  count[name]++
  where[name] = where[name] "\n  " FILENAME ":" FNR ": " line
}
END {
  bad = 0
  for (name in count) {
    if (count[name] > 1) {
      printf "%s is defined by %d files of the program:%s\n", name, count[name], where[name]
      bad++
    }
  }
  if (bad) {
    printf "%d name(s) defined at file scope by more than one file of a program compiled in batches\n", bad > "/dev/stderr"
    exit 1
  }
}' "$@"
