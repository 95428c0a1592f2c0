#!/usr/bin/env bash
# The format check, run over a small tracked tree of its own, lists exactly
# the tracked files clang-format would change, each in the style of the
# .clang-format nearest to it, whichever batch a file falls in: a file
# written in the other folder's style, a badly laid-out file, one whose
# name has a space; not a file already as clang-format writes it, a file of
# a folder that opts out, nor an untracked one.  It fails on them, --fix
# reformats them (and no other file), and the check passes afterwards.
#   check_format_planted.sh CHECK_SCRIPT SOURCE_DIR
set -euo pipefail
check=${1:?check script}
src=${2:?source directory}
command -v clang-format >/dev/null 2>&1 || { echo "clang-format is not installed"; exit 1; }
tree=$(mktemp -d "${TMPDIR:-/tmp}/checkformat.XXXXXX")
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/scripts" "$tree/browser" "$tree/gl/api" "$tree/gl/raster"
cp "$check" "$tree/scripts/check-format.sh"
cp "$src/.clang-format" "$tree/.clang-format"
cp "$src/gl/.clang-format" "$tree/gl/.clang-format"
printf 'DisableFormat: true\n' >"$tree/gl/api/.clang-format"

# As clang-format writes them, in each folder's style: many, so that the
# files fall in several batches.
for i in $(seq 1 8); do
  printf 'int f%d(int a) {\n  if (a > 1) {\n    return a;\n  }\n  return 0;\n}\n' "$i" >"$tree/browser/good$i.cpp"
  printf 'int g%d(int a)\n{\n    if (a > 1) return a;\n    return 0;\n}\n' "$i" >"$tree/gl/raster/good$i.cpp"
done
# The toolkit's style under gl/: changed.
printf 'int h(int a) {\n  if (a > 1) {\n    return a;\n  }\n  return 0;\n}\n' >"$tree/gl/raster/wrongstyle.cpp"
# Badly laid out: changed.
printf 'int  bad( int a ){return a+1;}\n' >"$tree/browser/bad.h"
printf 'struct  S{int a;};\n' >"$tree/browser/with space.cpp"
# A generated folder opts out: kept as written.
printf 'int  gen( int a ){return a+1;}\n' >"$tree/gl/api/generated.cpp"
cp "$tree/gl/api/generated.cpp" "$tree/generated.keep"
# Not tracked: not looked at.
(cd "$tree" && git init -q . && git add -A)
printf 'int  loose( int a ){return a+1;}\n' >"$tree/browser/untracked.cpp"

expected='browser/bad.h
browser/with space.cpp
gl/raster/wrongstyle.cpp'
status=0
out=$(FORMAT_JOBS=3 "$tree/scripts/check-format.sh" 2>/dev/null) || status=$?
if [ "$status" -ne 1 ]; then
  echo "the check exited $status on planted files (expected 1):"
  echo "$out"
  exit 1
fi
[ "$out" = "$expected" ] || { printf 'expected:\n%s\ngot:\n%s\n' "$expected" "$out"; exit 1; }

# --fix reformats the listed files only; the check then passes.
"$tree/scripts/check-format.sh" --fix >/dev/null
out=$(FORMAT_JOBS=1 "$tree/scripts/check-format.sh") || { echo "the check failed after --fix:"; echo "$out"; exit 1; }
cmp -s "$tree/gl/api/generated.cpp" "$tree/generated.keep" || { echo "--fix changed an opted-out file"; exit 1; }
grep -q 'int  loose' "$tree/browser/untracked.cpp" || { echo "--fix changed an untracked file"; exit 1; }
grep -q '^    return a + 1;' "$tree/browser/bad.h" && { echo "bad.h took the GL style"; exit 1; }
grep -q '^int h(int a)$' "$tree/gl/raster/wrongstyle.cpp" || { echo "wrongstyle.cpp did not take the GL style"; exit 1; }
echo "the check listed the planted files, --fix reformatted them"
