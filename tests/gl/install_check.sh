#!/usr/bin/env bash
# Installs a build tree into a fresh prefix and checks what a caller gets:
#   1. only public headers: GL/gl.h, GL/glx.h, GL/glu.h and headers named
#      after a public class or interface (So*, Sb*, Qx* but no widget's
#      private *P.h, no version-1 upgrader SoV1*.h, fl.h, RgbImage.h), and
#      none that carries an internal header's name (gl/, glu/, platform/,
#      tests/);
#   2. every installed header compiles (C++ all at once; the GL headers also
#      as C) with `pkg-config --cflags tessarin`;
#   3. a GL 1.0 program builds and runs with `pkg-config --cflags --libs krvgl`;
#   4. the gl, glX and glu functions declared with GLAPI in the installed
#      headers are exactly those libkrvgl.so exports, except GLU functions
#      still owed by an open issue (listed by name below);
#   5. the font library requires and links only what it uses: no GL, no X.
#   install_check.sh SOURCE_DIR BUILD_DIR CC CXX [EXTRA_FLAGS...]
set -euo pipefail
src=$1 build=$2 cc=$3 cxx=$4
shift 4
prefix=$(mktemp -d "${TMPDIR:-/tmp}/krvgl-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail=0
complain() { echo "FAIL: $*"; fail=1; }

pcdir=$(dirname "$(find "$prefix" -name krvgl.pc | head -n1)")
export PKG_CONFIG_PATH=$pcdir
incdir=$(pkg-config --variable=includedir krvgl)
libdir=$(pkg-config --variable=libdir krvgl)

# 1. Public headers only.
internal_names=$(cd "$src" && for d in gl glu platform tests; do
                   [ ! -d "$d" ] || find "$d" -name '*.h' -not -path 'gl/include/*' -printf '%f\n'
                 done | sort -u)
headers=$(cd "$incdir" && find . -type f | sed 's|^\./||' | sort)
for h in $headers; do
  case "$h" in
    GL/gl.h|GL/glx.h|GL/glu.h) ;;
    GL/*) complain "unexpected GL header installed: $h" ;;
    */*) complain "header in a sub-folder installed: $h" ;;
    *P.h) complain "private widget header installed: $h" ;;
    SoV1*.h) complain "internal upgrader header installed: $h" ;;
    So*.h|Sb*.h|Qx*.h|fl.h|RgbImage.h) ;;
    *) complain "not a public header: $h" ;;
  esac
  if grep -qxF "$(basename "$h")" <<<"$internal_names"; then
    complain "internal header installed: $h"
  fi
done
for h in GL/gl.h GL/glx.h GL/glu.h; do
  [ -f "$incdir/$h" ] || complain "public header missing: $h"
done
find "$prefix" -name 'libplatform*' | grep -q . && complain "stand-in library installed"
echo "$(wc -w <<<"$headers") headers installed"

# 2. Every installed header compiles.
{
  for h in $headers; do echo "#include <$h>"; done
  echo "int main() { return 0; }"
} >"$prefix/all_headers.cpp"
"$cxx" -std=c++20 -fsyntax-only $(pkg-config --cflags tessarin) "$prefix/all_headers.cpp" \
  || complain "installed headers do not compile together (C++)"
printf '#include <GL/gl.h>\n#include <GL/glx.h>\n#include <GL/glu.h>\nint main(void) { return 0; }\n' \
  >"$prefix/gl_headers.c"
"$cc" -std=c11 -Wall -Werror -fsyntax-only $(pkg-config --cflags krvgl) "$prefix/gl_headers.c" \
  || complain "GL headers do not compile as C"

# 3. A GL 1.0 program against the installed library.
if "$cc" -std=c11 -Wall -Werror "$@" -o "$prefix/gl10_program" "$src/tests/gl/gl10_program.c" \
     $(pkg-config --cflags --libs krvgl); then
  out=$(LD_LIBRARY_PATH=$libdir "$prefix/gl10_program") || complain "gl10_program failed"
  grep -q "called 306 GL functions" <<<"$out" || complain "gl10_program: $out"
