// The lit world of 51 200 triangles as a scene file: a camera, a
// directional light, a material, the 161 x 161 points of a wavy grid
// ("%g") and an indexed face set of its quads cut into two triangles each,
// without normals (the browser generates them).  About 2 MB of text, the
// size of a typical large world file.
#ifndef GLIMMORA_TESTS_SUPPORT_LITWORLDTEXT_H
#define GLIMMORA_TESTS_SUPPORT_LITWORLDTEXT_H

#include <cmath>
#include <cstdio>
#include <string>

namespace glimmora_test {

inline std::string litWorldText(int quads = 160) {
  std::string s =
      "#VRML V1.0 ascii\n"
      "Separator {\n"
      "  PerspectiveCamera { position 0 -3.2 3.4 orientation 1 0 0 0.75 nearDistance 0.5 farDistance 20 }\n"
      "  DirectionalLight { direction -0.3 -0.5 -1 }\n"
      "  Material { diffuseColor 0.8 0.6 0.3 specularColor 0.5 0.5 0.5 shininess 0.3 }\n"
      "  Coordinate3 { point [\n";
  char line[128];
  for (int j = 0; j <= quads; j++)
    for (int i = 0; i <= quads; i++) {
      const double x = -2.0 + 4.0 * i / quads, y = -2.0 + 4.0 * j / quads;
      snprintf(line, sizeof line, "    %g %g %g,\n", x, y, 0.15 * std::sin(3 * x) * std::cos(4 * y));
      s += line;
    }
  s += "  ] }\n  IndexedFaceSet { coordIndex [\n";
  for (int j = 0; j < quads; j++)
    for (int i = 0; i < quads; i++) {
      const int a = j * (quads + 1) + i, b = a + 1, c = b + quads + 1, d = a + quads + 1;
      snprintf(line, sizeof line, "    %d, %d, %d, -1, %d, %d, %d, -1,\n", a, b, c, a, c, d);
      s += line;
    }
  s += "  ] }\n}\n";
  return s;
}

}  // namespace glimmora_test

#endif
