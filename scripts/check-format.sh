#!/usr/bin/env bash
# Lists the tracked C and C++ files that clang-format would change, each in
# the style of the .clang-format nearest to it, and fails (exit 1) if there
# is any.
#   scripts/check-format.sh [--fix]
# --fix: reformats those files in place instead (and exits 0 once done).
# The style files are read by clang-format 14 (the version scripts/setup.sh
# installs); another version formats differently, so it is refused.
# FORMAT_JOBS sets how many files are formatted at once (default: the
# number of processors).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
fix=0
case "${1:-}" in
  "") ;;
  --fix) fix=1 ;;
  *) echo "usage: $0 [--fix]" >&2; exit 2 ;;
esac

if ! command -v clang-format >/dev/null 2>&1; then
  echo "$0: clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 2
fi
version=$(clang-format --version)
if ! [[ $version =~ version\ ([0-9]+)\. ]] || [ "${BASH_REMATCH[1]}" != 14 ]; then
  echo "$0: clang-format 14 is needed, found: $version" >&2
  exit 2
fi

cd "$top"
# Prints its arguments that clang-format would change; a file it cannot
# format is reported on stderr and fails the run (exit 255 stops xargs).
# shellcheck disable=SC2016  # expanded by the bash that xargs starts
check='
for f; do
  if ! formatted=$(clang-format -- "$f" && echo .); then
    echo "clang-format failed on $f" >&2
    exit 255
  fi
  current=$(cat -- "$f" && echo .)
  [ "$formatted" = "$current" ] || printf "%s\n" "$f"
done'
changed=$(git ls-files -z -- '*.c' '*.h' '*.cc' '*.cpp' '*.hpp' '*.inc' |
          xargs -0 -r -n 16 -P "${FORMAT_JOBS:-$(nproc)}" bash -c "$check" check-format | LC_ALL=C sort)

if [ -z "$changed" ]; then
  echo "clang-format would change no tracked file"
  exit 0
fi
count=$(printf '%s\n' "$changed" | wc -l)
if [ "$fix" = 1 ]; then
  printf '%s\n' "$changed" | tr '\n' '\0' | xargs -0 clang-format -i --
  echo "reformatted $count file(s)"
  exit 0
fi
printf '%s\n' "$changed"
echo "clang-format would change $count tracked file(s); scripts/check-format.sh --fix reformats them" >&2
exit 1
