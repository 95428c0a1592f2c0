#!/usr/bin/env bash
# Sets everything up, builds and runs the browser on a world:
#   scripts/run.sh [file-or-URL]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" release >/dev/null
if [ ! -x "$top/build/bin/glimmora" ]; then
  echo "Built the libraries; the glimmora browser program is not part of the build yet."
  exit 0
fi
exec "$top/build/bin/glimmora" "$@"
