#!/usr/bin/env bash
# Runs one fuzz target for a bounded time.
#   scripts/fuzz.sh TARGET SECONDS [BUILD_DIR]
# TARGET is the name of tests/fuzz/TARGET_fuzz.cpp (scene, input, ...).
# Without BUILD_DIR the sanitizer build is brought up to date first; with
# it (as the test suite runs it) the target is taken as built there.
# The corpus grows in BUILD_DIR/fuzz/corpus/TARGET, starting from the seeds
# in tests/fuzz/seeds/TARGET (and, for scenes, worlds and renders, the
# shared world corpus).
# Exits non-zero on a crash, a leak, a time-out or a sanitizer report; the
# input that caused it is left in BUILD_DIR/fuzz/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?usage: scripts/fuzz.sh TARGET SECONDS [BUILD_DIR]}
secs=${2:-60}
if [ $# -ge 3 ]; then
  build=$(cd "$3" && pwd)
else
  build=$("$top/scripts/build.sh" sanitize | tail -1)
fi
exe="$build/fuzz/${target}_fuzz"
if [ ! -x "$exe" ]; then
  echo "no fuzz target $exe (is the build instrumented for libFuzzer?)" >&2
  exit 2
fi

corpus="$build/fuzz/corpus/$target"
mkdir -p "$corpus"
dirs=("$corpus")
[ -d "$top/tests/fuzz/seeds/$target" ] && dirs+=("$top/tests/fuzz/seeds/$target")
if { [ "$target" = scene ] || [ "$target" = world ] || [ "$target" = render ]; } &&
   [ -d "$top/../shared/corpus/vrml1" ]; then
  dirs+=("$top/../shared/corpus/vrml1")
fi

# The RGB image library, libjpeg and the SOCKS configuration reader report
# every failure on standard error: the target's own output is closed
# (libFuzzer's and the sanitizers' stay).
quiet=()
case "$target" in rgbimage | jpeg | texture | socks) quiet=(-close_fd_mask=2) ;; esac
# FUZZ_SEED fixes the mutation sequence (the test suite's short runs use one,
# so that a run that passed passes again on the same code).
seed=()
[ -n "${FUZZ_SEED:-}" ] && seed=(-seed="$FUZZ_SEED")

export ASAN_OPTIONS=${FUZZ_ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$top/tests/fuzz/lsan.supp:print_suppressions=0
cd "$build/fuzz"
exec "$exe" -max_total_time="$secs" -max_len="${FUZZ_MAX_LEN:-8192}" -timeout=20 \
  -rss_limit_mb=2048 -print_final_stats=1 ${quiet[@]+"${quiet[@]}"} ${seed[@]+"${seed[@]}"} "${dirs[@]}"
