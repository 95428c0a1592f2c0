#!/usr/bin/env bash
# The forbidden-call check fails on each planted call that runs a shell,
# makes a guessable temporary name or writes without a bound, names the call
# as written, lets an allowed call pass, and complains of nothing else in a
# file that names the calls only in comments, strings and longer names.
#   forbidden_calls_planted.sh CHECK_SCRIPT
set -euo pipefail
check=${1:?check script}
tree=$(mktemp -d "${TMPDIR:-/tmp}/forbidden.XXXXXX")
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/browser" "$tree/scripts" "$tree/tests"
cat >"$tree/browser/open.cpp" <<'CPP'
#include <cstdio>
#include <cstdlib>
#include <string>
// system("xdg-open") is how this must never be done.
void open(const std::string &url) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s", "system(url)");
  obj.system(1); ptr->popen(2); fgets(buf, 3, f); mkstemp(buf);
  std::system(url.c_str());
  FILE *p = popen(url.c_str(), "r");
  char *t = tmpnam(nullptr);
  sprintf(buf, "%s", t);
  va_list ap; vsprintf(buf, "%d", ap); strcpy(buf, "x");
}
CPP
# Calls under tests/ are not checked.
printf 'void f() { system("x"); }\n' >"$tree/tests/helper.cpp"
printf 'browser/open.cpp: strcpy: the literal fits the buffer\n' >"$tree/scripts/forbidden-calls.allow"
if out=$("$check" "$tree"); then
  echo "the check passed planted calls:"
  echo "$out"
  exit 1
fi
echo "$out"
expected='browser/open.cpp:9: system() called
browser/open.cpp:10: popen() called
browser/open.cpp:11: tmpnam() called
browser/open.cpp:12: sprintf() called
browser/open.cpp:13: vsprintf() called'
got=$(sed -E 's/^([^ ]+ [a-z]+\(\) called).*/\1/' <<<"$out" | sort -t: -k2,2n)
[ "$got" = "$expected" ] || { printf 'expected:\n%s\ngot:\n%s\n' "$expected" "$got"; exit 1; }
