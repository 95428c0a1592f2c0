// Drawing a scene text on a test window and reading what it shows.
#ifndef GLIMMORA_TESTS_SUPPORT_RENDERREADBACK_H
#define GLIMMORA_TESTS_SUPPORT_RENDERREADBACK_H

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "GLTestWindow.h"
#include "SoDB.h"
#include "SoGLRenderAction.h"
#include "SoInput.h"
#include "SoSeparator.h"

struct Rgb {
  int r, g, b;
};

inline std::ostream &operator<<(std::ostream &os, const Rgb &p) {
  return os << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

inline bool near(const Rgb &a, const Rgb &b, int tol) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// Draws the scene through a render action of the region on the window,
// cleared to black first, and answers the window's RGBA pixels, bottom row
// first.
inline std::vector<unsigned char> renderPixels(GLTestWindow &w, SoNode *root, const SbViewportRegion &region) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SoGLRenderAction ra(region);
  ra.apply(root);
  return w.readPixels();
}

// The same over the whole window.
inline std::vector<unsigned char> renderPixels(GLTestWindow &w, SoNode *root) {
  return renderPixels(w, root, SbViewportRegion(static_cast<short>(w.width), static_cast<short>(w.height)));
}

// Reads the scene (without the file header), draws it on a black window
// and answers the window's middle row, left to right; empty when the text
// does not read.
inline std::vector<Rgb> renderMiddleRow(GLTestWindow &w, const std::string &text) {
  SoInput in;
  std::string file = "#VRML V1.0 ascii\n" + text;
  in.setBuffer(file.data(), file.size());
  SoSeparator *root = SoDB::readAll(&in);
  if (root == nullptr) return {};
  root->ref();
  std::vector<unsigned char> px = renderPixels(w, root);
  root->unref();
  std::vector<Rgb> row;
  for (int x = 0; x < w.width; x++) {
    size_t i = (size_t(w.height / 2) * size_t(w.width) + size_t(x)) * 4;
    row.push_back({px[i], px[i + 1], px[i + 2]});
  }
  return row;
}

#endif
