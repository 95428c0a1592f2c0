#ifndef GLIMMORA_SOLINEDETAIL_H
#define GLIMMORA_SOLINEDETAIL_H

#include "SoPointDetail.h"

// One segment of a line shape: its two ends, the polyline it belongs to
// (line index) and its number within the shape (part index).
class SoLineDetail : public SoDetail {
  SO_DETAIL_HEADER(SoLineDetail)

  SoLineDetail() : lineIndex(0), partIndex(0) {}
  const SoPointDetail *getPoint0() const { return &point0; }
  const SoPointDetail *getPoint1() const { return &point1; }
  void setPoint0(const SoPointDetail *p) { point0 = *p; }
  void setPoint1(const SoPointDetail *p) { point1 = *p; }
  long getLineIndex() const { return lineIndex; }
  void setLineIndex(long i) { lineIndex = i; }
  long getPartIndex() const { return partIndex; }
  void setPartIndex(long i) { partIndex = i; }

 private:
  SoPointDetail point0, point1;
  long lineIndex, partIndex;
};

#endif
