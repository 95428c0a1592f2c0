// Worlds made of many small nodes, as scene files: what molecule viewers
// and CAD programs export. Each shape stands in a separator of its own with
// its own material and placement; nothing is shared. Positions and colours
// come from a fixed sequence, so every call gives the same text.
//   nodeHeavyWorldText(n): n separators of a material, a translation and a
//     sphere (about 110 bytes each).
//   proteinWorldText(atoms, bonds): a ball-and-stick molecule, atoms as
//     spheres and bonds as cylinders, each under a material and a
//     transform (translation, and a rotation for the bonds); 100 000 atoms
//     and 40 000 bonds make about 19 MB.
//   connectedNamesText(n): n translations, each named (DEF) and its field
//     connected to the field of the one before.
#ifndef GLIMMORA_TESTS_SUPPORT_NODEHEAVYWORLDTEXT_H
#define GLIMMORA_TESTS_SUPPORT_NODEHEAVYWORLDTEXT_H

#include <cstdint>
#include <cstdio>
#include <string>

namespace glimmora_test {

// A fixed sequence of values in [0, 1).
class WorldSequence {
 public:
  double next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return double(state >> 11) * (1.0 / 9007199254740992.0);
  }

 private:
  uint64_t state = 0x9e3779b97f4a7c15ull;
};

inline std::string nodeHeavyWorldText(int separators = 100000) {
  std::string s = "#VRML V1.0 ascii\nSeparator {\n";
  s.reserve(size_t(separators) * 112 + 64);
  WorldSequence r;
  char block[256];
  for (int i = 0; i < separators; i++) {
    snprintf(block, sizeof block,
             "  Separator {\n    Material { diffuseColor %.3f %.3f %.3f }\n"
             "    Translation { translation %.3f %.3f %.3f }\n    Sphere { radius %.2f }\n  }\n",
             r.next(), r.next(), r.next(), 60 * r.next() - 30, 60 * r.next() - 30, 60 * r.next() - 30,
             0.3 + 0.5 * r.next());
    s += block;
  }
  s += "}\n";
  return s;
}

inline std::string proteinWorldText(int atoms = 100000, int bonds = 40000) {
  std::string s =
      "#VRML V1.0 ascii\n"
      "Separator {\n"
      "  PerspectiveCamera { position 0 0 160 }\n"
      "  DirectionalLight { direction -0.3 -0.5 -1 }\n";
  s.reserve(size_t(atoms) * 130 + size_t(bonds) * 170 + 256);
  static const float colours[5][3] = {{0.565f, 0.565f, 0.565f},
                                      {0.188f, 0.314f, 0.973f},
                                      {1.0f, 0.051f, 0.051f},
                                      {1.0f, 1.0f, 0.188f},
                                      {0.9f, 0.9f, 0.9f}};
  WorldSequence r;
  char block[320];
  for (int i = 0; i < atoms; i++) {
    const float *c = colours[int(r.next() * 5)];
    snprintf(block, sizeof block,
             "  Separator {\n    Material { diffuseColor %.3f %.3f %.3f }\n"
             "    Transform { translation %.3f %.3f %.3f }\n    Sphere { radius %.3f }\n  }\n",
             c[0], c[1], c[2], 80 * r.next() - 40, 80 * r.next() - 40, 80 * r.next() - 40, 0.3 + 0.2 * r.next());
    s += block;
  }
  for (int i = 0; i < bonds; i++) {
    const float *c = colours[int(r.next() * 5)];
    snprintf(block, sizeof block,
             "  Separator {\n    Material { diffuseColor %.3f %.3f %.3f }\n"
             "    Transform { translation %.3f %.3f %.3f rotation %.4f %.4f %.4f %.4f }\n"
             "    Cylinder { radius 0.150 height %.3f }\n  }\n",
             c[0], c[1], c[2], 80 * r.next() - 40, 80 * r.next() - 40, 80 * r.next() - 40, r.next(), 0.0, r.next(),
             3.1416 * r.next(), 1.0 + 0.6 * r.next());
    s += block;
  }
  s += "}\n";
  return s;
}

inline std::string connectedNamesText(int names) {
  std::string s = "#VRML V1.0 ascii\nSeparator {\n  DEF n0 Translation { translation 1 2 3 }\n";
  char line[160];
  for (int i = 1; i < names; i++) {
    snprintf(line, sizeof line, "  DEF n%d Translation { translation 0 0 0 = USE n%d.translation }\n", i, i - 1);
    s += line;
  }
  s += "}\n";
  return s;
}

}  // namespace glimmora_test

#endif
