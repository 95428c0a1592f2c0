// The lit world of 51 200 triangles as a scene file: a camera, a
// directional light, a material, the 161 x 161 points of a wavy grid
// ("%g") and an indexed face set of its quads cut into two triangles each,
// without normals (the browser generates them).  About 2 MB of text, the
// size of a typical large world file.  With givenNormals, the same world
// with a normal per point, worked out from the wave (normals bound per
// vertex, by the coordinates' indices), as the toolkit benchmarks build it.
//
// And a smooth sphere of 51 200 triangles lit by a point light: 160 rings
// of 160 points between two poles, a fan at each pole and quads cut in two
// between the rings, smoothed up to a crease angle of 1 (normals generated,
// or given: each point's direction from the centre), declared solid with
// counter-clockwise faces, as modellers write closed shapes (its back faces
// are culled).
#ifndef GLIMMORA_TESTS_SUPPORT_LITWORLDTEXT_H
#define GLIMMORA_TESTS_SUPPORT_LITWORLDTEXT_H

#include <cmath>
#include <cstdio>
#include <string>

namespace glimmora_test {

// The normals of a world given per point (givenNormals), bound to the
// faces' coordinate indices.
inline std::string normalsText(const std::string &vectors) {
  return "  Normal { vector [\n" + vectors + "  ] }\n  NormalBinding { value PER_VERTEX_INDEXED }\n";
}

inline std::string litWorldText(int quads = 160, bool givenNormals = false) {
  std::string s =
      "#VRML V1.0 ascii\n"
      "Separator {\n"
      "  PerspectiveCamera { position 0 -3.2 3.4 orientation 1 0 0 0.75 nearDistance 0.5 farDistance 20 }\n"
      "  DirectionalLight { direction -0.3 -0.5 -1 }\n"
      "  Material { diffuseColor 0.8 0.6 0.3 specularColor 0.5 0.5 0.5 shininess 0.3 }\n"
      "  Coordinate3 { point [\n";
  char line[128];
  std::string normals;
  for (int j = 0; j <= quads; j++)
    for (int i = 0; i <= quads; i++) {
      const double x = -2.0 + 4.0 * i / quads, y = -2.0 + 4.0 * j / quads;
      snprintf(line, sizeof line, "    %g %g %g,\n", x, y, 0.15 * std::sin(3 * x) * std::cos(4 * y));
      s += line;
      if (givenNormals) {
        const double dx = 0.45 * std::cos(3 * x) * std::cos(4 * y), dy = -0.6 * std::sin(3 * x) * std::sin(4 * y);
        const double l = std::sqrt(dx * dx + dy * dy + 1.0);
        snprintf(line, sizeof line, "    %g %g %g,\n", -dx / l, -dy / l, 1.0 / l);
        normals += line;
      }
    }
  s += "  ] }\n";
  if (givenNormals) s += normalsText(normals);
  s += "  IndexedFaceSet { coordIndex [\n";
  for (int j = 0; j < quads; j++)
    for (int i = 0; i < quads; i++) {
      const int a = j * (quads + 1) + i, b = a + 1, c = b + quads + 1, d = a + quads + 1;
      snprintf(line, sizeof line, "    %d, %d, %d, -1, %d, %d, %d, -1,\n", a, b, c, a, c, d);
      s += line;
    }
  s += "  ] }\n}\n";
  return s;
}

// The sphere's points: the north pole, rings of `around` points from north
// to south, the south pole.
inline int litSpherePoints(int rings = 160, int around = 160) { return rings * around + 2; }

// The faces of a sphere of `rings` rings of `around` points between its
// poles (point 0 the north pole, the last the south), counter-clockwise
// from outside: a fan at each pole and two triangles per quad between.
inline std::string sphereFaceSetText(int rings, int around) {
  std::string s = "  IndexedFaceSet { coordIndex [\n";
  char line[128];
  const int south = rings * around + 1;
  auto at = [&](int r, int i) { return 1 + (r - 1) * around + i % around; };
  for (int i = 0; i < around; i++) {
    snprintf(line, sizeof line, "    0, %d, %d, -1,\n", at(1, i), at(1, i + 1));
    s += line;
  }
  for (int r = 1; r < rings; r++)
    for (int i = 0; i < around; i++) {
      const int a = at(r, i), b = at(r + 1, i), c = at(r + 1, i + 1), d = at(r, i + 1);
      snprintf(line, sizeof line, "    %d, %d, %d, -1, %d, %d, %d, -1,\n", a, b, c, a, c, d);
      s += line;
    }
  for (int i = 0; i < around; i++) {
    snprintf(line, sizeof line, "    %d, %d, %d, -1,\n", south, at(rings, i + 1), at(rings, i));
    s += line;
  }
  return s + "  ] }\n";
}

inline std::string litSphereWorldText(int rings = 160, int around = 160, bool givenNormals = false) {
  std::string s =
      "#VRML V1.0 ascii\n"
      "Separator {\n"
      "  PerspectiveCamera { position 0 0 3.2 nearDistance 1 farDistance 10 }\n"
      "  PointLight { location 2 1.5 3 }\n"
      "  Material { diffuseColor 0.3 0.5 0.8 specularColor 0.6 0.6 0.6 shininess 0.4 }\n"
      "  ShapeHints { vertexOrdering COUNTERCLOCKWISE shapeType SOLID creaseAngle 1 }\n"
      "  Coordinate3 { point [\n";
  char line[128];
  std::string normals;
  const double pi = 3.14159265358979323846;
  auto point = [&](double x, double y, double z) {
    snprintf(line, sizeof line, "    %.6g %.6g %.6g,\n", x, y, z);
    s += line;
    if (givenNormals) normals += line;
  };
  point(0, 0, 1);
  for (int r = 1; r <= rings; r++) {
    const double phi = pi * r / (rings + 1);
    for (int i = 0; i < around; i++) {
      const double theta = 2 * pi * i / around;
      point(std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), std::cos(phi));
    }
  }
  point(0, 0, -1);
  s += "  ] }\n";
  if (givenNormals) s += normalsText(normals);
  s += sphereFaceSetText(rings, around);
  s += "}\n";
  return s;
}

}  // namespace glimmora_test

#endif
