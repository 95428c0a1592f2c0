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
//   foldedProteinText(atoms, sticks): a protein as molecule exporters
//     write it, its chain of atoms folded into a ball (most atoms hidden
//     behind others): space-filling spheres, or sticks (small spheres and
//     a cylinder per bond).
//   cylindersWorldText(n, distinctHeights): n cylinders on a grid, each of
//     a height of its own (each shape's geometry a list of its own) or all
//     of one height (one list for them all).
//   connectedNamesText(n): n translations, each named (DEF) and its field
//     connected to the field of the one before.
#ifndef GLIMMORA_TESTS_SUPPORT_NODEHEAVYWORLDTEXT_H
#define GLIMMORA_TESTS_SUPPORT_NODEHEAVYWORLDTEXT_H

#include <cmath>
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

// The next step of a folded chain from p, 1.5 long: the last step turned
// at random, and pulled back toward the centre outside a ball of the given
// radius.
inline void foldStep(WorldSequence &r, const double p[3], double step[3], double ball) {
  double d[3];
  for (double &c : d) c = r.next() - 0.5;
  const double out = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) > ball ? 0.6 : 0.0;
  double len = 0;
  for (int k = 0; k < 3; k++) {
    step[k] = step[k] + 1.2 * d[k] - out * p[k] / ball;
    len += step[k] * step[k];
  }
  len = std::sqrt(len);
  for (int k = 0; k < 3; k++) step[k] *= 1.5 / len;
}

// A protein as molecule exporters write it: its atoms along a chain folded
// into a ball (a walk of steps of 1.5, each turned from the last by a
// fixed sequence), each atom a separator with its element's material
// (shared by name), a translation and a sphere.  Space-filling: spheres of
// the elements' radii; sticks: small spheres at the atoms and a cylinder
// along each bond of the chain.
inline std::string foldedProteinText(int atoms, bool sticks) {
  struct Element {
    const char *name;
    float colour[3];
    float radius;
  };
  static const Element elements[5] = {{"C", {0.565f, 0.565f, 0.565f}, 1.7f},
                                      {"N", {0.188f, 0.314f, 0.973f}, 1.55f},
                                      {"O", {1.0f, 0.051f, 0.051f}, 1.52f},
                                      {"S", {1.0f, 1.0f, 0.188f}, 1.8f},
                                      {"H", {0.9f, 0.9f, 0.9f}, 1.2f}};
  std::string text = "#VRML V1.0 ascii\nSeparator {\n";
  char line[256];
  for (const Element &e : elements) {
    snprintf(line, sizeof line, "  DEF %s Material { diffuseColor %.3f %.3f %.3f specularColor 0.3 0.3 0.3 }\n", e.name,
             e.colour[0], e.colour[1], e.colour[2]);
    text += line;
  }
  WorldSequence r;
  double p[3] = {0, 0, 0}, step[3] = {1.5, 0, 0};
  const double ball = 2.2 * std::cbrt(double(atoms));
  for (int i = 0; i < atoms; i++) {
    const Element &e = elements[i % 7 == 6 ? 3 + int(r.next() * 2) : int(r.next() * 3)];
    snprintf(line, sizeof line,
             "  Separator { USE %s Translation { translation %.3f %.3f %.3f } Sphere { radius %.2f } }\n", e.name, p[0],
             p[1], p[2], sticks ? 0.3f : e.radius);
    text += line;
    foldStep(r, p, step, ball);
    if (sticks && i + 1 < atoms) {
      // A cylinder (along y) from this atom to the next: turned from y
      // onto the step about y x step.
      const double ax = step[2], az = -step[0], al = std::sqrt(ax * ax + az * az);
      const double angle = std::acos(step[1] / 1.5);
      snprintf(line, sizeof line,
               "  Separator { USE %s Transform { translation %.3f %.3f %.3f rotation %.4f 0 %.4f %.4f } "
               "Cylinder { radius 0.15 height 1.5 } }\n",
               e.name, p[0] + step[0] / 2, p[1] + step[1] / 2, p[2] + step[2] / 2, al > 0 ? ax / al : 1.0,
               al > 0 ? az / al : 0.0, angle);
      text += line;
    }
    for (int k = 0; k < 3; k++) p[k] += step[k];
  }
  text += "}\n";
  return text;
}

