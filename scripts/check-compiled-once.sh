#!/usr/bin/env bash
# Checks that a build tree compiles each source file once: a file compiled
# again for another target (a test program, a benchmark, a fuzz target)
# belongs in an object library the targets share.  Lists the files compiled
# more than once, from the tree's compile_commands.json, and fails (exit 1)
# if there is any.  A batch of a unity build (CMake's Unity/unity_N_*.cxx)
# counts as the files it includes.
#   scripts/check-compiled-once.sh BUILD_DIR
set -euo pipefail
dir=${1:?usage: $0 BUILD_DIR}
db=$dir/compile_commands.json
if [ ! -f "$db" ]; then
  echo "$0: $db not found (the tree is configured with CMAKE_EXPORT_COMPILE_COMMANDS)" >&2
  exit 2
fi
listed=$(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$db")
files=$(printf '%s\n' "$listed" | while IFS= read -r f; do
  case "$f" in
    */Unity/unity_*) sed -n 's/^#include "\(.*\)"$/\1/p' "$f" ;;
    *) printf '%s\n' "$f" ;;
  esac
done)
if [ -z "$files" ]; then
  echo "$0: no compiled file listed in $db" >&2
  exit 2
fi
twice=$(printf '%s\n' "$files" | LC_ALL=C sort | uniq -d)
if [ -n "$twice" ]; then
  printf '%s\n' "$twice"
  echo "$(printf '%s\n' "$twice" | wc -l) source file(s) compiled more than once in $dir" >&2
  exit 1
fi
echo "each of the $(printf '%s\n' "$files" | wc -l) compiled files is compiled once"
