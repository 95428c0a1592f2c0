#!/usr/bin/env bash
# Installs a build tree into a fresh prefix, builds a small program against
# it with pkg-config and runs it.
#   install_check.sh BUILD_DIR SOURCE_FILE CXX [EXTRA_CXXFLAGS...]
set -euo pipefail
build=$1 src=$2 cxx=$3
shift 3
prefix=$(mktemp -d "${TMPDIR:-/tmp}/glimmora-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
pcdir=$(dirname "$(find "$prefix" -name tessarin.pc | head -n1)")
[ -f "$pcdir/tessarin.pc" ] || { echo "no tessarin.pc installed"; exit 1; }
for lib in krvgl fl tessarin tessarinxt; do
  [ -f "$pcdir/$lib.pc" ] || { echo "no $lib.pc installed"; exit 1; }
done
export PKG_CONFIG_PATH=$pcdir
flags=$(pkg-config --cflags --libs tessarin)
case "$flags" in *"$prefix"*) ;; *) echo "pkg-config flags do not point into the prefix: $flags"; exit 1 ;; esac
"$cxx" -std=c++20 "$@" -o "$prefix/install_check" "$src" $flags
libdir=$(pkg-config --variable=libdir tessarin)
LD_LIBRARY_PATH=$libdir "$prefix/install_check"