// A molecule as a molecule viewer's default export writes its wireframe:
// the chain folded as foldedProteinText folds it, each bond a separator of
// its own with its first atom's material, a translation to that atom, a
// sphere, a translation to the next, a sphere, a translation back to the
// bond's middle, a rotation and a cylinder along the bond, all of radius
// 0.04 (sticks a pixel or less across in a dragged frame).
inline std::string wireframeExportText(int atoms) {
  static const float colours[4][3] = {
      {0.784f, 0.784f, 0.784f}, {0.941f, 0.0f, 0.0f}, {0.561f, 0.561f, 1.0f}, {1.0f, 0.784f, 0.196f}};
  std::string text = "#VRML V1.0 ascii\nSeparator {\n";
  char line[512];
  WorldSequence r;
  double p[3] = {0, 0, 0}, step[3] = {1.5, 0, 0};
  const double ball = 2.2 * std::cbrt(double(atoms));
  for (int i = 0; i + 1 < atoms; i++) {
    foldStep(r, p, step, ball);
    const float *colour = colours[int(r.next() * 4) & 3];
    const double ax = step[2], az = -step[0], al = std::sqrt(ax * ax + az * az);
    snprintf(line, sizeof line,
             "  Separator {\n    Material { diffuseColor %.3f %.3f %.3f }\n"
             "    Translation { translation %.3f %.3f %.3f}\n    Sphere { radius 0.04 }\n"
             "    Translation { translation %.3f %.3f %.3f}\n    Sphere { radius 0.04 }\n"
             "    Translation { translation %.3f %.3f %.3f}\n  Rotation { rotation %.6f 0 %.6f %.5f }\n"
             "    Cylinder {\n       radius 0.04 height 1.5\n      }\n  }\n",
             colour[0], colour[1], colour[2], p[0], p[1], p[2], step[0], step[1], step[2], -step[0] / 2, -step[1] / 2,
             -step[2] / 2, al > 0 ? ax / al : 1.0, al > 0 ? az / al : 0.0, std::acos(step[1] / 1.5));
    text += line;
    for (int k = 0; k < 3; k++) p[k] += step[k];
  }
  text += "}\n";
  return text;
}

// Cylinders standing on a grid of 40 columns, each in a separator of its
// own with a material and a translation; of heights 1 to 2 each its own
// (distinctHeights: every cylinder's geometry is a list of its own, drawn
// once a picture) or all 1.5 (one list drawn by them all).
inline std::string cylindersWorldText(int cylinders = 1000, bool distinctHeights = true) {
  std::string s = "#VRML V1.0 ascii\nSeparator {\n  DirectionalLight { direction -0.3 -0.5 -1 }\n";
  WorldSequence r;
  char block[256];
  for (int i = 0; i < cylinders; i++) {
    const double height = distinctHeights ? 1.0 + double(i) / double(cylinders) : 1.5;
    snprintf(block, sizeof block,
             "  Separator { Material { diffuseColor %.3f %.3f %.3f } Translation { translation %d %d 0 } "
             "Cylinder { radius 0.4 height %.6f } }\n",
             0.3 + 0.7 * r.next(), 0.3 + 0.7 * r.next(), 0.3 + 0.7 * r.next(), 2 * (i % 40), 3 * (i / 40), height);
    s += block;
  }
  s += "}\n";
  return s;
}

// Spheres side by side on a grid of 30 columns, over a few depths, each in
// a separator of its own with its material and a translation: none hides
// another much, all in view (what scripts/bench-worlds.sh writes as
// spheres-900.wrl for 900).
inline std::string separateSpheresText(int spheres = 900) {
  std::string s = "#VRML V1.0 ascii\nSeparator {\n";
  char block[200];
  for (int i = 0; i < spheres; i++) {
    snprintf(block, sizeof block,
             "Separator { Material { diffuseColor 0.%d 0.%d 0.5 } Translation { translation %d %d %d } "
             "Sphere { radius 0.45 } }\n",
             i % 9 + 1, i / 9 % 9 + 1, i % 30 - 15, i / 30 - 15, (i * 7) % 5 - 2);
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
