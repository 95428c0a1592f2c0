#ifndef GLIMMORA_SOFONTOUTLINE_H
#define GLIMMORA_SOFONTOUTLINE_H

#include "SbBox2f.h"
#include "SbVec2f.h"

struct FLoutline;

// The closed contours of one glyph in object units (the font library's
// outline scaled by the font size) and the glyph's advance.
class SoFontOutline {
 public:
  // Copies the outline's contours and advance, each multiplied by size.
  SoFontOutline(const FLoutline *outline, float size);
  ~SoFontOutline();
  SoFontOutline(const SoFontOutline &) = delete;
  SoFontOutline &operator=(const SoFontOutline &) = delete;

  // A new outline with no contours and no advance.
  static SoFontOutline *getNullOutline();

  int getNumOutlines() const { return numOutlines; }
  int getNumPoints(int contour) const { return numPoints[contour]; }
  const SbVec2f *getPoints(int contour) const { return points[contour]; }
  const SbVec2f &getPoint(int contour, int i) const { return points[contour][i]; }
  const SbVec2f &getCharAdvance() const { return charAdvance; }
  // The box of every point of every contour (empty without points).
  SbBox2f getBBox() const;

 private:
  SoFontOutline();

  int numOutlines;
  int *numPoints;
  SbVec2f **points;
  SbVec2f charAdvance;
};

#endif
