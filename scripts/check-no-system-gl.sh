#!/usr/bin/env bash
# Fails when any program or shared library in a build tree depends on another
# GL implementation's libraries.
set -u
dir=${1:?build directory}
bad=0
while IFS= read -r -d '' f; do
  if head -c 4 "$f" 2>/dev/null | grep -q 'ELF'; then
    deps=$(readelf -d "$f" 2>/dev/null | grep NEEDED || true)
    if echo "$deps" | grep -Eq '\[lib(GL|GLU|GLX|OpenGL|EGL|glut)\.so'; then
      echo "$f depends on a system GL library:"; echo "$deps" | grep -E 'lib(GL|GLU|GLX|OpenGL|EGL|glut)\.so'
      bad=1
    fi
  fi
done < <(find "$dir" -type f \( -perm -u+x -o -name '*.so*' \) -not -path '*/CMakeFiles/*' -print0)
if [ $bad = 0 ]; then echo "no system GL dependencies"; fi
exit $bad
