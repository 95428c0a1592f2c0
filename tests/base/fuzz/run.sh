#!/usr/bin/env bash
# Builds the scene-reader fuzz target with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer from the toolkit sources, and runs it for a
# bounded time.
#   tests/base/fuzz/run.sh SOURCE_DIR WORK_DIR [SECONDS]
# Exits non-zero when the build fails or the fuzzer finds a crash, a leak
# or a sanitizer report.
set -euo pipefail
src=$(cd "${1:?source directory}" && pwd)
work=${2:?work directory}
secs=${3:-20}
cxx=${FUZZ_CXX:-clang++}
here="$src/tests/base/fuzz"

mkdir -p "$work/obj" "$work/corpus"
work=$(cd "$work" && pwd)

# The reader and writer live in the toolkit core; the archive only pulls in
# what the target reaches. Directories whose classes the core comes to
# depend on are added here.
dirs=(base fields actions)
flags=(-std=c++20 -g -O1 -ffp-contract=off -fno-omit-frame-pointer
       -fsanitize=address,undefined -fno-sanitize-recover=undefined)
includes=()
for d in "${dirs[@]}"; do includes+=(-I "$src/$d"); done
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(ccache); fi

objects=()
jobs=()
# A changed header rebuilds everything; otherwise only changed sources.
stamp="$work/obj/.stamp"
all=0
if [ ! -e "$stamp" ] || [ -n "$(find "${dirs[@]/#/$src/}" "$here" -newer "$stamp" -name '*.h' 2>/dev/null | head -1)" ]; then
  all=1
fi
for d in "${dirs[@]}"; do
  for f in "$src/$d"/*.cpp; do
    [ -e "$f" ] || continue
    o="$work/obj/${d}_$(basename "${f%.cpp}").o"
    objects+=("$o")
    if [ "$all" = 1 ] || [ ! -e "$o" ] || [ "$f" -nt "$o" ]; then
      jobs+=("$f|$o")
    fi
  done
done
if [ ${#jobs[@]} -gt 0 ]; then
  printf '%s\n' "${jobs[@]}" | xargs -P "${FUZZ_JOBS:-4}" -I{} bash -c '
    f=${1%%|*}; o=${1##*|}; shift
    "$@" -c "$f" -o "$o"' _ {} "${launcher[@]}" "$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link "${includes[@]}"
fi
touch "$stamp"
rm -f "$work/libcore.a"
ar rcs "$work/libcore.a" "${objects[@]}"
"$cxx" "${flags[@]}" -fsanitize=fuzzer "${includes[@]}" "$here/input_fuzz.cpp" \
  "$work/libcore.a" -ldl -o "$work/input_fuzz"

export ASAN_OPTIONS=${FUZZ_ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$work"
./input_fuzz -max_total_time="$secs" -max_len=4096 -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 corpus "$here/seeds"
