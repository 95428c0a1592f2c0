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
cc=${FUZZ_CC:-clang}
here="$src/tests/base/fuzz"

mkdir -p "$work/obj" "$work/corpus"
work=$(cd "$work" && pwd)

# The toolkit's directories, and the libraries below it (only compiled when
# the toolkit's objects that the target reaches need them).
toolkit=(base fields actions nodes nurbs engines nodekits draggers)
below=(gl glu fonts image platform)
flags=(-g -O1 -ffp-contract=off -fno-omit-frame-pointer
       -fsanitize=address,undefined -fno-sanitize-recover=undefined)
includes=(-I "$src/gl/include")
for d in "${toolkit[@]}" "${below[@]}"; do includes+=(-I "$src/$d"); done
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(ccache); fi

# A changed header rebuilds everything; otherwise only changed sources.
stamp="$work/obj/.stamp"
all=0
if [ ! -e "$stamp" ] || [ -n "$(find "$src" -path "$src/build*" -prune -o -name '*.h' -newer "$stamp" -print 2>/dev/null | head -1)" ]; then
  all=1
fi

# archive NAME DIR...: compiles the directories' sources into NAME.a.
archive() {
  local name=$1
  shift
  local objects=() jobs=() d f o
  for d in "$@"; do
    # Sub-folders too, as the build does.
    while IFS= read -r f; do
      [ -e "$f" ] || continue
      rel=${f#"$src/$d/"}
      o="$work/obj/${d}_${rel//\//_}.o"
      objects+=("$o")
      if [ "$all" = 1 ] || [ ! -e "$o" ] || [ "$f" -nt "$o" ]; then jobs+=("$f|$o"); fi
    done < <(find "$src/$d" \( -name '*.cpp' -o -name '*.c' \) -type f 2>/dev/null | sort)
  done
  if [ ${#jobs[@]} -gt 0 ]; then
    printf '%s\n' "${jobs[@]}" | xargs -P "${FUZZ_JOBS:-4}" -I{} bash -c '
      f=${1%%|*}; o=${1##*|}; shift
      case "$f" in *.c) comp=$1 ;; *) comp="$2 -std=c++20" ;; esac
      shift 2
      ${comp} "$@" -c "$f" -o "$o"' _ {} "${launcher[*]:+${launcher[*]} }$cc" \
        "${launcher[*]:+${launcher[*]} }$cxx" "${flags[@]}" -fsanitize=fuzzer-no-link "${includes[@]}"
  fi
  rm -f "$work/$name.a"
  if [ ${#objects[@]} -gt 0 ]; then ar rcs "$work/$name.a" "${objects[@]}"; else ar rcs "$work/$name.a"; fi
}

link() {
  "$cxx" -std=c++20 "${flags[@]}" -fsanitize=fuzzer "${includes[@]}" "$here/input_fuzz.cpp" \
    "$@" -ldl -lm -o "$work/input_fuzz"
}

archive toolkit "${toolkit[@]}"
if ! link "$work/toolkit.a" 2>"$work/link.log"; then
  echo "linking the toolkit alone failed; adding the libraries below it"
  archive below "${below[@]}"
  link -Wl,--start-group "$work/toolkit.a" "$work/below.a" -Wl,--end-group -lX11 -lXext
fi
touch "$stamp"

export ASAN_OPTIONS=${FUZZ_ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$work"
./input_fuzz -max_total_time="$secs" -max_len=4096 -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 corpus "$here/seeds"
