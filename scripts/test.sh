#!/usr/bin/env bash
# Sets everything up, then builds and tests both configurations:
#   scripts/test.sh [sanitize|release] [ctest arguments...]
# sanitize: build-sanitize/ (clang with AddressSanitizer and the whole of
#           UndefinedBehaviorSanitizer; the fuzz targets run for a few
#           seconds each as unit tests) without the benchmarks, every test
#           (unit, x11, e2e);
# release:  build/ (gcc, RelWithDebInfo: what scripts/run.sh runs, without
#           the benchmarks), the unit and X tests;
# without either, the sanitizer half and then the release half, so that a
# fault one build hides fails in the other.  Both build with warnings in the
# project's own sources as errors.  Extra arguments go to each `ctest`.
# A half that fails does not stop the other; the command fails if either
# did.  First, the sources' formatting is checked: a file clang-format
# would change fails the command too (the builds and tests still run).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
halves=(sanitize release)
case "${1:-}" in
  sanitize|release) halves=("$1"); shift ;;
esac
. "$top/scripts/progress.sh"
# Each phase's time is printed at its end and again, with the others', at
# the end of the run: `timed NAME` ends the phase begun at the last call
# (or at the start).
times=()
phase_began=$SECONDS
timed() {
  local s=$((SECONDS - phase_began))
  local took
  took=$(printf '%d:%02d' $((s / 60)) $((s % 60)))
  phase "$1 took $took"
  times+=("$(printf '%6s  %s' "$took" "$1")")
  phase_began=$SECONDS
}
summary() {
  phase "$1; each phase's time (minutes:seconds):"
  printf '  %s\n' "${times[@]}" >&2
}

phase "set-up (scripts/setup.sh: packages, locale, fonts)"
"$top/scripts/setup.sh"
timed "set-up"

# Builds one tree, its progress shown; the build's output is kept back
# while it goes well and printed in full (the compiler's errors with it)
# when it fails.
build() {
  local kind=$1; shift
  build_tree "$kind" -DGLIMMORA_WERROR=ON "$@"
}

failed=()

# Every tracked C and C++ file is as clang-format (the version setup.sh
# installs) writes it in the style of its folder; a file it would change
# fails the run (scripts/check-format.sh --fix reformats it).
phase "formatting (scripts/check-format.sh)"
"$top/scripts/check-format.sh" || failed+=(format)
timed "formatting"

for half in "${halves[@]}"; do
  case "$half" in
    sanitize)
      # The benchmarks are not run as tests: scripts/build.sh builds them
      # (in both trees), the test command leaves them out.
      if build sanitize -DGLIMMORA_BUILD_BENCHMARKS=OFF; then
        timed "build-sanitize/ build"
        phase "tests in build-sanitize/ (unit, x11, e2e)"
        (export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
         export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
         cd "$top/build-sanitize"
         ctest --output-on-failure -j "$(nproc)" -L 'unit|x11|e2e' "$@") || failed+=(sanitize)
        timed "build-sanitize/ tests"
      else
        failed+=(sanitize)
        timed "build-sanitize/ build (failed)"
      fi ;;
    release)
      # The end-to-end tests run in the sanitizer half only: their programs
      # are not built here.
      if build release -DGLIMMORA_BUILD_BENCHMARKS=OFF -DGLIMMORA_BUILD_E2E=OFF; then
        timed "build/ build"
        phase "tests in build/ (unit, x11)"
        (cd "$top/build"
         ctest --output-on-failure -j "$(nproc)" -L 'unit|x11' "$@") || failed+=(release)
        timed "build/ tests"
      else
        failed+=(release)
        timed "build/ build (failed)"
      fi ;;
  esac
done
if [ ${#failed[@]} -gt 0 ]; then
  summary "failed: ${failed[*]}"
  exit 1
fi
summary "passed: ${halves[*]}"
