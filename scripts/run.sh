#!/usr/bin/env bash
# Sets everything up, builds the browser (only the glimmora program and what
# it needs) and runs it:
#   scripts/run.sh [file-or-URL]
# Without an argument the program opens its home world (the preferences'
# home document); with one, that world.
# Each phase is named as it starts, and the build shows its progress; the
# build's own output is kept back while it goes well and printed in full
# (the compiler's errors with it) when it fails, and the script fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/progress.sh"
phase "set-up (scripts/setup.sh: packages, locale, fonts)"
"$top/scripts/setup.sh"
build_tree release --target glimmora
phase "start build/bin/glimmora${1:+ on $1}"
exec "$top/build/bin/glimmora" "$@"
