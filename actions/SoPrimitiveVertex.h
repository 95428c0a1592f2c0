#ifndef GLIMMORA_SOPRIMITIVEVERTEX_H
#define GLIMMORA_SOPRIMITIVEVERTEX_H

#include "SbVec3f.h"
#include "SbVec4f.h"

class SoDetail;

// One vertex of a generated triangle, segment or point, in object space;
// the detail is borrowed from the shape.
class SoPrimitiveVertex {
 public:
  SoPrimitiveVertex() : materialIndex(0), detail(nullptr) {}

  const SbVec3f &getPoint() const { return point; }
  const SbVec3f &getNormal() const { return normal; }
  const SbVec4f &getTextureCoords() const { return textureCoords; }
  int getMaterialIndex() const { return materialIndex; }
  const SoDetail *getDetail() const { return detail; }

  void setPoint(const SbVec3f &p) { point = p; }
  void setNormal(const SbVec3f &n) { normal = n; }
  void setTextureCoords(const SbVec4f &t) { textureCoords = t; }
  void setMaterialIndex(int index) { materialIndex = index; }
  void setDetail(SoDetail *d) { detail = d; }

 private:
  SbVec3f point;
  SbVec3f normal;
  SbVec4f textureCoords;
  int materialIndex;
  SoDetail *detail;
};

#endif
