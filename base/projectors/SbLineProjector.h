#pragma once
// Projects onto a line: the point of the line closest to the pick line.

#include "SbProjector.h"

class SbLineProjector : public SbProjector {
 public:
  // The y axis.
  SbLineProjector();

  SbProjector *copy() const override;
  SbVec3f project(const SbVec2f &point) override;

  void setLine(const SbLine &newLine) { line = newLine; }
  const SbLine &getLine() const { return line; }

  // project(p2) - project(p1); the last point becomes project(p2).
  virtual SbVec3f getVector(const SbVec2f &p1, const SbVec2f &p2);
  // project(p) - last point; the last point becomes project(p).
  virtual SbVec3f getVector(const SbVec2f &p);
  void setStartPosition(const SbVec2f &p) { lastPoint = project(p); }
  void setStartPosition(const SbVec3f &p) { lastPoint = p; }

 protected:
  SbLine line;
  SbVec3f lastPoint;
};
