#!/usr/bin/env bash
# The forbidden-call check fails on a planted call that runs a URL through
# the shell, and on nothing else of a file that names the calls only in
# comments, strings and longer names.
#   forbidden_calls_planted.sh CHECK_SCRIPT
set -euo pipefail
check=${1:?check script}
tree=$(mktemp -d "${TMPDIR:-/tmp}/forbidden.XXXXXX")
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/browser" "$tree/scripts"
cat >"$tree/browser/open.cpp" <<'CPP'
#include <cstdio>
#include <cstdlib>
#include <string>
// system("xdg-open") is how this must never be done.
void open(const std::string &url) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s", "system(url)");
  obj.system(1);
  std::system(url.c_str());
}
CPP
: >"$tree/scripts/forbidden-calls.allow"
if out=$("$check" "$tree"); then
  echo "the check passed a planted system(url):"
  echo "$out"
  exit 1
fi
echo "$out"
[ "$(grep -c . <<<"$out")" = 1 ] || { echo "expected exactly one complaint"; exit 1; }
grep -q '^browser/open.cpp:9: system() called' <<<"$out" || { echo "wrong complaint"; exit 1; }
