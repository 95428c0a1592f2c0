#include "SoXtConstrainedViewer.h"

#include <cmath>

#include "SbMatrix.h"
#include "SbRotation.h"
#include "SbViewportRegion.h"
#include "SoCamera.h"
#include "SoGetBoundingBoxAction.h"
#include "SoPickedPoint.h"
#include "SoRayPickAction.h"
#include "SoSeparator.h"

namespace {

const float kMinTilt = 0.0872665f;  // 5 degrees
const float kMaxTilt = 3.0543262f;  // 175 degrees
// The sine of the angle between the view and the up direction below which
// the camera counts as looking straight along up (about 0.06 degrees).
const float kAlongUpTolerance = 1.0e-3f;

SbVec3f matrixRow(const SbMatrix &m, int row) { return SbVec3f(m[row][0], m[row][1], m[row][2]); }

// The camera's view direction (minus the third row of its orientation).
SbVec3f viewDirection(const SoCamera *cam) {
  SbMatrix m;
  cam->orientation.getValue().getValue(m);
  return -matrixRow(m, 2);
}

}  // namespace

SoXtConstrainedViewer::SoXtConstrainedViewer(Widget parent, const char *name, SbBool buildInsideParent,
                                             SoXtFullViewer::BuildFlag flag, SoXtViewer::Type type, SbBool buildNow)
    : SoXtFullViewer(parent, name, buildInsideParent, flag, type, FALSE) {
  sceneSize = 0.0f;
  sceneHeight = 0.0f;
  upDirection.setValue(0.0f, 1.0f, 0.0f);
  homeUpDirection = upDirection;
  setBottomWheelString("");
  setLeftWheelString("Tilt");
  setRightWheelString("Dolly");
  if (buildNow) setBaseWidget(buildWidget(getParentWidget()));
}

SoXtConstrainedViewer::~SoXtConstrainedViewer() {}

void SoXtConstrainedViewer::setSceneGraph(SoNode *newScene) {
  SoXtFullViewer::setSceneGraph(newScene);
  if (newScene == nullptr) {
    sceneBox.makeEmpty();
    sceneSize = sceneHeight = 0.0f;
    return;
  }
  SoGetBoundingBoxAction bba{SbViewportRegion(getGlxSize())};
  bba.apply(viewerRoot);
  sceneBox = bba.getBoundingBox();
  if (sceneBox.isEmpty()) {
    sceneSize = sceneHeight = 0.0f;
    return;
  }
  float dx = 0.0f, dy = 0.0f, dz = 0.0f;
  sceneBox.getSize(dx, dy, dz);
  sceneSize = dx > dz ? dx : dz;
  sceneHeight = dy;
}

void SoXtConstrainedViewer::checkForCameraUpConstrain() {
  if (camera == nullptr) return;
  SbRotation orient = camera->orientation.getValue();
  SbMatrix m;
  orient.getValue(m);
  SbVec3f dir = -matrixRow(m, 2);
  SbVec3f xAxis = matrixRow(m, 0);
  SbVec3f newX = dir.cross(upDirection);
  // Looking along the up direction: any roll is as level as another, and
  // the camera keeps its own. A view written as a quarter turn (1.5708)
  // ends a hair past the vertical, where the level sideways direction is a
  // rounding remnant of no meaning: it is taken as looking along up too.
  if (newX.length() < kAlongUpTolerance) return;
  newX.normalize();
  // A camera tipped just past straight down (or up) finds its level x
  // axis opposite its own: that is half a roll about the view direction,
  // never a turn that points the camera elsewhere.
  dir.normalize();
  const SbRotation level =
      xAxis.dot(newX) < -0.99999f ? SbRotation(dir, static_cast<float>(M_PI)) : SbRotation(xAxis, newX);
  camera->orientation = orient * level;
}

void SoXtConstrainedViewer::setUpDirection(const SbVec3f &newUpDirection) {
  // A zero vector (a degenerate normal) is no direction.
  if (newUpDirection.length() == 0.0f) return;
  SbRotation r(upDirection, newUpDirection);
  upDirection = newUpDirection;
  upDirection.normalize();
  if (camera == nullptr) return;
  camera->orientation = r * camera->orientation.getValue();
  checkForCameraUpConstrain();
}

void SoXtConstrainedViewer::findUpDirection(const SbVec2s &mouseLocation) {
  if (camera == nullptr) return;
  SoRayPickAction pick{SbViewportRegion(getGlxSize())};
  pick.setPoint(mouseLocation);
  pick.setRadius(1.0f);
  pick.setPickAll(FALSE);
  pick.apply(viewerRoot);
  SoPickedPoint *pp = pick.getPickedPoint();
  if (pp == nullptr) return;
  SbVec3f normal = pp->getNormal();
  if (normal.dot(camera->position.getValue() - pp->getPoint()) < 0.0f) normal.negate();
  setUpDirection(normal);
}

void SoXtConstrainedViewer::setCamera(SoCamera *newCamera) {
  SoXtFullViewer::setCamera(newCamera);
  if (camera != nullptr) checkForCameraUpConstrain();
}

void SoXtConstrainedViewer::changeCameraValues(SoCamera *newCamera) {
  if (camera == nullptr || newCamera == nullptr || camera->getTypeId() != newCamera->getTypeId()) return;
  SoXtFullViewer::changeCameraValues(newCamera);
  checkForCameraUpConstrain();
}

void SoXtConstrainedViewer::saveHomePosition() {
  SoXtFullViewer::saveHomePosition();
  homeUpDirection = upDirection;
}

void SoXtConstrainedViewer::resetToHomePosition() {
  SoXtFullViewer::resetToHomePosition();
  upDirection = homeUpDirection;
}

void SoXtConstrainedViewer::tiltCamera(float deltaAngle) {
  if (camera == nullptr) return;
  SbVec3f dir = viewDirection(camera);
  SbRotation toUp(dir, upDirection);
  SbVec3f axis;
  float a = 0.0f;
  toUp.getValue(axis, a);
  if (a > static_cast<float>(M_PI)) a -= 2.0f * static_cast<float>(M_PI);
  if (a < -static_cast<float>(M_PI)) a += 2.0f * static_cast<float>(M_PI);
  if (a < 0.0f) {
    a = -a;
    axis.negate();
  }
  if ((a <= kMinTilt && deltaAngle > 0.0f) || (a >= kMaxTilt && deltaAngle < 0.0f)) return;
  if (deltaAngle > 0.0f && deltaAngle > a - kMinTilt) deltaAngle = a - kMinTilt;
  if (deltaAngle < 0.0f && deltaAngle < a + kMinTilt - static_cast<float>(M_PI))
    deltaAngle = a + kMinTilt - static_cast<float>(M_PI);
  camera->orientation = camera->orientation.getValue() * SbRotation(axis, deltaAngle);
}

void SoXtConstrainedViewer::dollyCamera(float dist) {
  if (camera == nullptr) return;
  camera->position = camera->position.getValue() + viewDirection(camera) * dist;
}

void SoXtConstrainedViewer::bottomWheelMotion(float value) {
  if (camera != nullptr)
    camera->orientation = camera->orientation.getValue() * SbRotation(upDirection, bottomWheelValue - value);
  bottomWheelValue = value;
}

void SoXtConstrainedViewer::leftWheelMotion(float value) {
  tiltCamera(leftWheelValue - value);
  leftWheelValue = value;
}

void SoXtConstrainedViewer::rightWheelMotion(float value) {
  dollyCamera((value - rightWheelValue) * sceneSize * 0.1f);
  rightWheelValue = value;
}
