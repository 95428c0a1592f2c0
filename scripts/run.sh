#!/usr/bin/env bash
# Sets everything up, builds the browser (only the glimmora program and what
# it needs) and runs it on a world:
#   scripts/run.sh [file-or-URL]
# The build's output is kept back while it goes well; when the build fails
# it is printed in full (the compiler's errors with it) and the script fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
log=$(mktemp "${TMPDIR:-/tmp}/glimmora-build.XXXXXX")
trap 'rm -f "$log"' EXIT
if ! "$top/scripts/build.sh" release --target glimmora >"$log" 2>&1; then
  cat "$log" >&2
  echo "run.sh: building the glimmora program failed (output above)" >&2
  exit 1
fi
rm -f "$log"
trap - EXIT
exec "$top/build/bin/glimmora" "$@"
