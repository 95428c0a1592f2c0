// A world of textured faces, lines and points as a scene file (see
// texturedLinesPointsText below): what the dragged-frame benchmarks draw
// for the fills of textured triangles, lines and points.
#ifndef GLIMMORA_TESTS_SUPPORT_TEXTUREDWORLDTEXT_H
#define GLIMMORA_TESTS_SUPPORT_TEXTUREDWORLDTEXT_H

#include <cmath>
#include <cstdio>
#include <string>

#include "NodeHeavyWorldText.h"

namespace glimmora_test {

// A world of textured faces, lines and points, as scenes of maps, plots and
// wire models come: a rippled sheet of 40 x 24 quads under a colour
// texture of 16 x 16 texels (modulated by its lit colour; the default
// texture quality, so mipmapped, magnified linearly), a row of boxes under
// a texture with alpha put on as a decal, sampled nearest (texture quality
// 0.1), a wire spiral of 2 400 lines and a cloud of 6 000 points.
inline std::string texturedLinesPointsText() {
  std::string text = "#VRML V1.0 ascii\nSeparator {\n  DirectionalLight { direction -0.3 -0.4 -1 }\n";
  char line[256];
  const auto image = [&](int size, int components, int seed) {
    std::string s;
    snprintf(line, sizeof line, "image %d %d %d", size, size, components);
    s += line;
    for (int j = 0; j < size; j++) {
      for (int i = 0; i < size; i++) {
        const unsigned r = unsigned(128 + 127 * std::sin(0.7 * i + seed)), g = unsigned(128 + 127 * std::cos(0.5 * j)),
                       b = unsigned(((i ^ j) & 3) * 80), a = unsigned(((i + j + seed) % 5) * 60);
        snprintf(line, sizeof line, components == 4 ? " 0x%02x%02x%02x%02x" : " 0x%02x%02x%02x", r, g, b, a);
        s += line;
      }
      s += "\n";
    }
    return s;
  };
  // The sheet.
  const int columns = 40, rows = 24;
  text += "  Separator {\n    Material { diffuseColor 0.9 0.85 0.75 }\n    Texture2 { " + image(16, 3, 1) + " }\n";
  text += "    Coordinate3 { point [\n";
  for (int j = 0; j <= rows; j++) {
    for (int i = 0; i <= columns; i++) {
      const double x = -6.0 + 12.0 * i / columns, y = -3.6 + 7.2 * j / rows;
      snprintf(line, sizeof line, "      %.4f %.4f %.4f,\n", x, y, 0.35 * std::sin(0.9 * x) * std::cos(1.1 * y) - 1.0);
      text += line;
    }
  }
  text += "    ] }\n    TextureCoordinate2 { point [\n";
  for (int j = 0; j <= rows; j++) {
    for (int i = 0; i <= columns; i++) {
      snprintf(line, sizeof line, "      %.4f %.4f,\n", 4.0 * i / columns, 2.4 * j / rows);
      text += line;
    }
  }
  text += "    ] }\n    IndexedFaceSet { coordIndex [\n";
  std::string quads;
  for (int j = 0; j < rows; j++) {
    for (int i = 0; i < columns; i++) {
      const int a = j * (columns + 1) + i;
      snprintf(line, sizeof line, "      %d, %d, %d, %d, -1,\n", a, a + 1, a + columns + 2, a + columns + 1);
      quads += line;
    }
  }
  text += quads + "    ] textureCoordIndex [\n" + quads + "    ] }\n  }\n";
  // The boxes.
  text += "  Separator {\n    Complexity { textureQuality 0.1 }\n    Material { diffuseColor 0.4 0.6 0.9 }\n";
  text += "    Texture2 { model DECAL " + image(8, 4, 3) + " }\n    Translation { translation -4.5 0 0.6 }\n";
  for (int k = 0; k < 4; k++) {
    text += "    Rotation { rotation 1 1 0 0.4 }\n    Cube { width 1.4 height 1.4 depth 1.4 }\n";
    text += "    Translation { translation 3 0 0 }\n";
  }
  text += "  }\n";
  // The spiral.
  const int turns = 2400;
  text += "  Separator {\n    LightModel { model BASE_COLOR }\n    BaseColor { rgb 1 0.9 0.3 }\n";
  text += "    Coordinate3 { point [\n";
  for (int k = 0; k <= turns; k++) {
    const double a = 0.05 * k, r = 1.0 + 4.5 * k / turns;
    snprintf(line, sizeof line, "      %.4f %.4f %.4f,\n", r * std::cos(a), 0.6 * r * std::sin(a),
             1.2 + 0.3 * std::sin(0.2 * a));
    text += line;
  }
  text += "    ] }\n    IndexedLineSet { coordIndex [";
  for (int k = 0; k <= turns; k++) {
    snprintf(line, sizeof line, k % 16 == 0 ? "\n      %d," : " %d,", k);
    text += line;
  }
  text += " -1 ] }\n  }\n";
  // The cloud.
  WorldSequence r;
  text += "  Separator {\n    LightModel { model BASE_COLOR }\n    BaseColor { rgb 0.6 1 0.7 }\n";
  text += "    DrawStyle { pointSize 2 }\n    Coordinate3 { point [\n";
  for (int k = 0; k < 6000; k++) {
    snprintf(line, sizeof line, "      %.4f %.4f %.4f,\n", 12.0 * r.next() - 6.0, 7.0 * r.next() - 3.5, 2.0 * r.next());
    text += line;
  }
  text += "    ] }\n    PointSet { }\n  }\n}\n";
  return text;
}

// A denser mix, as a terrain with its roads and survey points comes: a
// rippled grid of 100 x 100 quads in four patches, each under a texture
// of its own (32 x 32 and 64 x 16 colour, 16 x 16 grey, 8 x 8 with alpha;
// mipmapped by the default texture quality, one patch sampled nearest,
// one put on as a decal), 6 000 lines of several kinds (plain, two pixels
// wide, dashed, and with a colour per vertex) and 20 000 points (one and
// three pixels, lit white and with a colour each).
inline std::string texturedMixText() {
  std::string text = "#VRML V1.0 ascii\nSeparator {\n  DirectionalLight { direction 0.2 -0.5 -1 }\n";
  char line[256];
  const auto image = [&](int width, int height, int components, int seed) {
    std::string s;
    snprintf(line, sizeof line, "image %d %d %d", width, height, components);
    s += line;
    for (int j = 0; j < height; j++) {
      for (int i = 0; i < width; i++) {
        const unsigned r = unsigned(128 + 127 * std::sin(0.3 * i * seed + j)),
                       g = unsigned(128 + 127 * std::cos(0.4 * j)), b = unsigned(((i * 3 ^ j) & 7) * 32),
                       a = unsigned(((i * j + seed) % 4) * 85);
        if (components == 1)
          snprintf(line, sizeof line, " 0x%02x", (r + g) / 2);
        else if (components == 4)
          snprintf(line, sizeof line, " 0x%02x%02x%02x%02x", r, g, b, a);
        else
          snprintf(line, sizeof line, " 0x%02x%02x%02x", r, g, b);
        s += line;
      }
      s += "\n";
    }
    return s;
  };
  const int n = 50;  // quads along a patch's side
  const char *const kinds[4][2] = {{"", "32 32 3"},
                                   {"    Complexity { textureQuality 0.1 }\n", "64 16 3"},
                                   {"", "16 16 1"},
                                   {"    Texture2 { model DECAL ", "8 8 4"}};
  for (int p = 0; p < 4; p++) {
    const double x0 = -8.0 + 8.0 * (p % 2), y0 = -6.0 + 6.0 * (p / 2);
    int w = 0, h = 0, c = 0;
    sscanf(kinds[p][1], "%d %d %d", &w, &h, &c);
    text += "  Separator {\n    Material { diffuseColor 0.85 0.8 0.7 }\n";
    text += kinds[p][0];
    text += std::string(p == 3 ? "" : "    Texture2 { ") + image(w, h, c, p + 2) + " }\n    Coordinate3 { point [\n";
    for (int j = 0; j <= n; j++) {
      for (int i = 0; i <= n; i++) {
        const double x = x0 + 8.0 * i / n, y = y0 + 6.0 * j / n;
        snprintf(line, sizeof line, "      %.4f %.4f %.4f,\n", x, y,
                 0.5 * std::sin(0.7 * x + 0.3 * y) * std::cos(0.9 * y) - 1.5);
        text += line;
      }
    }
    text += "    ] }\n    TextureCoordinate2 { point [\n";
    for (int j = 0; j <= n; j++) {
      for (int i = 0; i <= n; i++) {
        snprintf(line, sizeof line, "      %.4f %.4f,\n", 3.0 * i / n, 2.0 * j / n);
        text += line;
      }
    }
    text += "    ] }\n    IndexedFaceSet { coordIndex [\n";
    std::string quads;
    for (int j = 0; j < n; j++) {
      for (int i = 0; i < n; i++) {
        const int a = j * (n + 1) + i;
        snprintf(line, sizeof line, "      %d, %d, %d, %d, -1,\n", a, a + 1, a + n + 2, a + n + 1);
        quads += line;
      }
    }
    text += quads + "    ] textureCoordIndex [\n" + quads + "    ] }\n  }\n";
  }
  // The lines: 6 000 segments in four kinds of 1 500, as polylines of 30.
  WorldSequence r;
  const char *const lineKinds[4] = {
      "    BaseColor { rgb 1 0.9 0.3 }\n",
      "    DrawStyle { lineWidth 2 }\n    BaseColor { rgb 0.3 0.9 1 }\n",
      "    DrawStyle { linePattern 0xF0F0 }\n    BaseColor { rgb 1 0.4 0.4 }\n",
      "    MaterialBinding { value PER_VERTEX_INDEXED }\n",
  };
  for (int k = 0; k < 4; k++) {
    text += "  Separator {\n    LightModel { model BASE_COLOR }\n";
    text += lineKinds[k];
    if (k == 3) {
      text += "    Material { diffuseColor [ 1 0 0, 0 1 0, 0 0 1, 1 1 0, 0 1 1, 1 0 1, 1 1 1, 0.5 0.5 0.5 ] }\n";
    }
    text += "    Coordinate3 { point [\n";
    const int polylines = 50, per = 30;
    for (int q = 0; q < polylines; q++) {
      double x = 16.0 * r.next() - 8.0, y = 12.0 * r.next() - 6.0;
      for (int v = 0; v <= per; v++) {
        snprintf(line, sizeof line, "      %.4f %.4f %.4f,\n", x, y, 0.6 + 0.8 * r.next());
        text += line;
        x += 0.8 * r.next() - 0.4;
        y += 0.8 * r.next() - 0.4;
      }
    }
    text += "    ] }\n    IndexedLineSet { coordIndex [";
    std::string index, colours;
    for (int q = 0; q < polylines; q++) {
      index += "\n     ";
      colours += "\n     ";
      for (int v = 0; v <= per; v++) {
        snprintf(line, sizeof line, " %d,", q * (per + 1) + v);
        index += line;
        snprintf(line, sizeof line, " %d,", (q + v) % 8);
        colours += line;
      }
      index += " -1,";
      colours += " -1,";
    }
    text += index + " ]";
    if (k == 3) text += " materialIndex [" + colours + " ]";
    text += " }\n  }\n";
  }
  // The points: 20 000 in four kinds of 5 000.
  for (int k = 0; k < 4; k++) {
    text += "  Separator {\n";
    text += k % 2 ? "    DrawStyle { pointSize 3 }\n" : "";
    if (k < 2) {
      text +=
          "    LightModel { model BASE_COLOR }\n    MaterialBinding { value PER_VERTEX }\n    Material { diffuseColor "
          "[\n";
      for (int v = 0; v < 5000; v++) {
        snprintf(line, sizeof line, "      %.3f %.3f %.3f,\n", r.next(), r.next(), r.next());
        text += line;
      }
      text += "    ] }\n";
    } else {
      text += "    Material { diffuseColor 1 1 1 emissiveColor 0.2 0.2 0.2 }\n";
    }
    text += "    Coordinate3 { point [\n";
    for (int v = 0; v < 5000; v++) {
      snprintf(line, sizeof line, "      %.4f %.4f %.4f,\n", 16.0 * r.next() - 8.0, 12.0 * r.next() - 6.0,
               -1.0 + 2.5 * r.next());
      text += line;
    }
    text += "    ] }\n    PointSet { }\n  }\n";
  }
  text += "}\n";
  return text;
}

}  // namespace glimmora_test

#endif
