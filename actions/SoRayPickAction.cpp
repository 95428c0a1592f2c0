/*
 * Turns a window point or a given ray into a thin view volume and tests shapes against it. setRay
 * builds worldVolume at once; for a window point computeWorldSpaceRay builds it during traversal,
 * from the viewport and view volume in the state. setObjectSpace then derives objVolume and
 * objLine from the pick ray element and the model matrix; the intersect methods read these, so it
 * must be called first. Hits go to addIntersection, which keeps pickedPoints ordered by depth.
 */
#include "SoRayPickAction.h"

#include <cmath>

#include "SbRotation.h"
#include "SoClipPlaneElement.h"
#include "SoModelMatrixElement.h"
#include "SoPickRayElement.h"
#include "SoPickedPoint.h"
#include "SoState.h"
#include "SoViewVolumeElement.h"
#include "SoViewportRegionElement.h"

SO_ACTION_SOURCE(SoRayPickAction);

void SoRayPickAction::initClass() {
  SO_ACTION_INIT_CLASS(SoRayPickAction, SoPickAction);
  enabledElements->enable("SoPickRayElement");
}

SoRayPickAction::SoRayPickAction(const SbViewportRegion &viewportRegion)
    : SoPickAction(viewportRegion),
      raySet(FALSE),
      rayComputed(FALSE),
      pickAll(FALSE),
      pixelPoint(0, 0),
      normPoint(0, 0),
      normPointUsed(FALSE),
      radius(5.0f),
      clipToNear(TRUE),
      clipToFar(TRUE),
      extraMatrixUsed(FALSE) {
  SO_ACTION_CONSTRUCTOR(SoRayPickAction);
  objToWorld.makeIdentity();
  worldToObj.makeIdentity();
  extraMatrix.makeIdentity();
}

SoRayPickAction::~SoRayPickAction() { pickedPoints.truncate(0); }

void SoRayPickAction::setPoint(const SbVec2s &pixel) {
  pixelPoint = pixel;
  normPointUsed = FALSE;
  raySet = rayComputed = FALSE;
  clipToNear = clipToFar = TRUE;
}

void SoRayPickAction::setNormalizedPoint(const SbVec2f &point) {
  normPoint = point;
  normPointUsed = TRUE;
  raySet = rayComputed = FALSE;
  clipToNear = clipToFar = TRUE;
}

void SoRayPickAction::setRadius(float pixels) {
  radius = pixels;
  raySet = rayComputed = FALSE;
}

void SoRayPickAction::setRay(const SbVec3f &start, const SbVec3f &direction, float nearDistance, float farDistance) {
  raySet = TRUE;
  clipToNear = nearDistance >= 0;
  // 1.1 merely gives perspective a near plane to build with; as clipToNear is FALSE,
  // isBetweenPlanes does not compare against it. The far value of 10 works likewise.
  if (!clipToNear) nearDistance = 1.1f;
  clipToFar = farDistance >= 0;
  if (!clipToFar) farDistance = 10.0f;
  // The angle of 0 shrinks the volume to a line. It starts at the origin looking down -z, so it is
  // moved to start and then turned from -z to direction.
  worldVolume.perspective(0.0f, 1.0f, nearDistance, farDistance);
  worldVolume.translateCamera(start);
  worldVolume.rotateCamera(SbRotation(SbVec3f(0, 0, -1), direction));
}

SoPickedPoint *SoRayPickAction::getPickedPoint(int index) const {
  return (index >= 0 && index < pickedPoints.getLength()) ? pickedPoints[index] : nullptr;
}

void SoRayPickAction::beginTraversal(SoNode *node) {
  // A given ray enters the state before any node is met, and computeWorldSpaceRay returns early
  // for it, so a camera calling that does not replace it.
  if (raySet) SoPickRayElement::set(getState(), worldVolume);
  pickedPoints.truncate(0);
  SoPickAction::beginTraversal(node);
}

void SoRayPickAction::computeWorldSpaceRay() {
  if (raySet) return;
  SoState *state = getState();
  const SbViewportRegion &vp = SoViewportRegionElement::get(state);
  const SbViewVolume &volume = SoViewVolumeElement::get(state);
  const SbVec2s &size = vp.getViewportSizePixels();
  float sx = size[0] > 0 ? 1.0f / size[0] : 0.0f;
  float sy = size[1] > 0 ? 1.0f / size[1] : 0.0f;
  // The larger scale wins: with a 200 by 100 viewport sx is 0.005 and sy 0.01, so a radius of 5
  // gives r = 0.05, which is 10 pixels across and 5 up.
  float r = radius * (sx > sy ? sx : sy);
  if (!normPointUsed) {
    const SbVec2s &origin = vp.getViewportOriginPixels();
    normPoint.setValue(sx * (pixelPoint[0] - origin[0]), sy * (pixelPoint[1] - origin[1]));
  }
  worldVolume = volume.narrow(normPoint[0] - r, normPoint[1] - r, normPoint[0] + r, normPoint[1] + r);
  SoPickRayElement::set(state, worldVolume);
  rayComputed = TRUE;
}

