#!/usr/bin/env bash
# Sets everything up and runs the whole test suite (built by clang with
# AddressSanitizer and the whole of UndefinedBehaviorSanitizer; the fuzz
# targets run for a few seconds each as unit tests).  Warnings in the
# project's own sources are errors.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
# The build's output is kept back while it goes well and printed in full
# (the compiler's errors with it) when it fails.
log=$(mktemp "${TMPDIR:-/tmp}/glimmora-build.XXXXXX")
if ! "$top/scripts/build.sh" sanitize -DGLIMMORA_WERROR=ON >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  echo "test.sh: the sanitizer build failed (output above)" >&2
  exit 1
fi
rm -f "$log"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$top/build-sanitize"
ctest --output-on-failure -j "$(nproc)" -L 'unit|x11|e2e' "$@"
