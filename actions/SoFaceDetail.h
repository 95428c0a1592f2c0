#ifndef GLIMMORA_SOFACEDETAIL_H
#define GLIMMORA_SOFACEDETAIL_H

#include "SoPointDetail.h"

// One face of a shape: its vertices as point details, its number within
// the shape and the part of the shape it lies on.
class SoFaceDetail : public SoDetail {
 public:
  SoType getTypeId() const override { return classTypeId; }
  static SoType getClassTypeId() { return classTypeId; }
  static void initClass();

  SoFaceDetail();
  SoFaceDetail(const SoFaceDetail &other);
  SoFaceDetail &operator=(const SoFaceDetail &) = delete;
  ~SoFaceDetail() override;
  SoDetail *copy() const override { return new SoFaceDetail(*this); }

  long getNumPoints() const { return numPoints; }
  const SoPointDetail *getPoint(int i) const { return &points[i]; }
  // Growing past the current number reallocates (the points are lost).
  void setNumPoints(long num);
  // Copies the point's indices into entry i; nothing for an index at or
  // past the number of points.
  void setPoint(int i, const SoPointDetail *point);
  long getFaceIndex() const { return faceIndex; }
  void setFaceIndex(long i) { faceIndex = i; }
  long getPartIndex() const { return partIndex; }
  void setPartIndex(long i) { partIndex = i; }

 private:
  static inline SoType classTypeId;
  SoPointDetail *points;
  long numPoints;
  long faceIndex, partIndex;
};

#endif