SbBool SoRayPickAction::hasWorldSpaceRay() const {
  if (raySet) return TRUE;
  if (!rayComputed) return FALSE;
  // rayComputed can still be TRUE from an earlier traversal, so the view volume must also have
  // been set in the current state, which shows as an instance lying above another.
  const SoElement *top = getState()->getConstElement(SoViewVolumeElement::getClassStackIndex());
  return top != nullptr && top->getNextInStack() != nullptr;
}

void SoRayPickAction::setObjectSpace() {
  extraMatrixUsed = FALSE;
  computeObjectSpace();
}

void SoRayPickAction::setObjectSpace(const SbMatrix &matrix) {
  extraMatrixUsed = TRUE;
  // The matrix leads into object space while the ray has to go the other way, so the inverse is
  // stored and applied after worldToObj.
  extraMatrix = matrix.inverse();
  computeObjectSpace();
}

void SoRayPickAction::computeObjectSpace() {
  SoState *state = getState();
  const SbMatrix &model = SoModelMatrixElement::get(state);
  if (!(model == objToWorld)) {
    objToWorld = model;
    worldToObj = model.inverse();
  }
  objVolume = SoPickRayElement::get(state);
  objVolume.transform(extraMatrixUsed ? worldToObj * extraMatrix : worldToObj);
  SbVec3f center;
  if (raySet) {
    center = objVolume.getProjectionPoint() + objVolume.getProjectionDirection();
  } else {
    const SbVec3f &ll = objVolume.getLowerLeft();
    center = ll + ((objVolume.getUpperLeft() - ll) + (objVolume.getLowerRight() - ll)) * 0.5f;
  }
  if (objVolume.getProjectionType() == SbViewVolume::PERSPECTIVE) {
    objLine.setValue(objVolume.getProjectionPoint(), center);
  } else if (objVolume.getNearDist() == 0.0f) {
    // With a near distance of 0, stepping back would give two equal points and no line, so the
    // second point lies ahead instead.
    objLine.setValue(center, center + objVolume.getProjectionDirection());
  } else {
    objLine.setValue(center - objVolume.getProjectionDirection() * objVolume.getNearDist(), center);
  }
}

SbBool SoRayPickAction::intersect(const SbVec3f &v0, const SbVec3f &v1, const SbVec3f &v2, SbVec3f &point,
                                  SbVec3f &barycentric, SbBool &front) const {
  // Triangles are tested against the centre line alone, so the radius does not widen the pick for
  // them; segments and points below use the whole volume.
  return objLine.intersect(v0, v1, v2, point, barycentric, front) && isBetweenPlanes(point);
}

SbBool SoRayPickAction::intersect(const SbVec3f &v0, const SbVec3f &v1, SbVec3f &point) const {
  return objVolume.intersect(v0, v1, point);
}

SbBool SoRayPickAction::intersect(const SbVec3f &point) const { return objVolume.intersect(point); }

SbBool SoRayPickAction::intersect(const SbBox3f &box) const { return objVolume.intersect(box); }

SbBool SoRayPickAction::isBetweenPlanes(const SbVec3f &objectPoint) const {
  SbVec3f w;
  objToWorld.multVecMatrix(objectPoint, w);
  float d = (w - worldVolume.getProjectionPoint()).dot(worldVolume.getProjectionDirection());
  if (clipToNear && d < worldVolume.getNearDist()) return FALSE;
  if (clipToFar && d > worldVolume.getNearDist() + worldVolume.getDepth()) return FALSE;
  const SoClipPlaneElement *planes = SoClipPlaneElement::getInstance(getState());
  if (planes != nullptr)
    for (int i = 0; i < planes->getNum(); i++)
      if (!planes->get(i, TRUE).isInHalfSpace(w)) return FALSE;
  return TRUE;
}

float SoRayPickAction::depthOf(const SoPickedPoint *pp) const {
  return pp->getPoint().dot(worldVolume.getProjectionDirection());
}

SoPickedPoint *SoRayPickAction::addIntersection(const SbVec3f &objectPoint) {
  SoPickedPoint *pp = new SoPickedPoint(getCurPath(), getState(), objectPoint);
  float depth = depthOf(pp);
  if (pickAll) {
    // Stops at the first deeper entry, so equal depths keep their order of arrival: a new 5 among
    // 2, 5, 8 goes in at index 2.
    int i = 0;
    while (i < pickedPoints.getLength() && !(depth < depthOf(pickedPoints[i]))) i++;
    pickedPoints.insert(pp, i);
    return pp;
  }
  if (pickedPoints.getLength() > 0) {
    if (!(depth < depthOf(pickedPoints[0]))) {
      delete pp;
      return nullptr;
    }
    pickedPoints.set(0, pp);
    return pp;
  }
  pickedPoints.append(pp);
  return pp;
}

float SoRayPickAction::rayDistance(const SbVec3f &start, const SbVec3f &direction, const SbVec3f &point) {
  int k = 0;
  // Dividing by the largest component avoids a small divisor. Direction (0,0,-2) from the origin
  // to (0,0,-6) gives 3, counted in lengths of direction.
  for (int i = 1; i < 3; i++)
    if (std::fabs(direction[i]) > std::fabs(direction[k])) k = i;
  if (direction[k] == 0.0f) return 0.0f;
  return (point[k] - start[k]) / direction[k];
}
