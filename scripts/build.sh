#!/usr/bin/env bash
# Configures and builds one build tree.
#   scripts/build.sh [release|sanitize] [extra cmake arguments...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
shift || true
case "$kind" in
  release)  dir="$top/build"; args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIMMORA_SANITIZE=OFF) ;;
  sanitize) dir="$top/build-sanitize"; args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIMMORA_SANITIZE=ON) ;;
  *) echo "usage: $0 [release|sanitize]" >&2; exit 2 ;;
esac
cmake -S "$top" -B "$dir" -G Ninja "${args[@]}" "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
echo "$dir"
