#!/usr/bin/env bash
# Configures and builds one build tree.
#   scripts/build.sh [release|sanitize|tsan] [--target NAME]... [extra cmake arguments...]
# --target builds only NAME and what it needs (given more than once, each
# of them); without it the whole tree is built.
# release:  build/, optimised, no sanitizers; linked with lld (where
#           installed), as the sanitizer build is.
# sanitize: build-sanitize/, built by clang with AddressSanitizer, the whole
#           of clang's UndefinedBehaviorSanitizer (calls through function
#           pointers of another type included) and float-cast-overflow, and
#           instrumented for libFuzzer: the test suite runs in it and the
#           fuzz targets are linked from its libraries. It links with lld
#           (where installed), which links the test programs faster.
# tsan:     build-tsan/, built by clang with ThreadSanitizer (no fuzzing
#           instrumentation, no benchmarks): the GX and ZX tests run in it
#           (README, Tests); CI does not build it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
shift || true
targets=()
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --target) [ $# -ge 2 ] || { echo "$0: --target needs a name" >&2; exit 2; }
              targets+=(--target "$2"); shift 2 ;;
    --target=*) targets+=(--target "${1#--target=}"); shift ;;
    *) extra+=("$1"); shift ;;
  esac
done
case "$kind" in
  release)  dir="$top/build"; args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIMMORA_SANITIZE=OFF -DGLIMMORA_LLD=ON) ;;
  sanitize) dir="$top/build-sanitize"
            args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
                  -DGLIMMORA_SANITIZE=ON -DGLIMMORA_SANITIZERS=address,undefined,float-cast-overflow
                  -DGLIMMORA_FUZZ=ON -DGLIMMORA_LLD=ON) ;;
  tsan)     dir="$top/build-tsan"
            args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
                  -DGLIMMORA_SANITIZE=ON -DGLIMMORA_SANITIZERS=thread -DGLIMMORA_FUZZ=OFF
                  -DGLIMMORA_BUILD_BENCHMARKS=OFF -DGLIMMORA_LLD=ON) ;;
  *) echo "usage: $0 [release|sanitize|tsan] [--target NAME]... [cmake arguments...]" >&2; exit 2 ;;
esac
# A plain build builds the benchmarks and the end-to-end programs, whatever
# the test command's build (scripts/test.sh leaves the benchmarks out of
# both trees and the end-to-end programs out of build/) left in the tree's
# cache.
if [ "$kind" != tsan ]; then
  args+=(-DGLIMMORA_BUILD_BENCHMARKS=ON)
fi
args+=(-DGLIMMORA_BUILD_E2E=ON)
# A tree configured for another compiler is configured afresh.
if [ "$kind" != release ] && [ -f "$dir/CMakeCache.txt" ] &&
   ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$dir/CMakeCache.txt"; then
  rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
fi
cmake -S "$top" -B "$dir" -G Ninja "${args[@]}" ${extra[@]+"${extra[@]}"} >/dev/null
cmake --build "$dir" -j "${BUILD_JOBS:-$(nproc)}" ${targets[@]+"${targets[@]}"}
echo "$dir"
