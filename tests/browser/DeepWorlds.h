#ifndef GLIMMORA_TESTS_DEEPWORLDS_H
#define GLIMMORA_TESTS_DEEPWORLDS_H

// Scene text of worlds deeper or larger as traversals see them than as
// they are written, for the tests of the depth and size bounds.
#include <string>

namespace deep_worlds {

// depth separators around inner.
inline std::string nested(int depth, const std::string &inner) {
  std::string text;
  text.reserve(size_t(depth) * 11 + inner.size());
  for (int i = 0; i < depth; i++) text += "Separator{";
  text += inner;
  for (int i = 0; i < depth; i++) text += "}";
  return text;
}

// A world of one separator holding DEF L0 (a cube) and DEFs L1 to Ldefs,
// each levels separators deep around a USE of the one before: 2 + defs *
// levels levels, however shallow each is written.
inline std::string stacked(int defs, int levels) {
  std::string text = "#VRML V1.0 ascii\nSeparator {\nDEF L0 Cube { }\n";
  for (int i = 1; i <= defs; i++)
    text += "DEF L" + std::to_string(i) + " " + nested(levels, "USE L" + std::to_string(i - 1) + " ") + "\n";
  return text + "}\n";
}

// levels separators, each using the one before twice, over a cube: the
// text grows linearly, the instances as 2^levels (2^20 cubes are more
// triangles than one picture may hold).
inline std::string doubling(int levels) {
  std::string text = "#VRML V1.0 ascii\nSeparator {\nDEF L0 Cube { }\n";
  for (int i = 1; i <= levels; i++)
    text += "DEF L" + std::to_string(i) + " Separator { USE L" + std::to_string(i - 1) + " USE L" +
            std::to_string(i - 1) + " }\n";
  return text + "}\n";
}

}  // namespace deep_worlds

#endif
