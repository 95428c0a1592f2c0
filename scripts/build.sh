#!/usr/bin/env bash
# Configures and builds one build tree.
#   scripts/build.sh [release|sanitize|clang] [extra cmake arguments...]
# release:  build/, optimised, no sanitizers.
# sanitize: build-sanitize/, AddressSanitizer and UndefinedBehaviorSanitizer.
# clang:    build-clang/, built by clang with AddressSanitizer, the whole of
#           clang's UndefinedBehaviorSanitizer (calls through function
#           pointers of another type included) and float-cast-overflow, and
#           instrumented for libFuzzer: the fuzz targets are built from it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
shift || true
case "$kind" in
  release)  dir="$top/build"; args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIMMORA_SANITIZE=OFF) ;;
  sanitize) dir="$top/build-sanitize"; args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIMMORA_SANITIZE=ON) ;;
  clang)    dir="$top/build-clang"
            args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
                  -DGLIMMORA_SANITIZE=ON -DGLIMMORA_SANITIZERS=address,undefined,float-cast-overflow
                  -DGLIMMORA_FUZZ=ON) ;;
  *) echo "usage: $0 [release|sanitize|clang]" >&2; exit 2 ;;
esac
cmake -S "$top" -B "$dir" -G Ninja "${args[@]}" "$@" >/dev/null
cmake --build "$dir" -j "${BUILD_JOBS:-$(nproc)}"
echo "$dir"
