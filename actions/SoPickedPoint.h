#ifndef GLIMMORA_SOPICKEDPOINT_H
#define GLIMMORA_SOPICKEDPOINT_H

#include "SbBasic.h"
#include "SbMatrix.h"
#include "SbVec3f.h"
#include "SbVec4f.h"
#include "SbViewportRegion.h"
#include "SoDetailList.h"

class SoDetail;
class SoGetMatrixAction;
class SoNode;
class SoPath;
class SoState;

// One hit of a ray pick: world-space point, normal and texture
// coordinates, material index, its own copy of the path to the shape and
// one optional detail per node of the path; object-space values of any
// node of the path are computed on request.
class SoPickedPoint {
 public:
  // Keeps a copy of the path; the point is taken to world space by the
  // state's model matrix.
  SoPickedPoint(const SoPath *path, SoState *state, const SbVec3f &objectPoint);
  // Copies values, the path reference and every detail (not the state).
  SoPickedPoint(const SoPickedPoint &pp);
  ~SoPickedPoint();
  SoPickedPoint &operator=(const SoPickedPoint &) = delete;

  SoPickedPoint *copy() const { return new SoPickedPoint(*this); }

  const SbVec3f &getPoint() const { return worldPoint; }
  const SbVec3f &getNormal() const { return worldNormal; }
  const SbVec4f &getTextureCoords() const { return imageTexCoords; }
  int getMaterialIndex() const { return materialIndex; }
  SoPath *getPath() const { return path; }
  SbBool isOnGeometry() const { return onGeometry; }
  void setMaterialIndex(int index) { materialIndex = index; }

  // Set by the shape while the pick's state is current.
  void setObjectNormal(const SbVec3f &normal);
  void setObjectTextureCoords(const SbVec4f &texCoords);

  // The detail of the node (the path's tail for NULL), or NULL; also NULL
  // for a node not on the path.
  const SoDetail *getDetail(const SoNode *node = nullptr) const;
  // Takes over the detail for the node on the path; FALSE (and the detail
  // deleted) when the node is not on it.
  SbBool setDetail(SoDetail *detail, SoNode *node);

  // Matrices of the path up to the node (the whole path for NULL).
  SbMatrix getObjectToWorld(const SoNode *node = nullptr) const;
  SbMatrix getWorldToObject(const SoNode *node = nullptr) const;
  SbMatrix getObjectToImage(const SoNode *node = nullptr) const;
  SbMatrix getImageToObject(const SoNode *node = nullptr) const;
  SbVec3f getObjectPoint(const SoNode *node = nullptr) const;
  SbVec3f getObjectNormal(const SoNode *node = nullptr) const;
  SbVec4f getObjectTextureCoords(const SoNode *node = nullptr) const;

  // (x, y, z, w) as a row vector times the matrix.
  static SbVec4f multVecMatrix4(const SbMatrix &m, const SbVec4f &v);

 private:
  int getNodeIndex(const SoNode *node) const;
  // Applies the shared matrix action to the path up to the node.
  SoGetMatrixAction *matrixActionFor(const SoNode *node) const;

  SbVec3f worldPoint;
  SbVec3f worldNormal;
  SbVec4f imageTexCoords;
  SbViewportRegion vpRegion;
  int materialIndex;
  SbBool onGeometry;
  SoPath *path;
  SoDetailList details;
  SoState *state;

  static SoGetMatrixAction *matrixAction;
};

#endif
