/*
 * Keeps four independent indices as plain values: a setter stores what it is given unchanged, and
 * all four start at 0, so an index that was not set reads the same as one naming the first entry.
 */
#ifndef GLIMMORA_SOPOINTDETAIL_H
#define GLIMMORA_SOPOINTDETAIL_H

#include "SoDetail.h"

// One vertex of a shape: its coordinate, material, normal and texture
// coordinate indices.
class SoPointDetail : public SoDetail {
  SO_DETAIL_HEADER(SoPointDetail)

  SoPointDetail() : coordIndex(0), materialIndex(0), normalIndex(0), texCoordIndex(0) {}
  long getCoordinateIndex() const { return coordIndex; }
  void setCoordinateIndex(long i) { coordIndex = i; }
  long getMaterialIndex() const { return materialIndex; }
  void setMaterialIndex(long i) { materialIndex = i; }
  long getNormalIndex() const { return normalIndex; }
  void setNormalIndex(long i) { normalIndex = i; }
  long getTextureCoordIndex() const { return texCoordIndex; }
  void setTextureCoordIndex(long i) { texCoordIndex = i; }

 private:
  long coordIndex, materialIndex, normalIndex, texCoordIndex;
};

#endif
