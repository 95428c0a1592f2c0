#!/usr/bin/env bash
# Sets everything up, builds the release configuration (gcc, RelWithDebInfo,
# build/: what scripts/run.sh runs) and runs its unit and X tests, so that a
# fault one build hides fails in the other.  Warnings in the project's own
# sources are errors.  The benchmarks are left out of this build (the plain
# `scripts/build.sh release` builds them; the sanitizer build of
# scripts/test.sh compiles them too).  Extra arguments go to `ctest`.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
# The build's output is kept back while it goes well and printed in full
# (the compiler's errors with it) when it fails.
log=$(mktemp "${TMPDIR:-/tmp}/glimmora-build.XXXXXX")
if ! "$top/scripts/build.sh" release -DGLIMMORA_WERROR=ON -DGLIMMORA_BUILD_BENCHMARKS=OFF >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  echo "test-release.sh: the release build failed (output above)" >&2
  exit 1
fi
rm -f "$log"
cd "$top/build"
ctest --output-on-failure -j "$(nproc)" -L 'unit|x11' "$@"
