/*
 * Records one pick hit in world space and converts it back to the object space of a node on
 * request. The constructor and the two object-value setters read matrices from the pick's state,
 * so they belong inside the traversal. Later queries use no state: they apply one shared matrix
 * action to the stored path, up to the node asked for, and transform the stored world values.
 */
#include "SoPickedPoint.h"

#include "SoDetail.h"
#include "SoGetMatrixAction.h"
#include "SoModelMatrixElement.h"
#include "SoPath.h"
#include "SoPickStyleElement.h"
#include "SoState.h"
#include "SoTextureMatrixElement.h"
#include "SoViewportRegionElement.h"

// Shared by all picked points and made on first use; each query overwrites its matrices.
SoGetMatrixAction *SoPickedPoint::matrixAction = nullptr;

SoPickedPoint::SoPickedPoint(const SoPath *p, SoState *s, const SbVec3f &objectPoint)
    : worldNormal(0, 0, 1), imageTexCoords(0, 0, 0, 1), materialIndex(0), onGeometry(TRUE), path(p->copy()), state(s) {
  path->ref();
  // One empty slot per path node, so a node's index in the path is also its detail's index.
  for (int i = 0; i < path->getFullLength(); i++) details.append(nullptr);
  SoModelMatrixElement::get(state).multVecMatrix(objectPoint, worldPoint);
  onGeometry = SoPickStyleElement::get(state) != SoPickStyleElement::BOUNDING_BOX;
  vpRegion = SoViewportRegionElement::get(state);
}

// Sharing the path keeps detail indices valid. With a null state, the copy ignores the
// object-value setters.
SoPickedPoint::SoPickedPoint(const SoPickedPoint &pp)
    : worldPoint(pp.worldPoint),
      worldNormal(pp.worldNormal),
      imageTexCoords(pp.imageTexCoords),
      vpRegion(pp.vpRegion),
      materialIndex(pp.materialIndex),
      onGeometry(pp.onGeometry),
      path(pp.path),
      details(pp.details),
      state(nullptr) {
  path->ref();
}

SoPickedPoint::~SoPickedPoint() {
  path->unref();
  details.truncate(0);
}

void SoPickedPoint::setObjectNormal(const SbVec3f &normal) {
  if (state == nullptr) return;
  // The inverse transpose keeps normals perpendicular under uneven scaling: with x doubled, (1, 1,
  // 0) becomes (0.5, 1, 0) before normalizing.
  SbMatrix m = SoModelMatrixElement::get(state).inverse().transpose();
  m.multDirMatrix(normal, worldNormal);
  worldNormal.normalize();
}

void SoPickedPoint::setObjectTextureCoords(const SbVec4f &texCoords) {
  if (state == nullptr) return;
  imageTexCoords = multVecMatrix4(SoTextureMatrixElement::get(state), texCoords);
}

int SoPickedPoint::getNodeIndex(const SoNode *node) const {
  int n = path->getFullLength();
  if (node == nullptr) return n - 1;
  // Searching from the tail finds the occurrence nearest the shape when a node is on the path
  // twice.
  for (int i = n - 1; i >= 0; i--)
    if (path->getNode(i) == node) return i;
  return -1;
}

const SoDetail *SoPickedPoint::getDetail(const SoNode *node) const {
  int i = getNodeIndex(node);
  return i >= 0 ? details[i] : nullptr;
}

SbBool SoPickedPoint::setDetail(SoDetail *detail, SoNode *node) {
  int i = getNodeIndex(node);
  if (i < 0) {
    delete detail;
    return FALSE;
  }
  details.set(i, detail);
  return TRUE;
}

SoGetMatrixAction *SoPickedPoint::matrixActionFor(const SoNode *node) const {
  if (matrixAction == nullptr) matrixAction = new SoGetMatrixAction(vpRegion);
  int index = getNodeIndex(node);
  // A node not on the path is treated like NULL: the whole path applies.
  if (index < 0) index = path->getFullLength() - 1;
  if (index == path->getFullLength() - 1) {
    matrixAction->apply(path);
  } else {
    // index + 1 nodes, so the node's own transformation is included.
    SoPath *part = path->copy(0, index + 1);
    part->ref();
    matrixAction->apply(part);
    part->unref();
  }
  return matrixAction;
}

SbMatrix SoPickedPoint::getObjectToWorld(const SoNode *node) const { return matrixActionFor(node)->getMatrix(); }

SbMatrix SoPickedPoint::getWorldToObject(const SoNode *node) const { return matrixActionFor(node)->getInverse(); }

SbMatrix SoPickedPoint::getObjectToImage(const SoNode *node) const { return matrixActionFor(node)->getTextureMatrix(); }

SbMatrix SoPickedPoint::getImageToObject(const SoNode *node) const {
  return matrixActionFor(node)->getTextureInverse();
}

SbVec3f SoPickedPoint::getObjectPoint(const SoNode *node) const {
  SbVec3f result;
  getWorldToObject(node).multVecMatrix(worldPoint, result);
  return result;
}

SbVec3f SoPickedPoint::getObjectNormal(const SoNode *node) const {
  SbVec3f result;
  getWorldToObject(node).multDirMatrix(worldNormal, result);
  result.normalize();
  return result;
}

SbVec4f SoPickedPoint::getObjectTextureCoords(const SoNode *node) const {
  return multVecMatrix4(getImageToObject(node), imageTexCoords);
}

SbVec4f SoPickedPoint::multVecMatrix4(const SbMatrix &m, const SbVec4f &v) {
  SbVec4f r;
  // Keeps w without dividing: with row 3 as (5, 0, 0, 1), (1, 0, 0, 1) becomes (6, 0, 0, 1).
  for (int i = 0; i < 4; i++) r[i] = v[0] * m[0][i] + v[1] * m[1][i] + v[2] * m[2][i] + v[3] * m[3][i];
  return r;
}
