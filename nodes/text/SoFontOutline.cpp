/*
 * Copies a font library outline into arrays of its own, scaled by the font size, so the library's
 * outline can be freed once the constructor returns.
 */
#include "SoFontOutline.h"

#include "fl.h"

SoFontOutline::SoFontOutline() : numOutlines(0), numPoints(nullptr), points(nullptr), charAdvance(0.0f, 0.0f) {}

SoFontOutline::SoFontOutline(const FLoutline *outline, float size)
    : numOutlines(outline->outlinecount > 0 ? outline->outlinecount : 0),
      numPoints(nullptr),
      points(nullptr),
      charAdvance(outline->xadvance * size, outline->yadvance * size) {
  // Both arrays stay null, which the destructor's delete[] accepts.
  if (numOutlines == 0) return;
  numPoints = new int[numOutlines];
  points = new SbVec2f *[numOutlines];
  for (int i = 0; i < numOutlines; i++) {
    int n = outline->vertexcount[i] > 0 ? outline->vertexcount[i] : 0;
    numPoints[i] = n;
    // An empty contour still gets one element, so its pointer is not null.
    points[i] = new SbVec2f[n > 0 ? n : 1];
    for (int j = 0; j < n; j++)
      points[i][j].setValue(outline->vertices[i][2 * j] * size, outline->vertices[i][2 * j + 1] * size);
  }
}

SoFontOutline::~SoFontOutline() {
  for (int i = 0; i < numOutlines; i++) delete[] points[i];
  delete[] points;
  delete[] numPoints;
}

// The caller owns the result.
SoFontOutline *SoFontOutline::getNullOutline() { return new SoFontOutline; }

SbBox2f SoFontOutline::getBBox() const {
  SbBox2f box;
  for (int i = 0; i < numOutlines; i++)
    for (int j = 0; j < numPoints[i]; j++) box.extendBy(points[i][j]);
  return box;
}