else
  complain "gl10_program does not build with pkg-config krvgl"
fi

# 4. Declared and exported functions match.
# GLU functions that open issues still owe: the NURBS interface (NURBS
# renderers).  Drop a name here once
# the library defines it.
owed="gluNewNurbsRenderer gluDeleteNurbsRenderer gluBeginSurface gluBeginCurve gluEndCurve gluEndSurface
gluBeginTrim gluEndTrim gluPwlCurve gluNurbsCurve gluNurbsSurface gluLoadSamplingMatrices
gluNurbsProperty gluGetNurbsProperty gluNurbsCallback"
declared=$(cat "$incdir/GL/gl.h" "$incdir/GL/glx.h" "$incdir/GL/glu.h" | tr '\n' ' ' |
           grep -oE 'GLAPI[^;(]*\(' | grep -oE '[A-Za-z_][A-Za-z0-9_]*[[:space:]]*\($' |
           tr -d ' (' | grep -E '^(gl|glX|glu)[A-Z]' | sort -u)
exported=$(nm -D --defined-only "$libdir/libkrvgl.so" | awk '$2 == "T" { print $3 }' |
           grep -E '^(gl|glX|glu)[A-Z]' | sort -u)
owed_sorted=$(tr ' ' '\n' <<<"$owed" | grep . | sort -u)
still_owed=0
for f in $(comm -23 <(echo "$declared") <(echo "$exported")); do
  if grep -qxF "$f" <<<"$owed_sorted"; then
    still_owed=$((still_owed + 1))
  else
    complain "declared but not exported: $f"
  fi
done
for f in $(comm -13 <(echo "$declared") <(echo "$exported")); do
  complain "exported but not declared: $f"
done
for f in $(comm -12 <(echo "$owed_sorted") <(echo "$exported")); do
  echo "note: $f is defined now; drop it from the owed list"
done
echo "$(wc -l <<<"$declared") functions declared, $(wc -l <<<"$exported") exported," \
     "$still_owed GLU functions still owed"
nm -D --defined-only "$libdir/libkrvgl.so" | grep -q ' __gl' && complain "internal __gl symbol exported"
# A GLU function the library does not have is refused by the compiler (C11
# forbids implicit declarations: an error under -pedantic-errors), not the
# linker.
printf '#include <GL/glu.h>\nint main(void) { gluPerspective(45.0, 1.0, 1.0, 10.0); return 0; }\n' \
  >"$prefix/glu_missing.c"
if "$cc" -std=c11 -pedantic-errors -c $(pkg-config --cflags krvgl) -o "$prefix/glu_missing.o" "$prefix/glu_missing.c" \
     >"$prefix/glu_missing.log" 2>&1; then
  complain "a call of gluPerspective compiles"
elif ! grep -q "implicit declaration of function .gluPerspective" "$prefix/glu_missing.log"; then
  complain "gluPerspective refused for another reason: $(cat "$prefix/glu_missing.log")"
fi

# 5. The font library needs neither GL nor X: its package names neither,
# and its archive calls into neither.
flreq=$(pkg-config --print-requires fl)
[ -z "$flreq" ] || complain "fl requires: $flreq"
grep -qE -- '-l(X11|Xext|krvgl)' <<<"$(pkg-config --libs fl)" && complain "fl links: $(pkg-config --libs fl)"
flext=$(nm -u "$libdir/libfl.a" | awk '$NF ~ /^(gl|glX|glu|__gl|X)[A-Z_a-z]/ { print $NF }' | sort -u)
[ -z "$flext" ] || complain "libfl.a calls GL or X:" $flext

[ $fail -eq 0 ] && echo "installed headers and library are exact"
exit $fail
