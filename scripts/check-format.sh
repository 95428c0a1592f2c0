#!/usr/bin/env bash
# Lists the tracked C and C++ files that clang-format would change, each in
# the style of the .clang-format nearest to it, and fails (exit 1) if there
# is any.
#   scripts/check-format.sh [--fix]
# --fix: reformats those files in place instead (and exits 0 once done).
# The style files are read by clang-format 14 (the version scripts/setup.sh
# installs); another version formats differently, so it is refused.
# FORMAT_JOBS sets how many clang-format processes run at once (default:
# the number of processors).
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
# The files go to clang-format in a few batches (a few per processor, so
# that the processes finish together), each file still formatted in the
# style of the .clang-format nearest to it.  A batch that clang-format
# passes has no file to change; the files of a batch it does not pass are
# looked at one by one, and those it would change are printed.  A file it
# cannot format is reported on stderr and fails the run (exit 255 stops
# xargs).
# shellcheck disable=SC2016  # expanded by the bash that xargs starts
check='
clang-format --dry-run --Werror -- "$@" >/dev/null 2>&1 && exit 0
for f; do
  if ! out=$(clang-format --dry-run --Werror -- "$f" 2>&1); then
    case $out in
      *"[-Wclang-format-violations]"*) printf "%s\n" "$f" ;;
      *) printf "%s\n" "$out" >&2; echo "clang-format failed on $f" >&2; exit 255 ;;
    esac
  fi
done'
mapfile -d '' files < <(git ls-files -z -- '*.c' '*.h' '*.cc' '*.cpp' '*.hpp' '*.inc')
jobs=${FORMAT_JOBS:-$(nproc)}
per_batch=$(( (${#files[@]} + 4 * jobs - 1) / (4 * jobs) ))
[ "$per_batch" -gt 0 ] || per_batch=1
changed=
[ ${#files[@]} -eq 0 ] || changed=$(printf '%s\0' "${files[@]}" |
          xargs -0 -r -n "$per_batch" -P "$jobs" bash -c "$check" check-format | LC_ALL=C sort)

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
