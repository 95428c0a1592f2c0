#!/usr/bin/env bash
# Writes the worlds the frame and first-picture counts are measured on
# (README, Benchmarks) into a folder:
#   sticks-1tii.wrl     RasMol's default export (a wireframe written as thin
#                       sticks, a sphere at each end of a half-bond) of
#                       pymol-data's 1tii (5 684 atoms);
#   molecule-100k.wrl   RasMol's space-filling export of 1tii, 18 copies
#                       side by side (102 312 atoms, each copy's atoms in
#                       RasMol's runs of moves and spheres under one material);
#   spheres-900.wrl     900 spheres, each in a separator of its own with its
#                       material, all in view;
#   protein.wrl         the generated ball-and-stick protein (100 000 atoms,
#                       40 000 bonds) whose first picture is counted, where
#                       a built glimmora_protein_world is given.
# The RasMol worlds are skipped, with a word, where rasmol or the PDB file
# is not installed (Debian: rasmol, pymol-data).
#   scripts/bench-worlds.sh OUT_DIR [build/bench/glimmora_protein_world]
set -euo pipefail
out=${1:?usage: $0 OUT_DIR [glimmora_protein_world]}
generator=${2:-}
mkdir -p "$out"
pdb=/usr/share/pymol/data/demo/1tii.pdb
rasmol=""
for r in /usr/lib/rasmol/rasmol.32 "$(command -v rasmol || true)"; do
  if [ -n "$r" ] && [ -x "$r" ]; then rasmol=$r; break; fi
done

export_vrml() {  # export_vrml DISPLAY_COMMANDS OUT
  printf 'load pdb %s\n%s\ncolour cpk\nwrite vrml %s\nquit\n' "$pdb" "$1" "$2" | "$rasmol" -nodisplay > /dev/null 2>&1
  [ -s "$2" ] || { echo "$0: rasmol wrote no $2" >&2; return 1; }
}

if [ -z "$rasmol" ] || [ ! -r "$pdb" ]; then
  echo "$0: rasmol or $pdb not installed: the RasMol worlds are skipped" >&2
else
  export_vrml "" "$out/sticks-1tii.wrl"
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  export_vrml $'wireframe off\nspacefill' "$tmp/sf.wrl"
  {
    echo "#VRML V1.0 ascii"
    echo "Separator {"
    for i in $(seq 0 17); do
      printf 'Separator { Translation { translation %d %d %d }\n' $(((i % 3) * 70 - 70)) $(((i / 3 % 3) * 70 - 70)) $(((i / 9) * 70 - 35))
      grep -v '^#' "$tmp/sf.wrl" | grep -v '^DEF .* Info'
      echo "}"
    done
    echo "}"
  } > "$out/molecule-100k.wrl"
fi

{
  echo "#VRML V1.0 ascii"
  echo "Separator {"
  for i in $(seq 0 899); do
    printf 'Separator { Material { diffuseColor %s %s 0.5 } Translation { translation %d %d %d } Sphere { radius 0.45 } }\n' \
      "0.$((i % 9 + 1))" "0.$((i / 9 % 9 + 1))" $((i % 30 - 15)) $((i / 30 - 15)) $(((i * 7) % 5 - 2))
  done
  echo "}"
} > "$out/spheres-900.wrl"

if [ -n "$generator" ]; then "$generator" > "$out/protein.wrl"; fi
ls -l "$out"
