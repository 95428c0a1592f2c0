// The viewers' camera flights and seeking (BrowserViewer.h): a timed flight
// to a camera, eased at both ends, and the flight to a point sought.
#include "BrowserViewer.h"

#include <cmath>

#include "SoCamera.h"
#include "SoXtConstrainedViewer.h"
#include "SoXtFullViewer.h"
#include "VrmlSeparator.h"

namespace {

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1 with zero slope at both ends; 0.25 gives about 0.146. Past 1
// it would turn back, so callers keep t within 0 to 1.
float eased(float t) { return 0.5f - 0.5f * static_cast<float>(std::cos(M_PI * t)); }

}  // namespace

template <class Base>
void BrowserViewer<Base>::animateToCamera(SoCamera *from, SoCamera *to, float seconds) {
  SoCamera *cam = this->camera;
  // Without two cameras of the viewer's own type there is nothing to blend, so the camera is set
  // at once. The last test is false only for a NaN duration. Outside walkKind a zero duration goes
  // on, and stepCamera() finishes it in one step.
  if (to == nullptr || from == nullptr || cam == nullptr || to->getTypeId() != cam->getTypeId() ||
      from->getTypeId() != to->getTypeId() || (walkKind && seconds <= 1.0f / 60.0f) || !(seconds == seconds)) {
    this->setCamera(to);
    return;
  }
  prepareFlight(to);
  Base::setCamera(to);
  animStart = SbTime::getTimeOfDay();
  animDuration = seconds;
  this->seekFromPosition = from->position.getValue();
  this->seekFromOrientation = from->orientation.getValue();
  fromNear = from->nearDistance.getValue();
  fromFar = from->farDistance.getValue();
  fromFocal = from->focalDistance.getValue();
  fromHeight = this->getCameraHeight(from);
  // The end is read before the writes below: the viewer's camera may now be this very node, and
  // they put the start's values into it.
  this->seekToPosition = to->position.getValue();
  this->seekToOrientation = to->orientation.getValue();
  toNear = to->nearDistance.getValue();
  toFar = to->farDistance.getValue();
  toFocal = to->focalDistance.getValue();
  toHeight = this->getCameraHeight(to);
  cam = this->camera;
  // Back to the start, so that a picture drawn before the first step does not show the
  // destination.
  if (cam != nullptr) {
    cam->position = this->seekFromPosition;
    cam->orientation = this->seekFromOrientation;
    cam->nearDistance = fromNear;
    cam->farDistance = fromFar;
    if (!walkKind) cam->focalDistance = fromFocal;
    this->setCameraHeight(cam, fromHeight);
  }
  switchMode(ANIMATE_MODE);
  this->interactiveCountInc();
}

// Each step blends afresh from the stored ends, so late or skipped steps add no error. With near
// planes 1 and 3, t = 0.25 gives about 1.29.
template <class Base>
void BrowserViewer<Base>::interpolateCameraAnimation(float t) {
  SoCamera *cam = this->camera;
  if (cam == nullptr) return;
  const float s = eased(t);
  cam->orientation = SbRotation::slerp(this->seekFromOrientation, this->seekToOrientation, s);
  levelCamera();
  cam->position = this->seekFromPosition + (this->seekToPosition - this->seekFromPosition) * s;
  cam->nearDistance = fromNear + (toNear - fromNear) * s;
  cam->farDistance = fromFar + (toFar - fromFar) * s;
  if (!walkKind) cam->focalDistance = fromFocal + (toFocal - fromFocal) * s;
  this->setCameraHeight(cam, fromHeight + (toHeight - fromHeight) * s);
}

template <class Base>
int BrowserViewer<Base>::isAnimating() {
  return mode == ANIMATE_MODE || (!walkKind && mode == 7) || seekAnimating;
}

template <class Base>
void BrowserViewer<Base>::stopAnimating() {
  if (isAnimating()) switchMode(IDLE_MODE);
}

template <class Base>
SbBool BrowserViewer<Base>::changePickabilityAndSeekToPoint(const SbVec2s &p) {
  // The former value is put back afterwards, not 0, so a caller that had already forced traversal
  // keeps it.
  const int savedForce = VrmlSeparator::forcePickTraversal;
  VrmlSeparator::forcePickTraversal = 1;
  showDashboard(FALSE);
  SbBool ok = this->seekToPoint(p);
  if (!walkKind && !ok && !(shiftDown && numHeldKeys == 0)) this->setViewing(FALSE);
  showDashboard(TRUE);
  VrmlSeparator::forcePickTraversal = savedForce;
  return ok;
}

// The first call of a seek, marked by seekStarting, fixes both ends from the camera as it stands;
// later calls only blend between them.
template <class Base>
void BrowserViewer<Base>::interpolateSeekAnimation(float t) {
  SoCamera *cam = this->camera;
  if (cam == nullptr) return;
  seekAnimating = 1;
  if (this->seekStarting) {
    this->seekFromPosition = cam->position.getValue();
    this->seekFromOrientation = cam->orientation.getValue();
    if (!walkKind) fromFocal = cam->focalDistance.getValue();
    float d = this->seekDistance;
    // As a percentage, 50 from 20 units away ends 10 units from the point.
    if (this->seekDistanceIsPercentage)
      d = (this->seekPoint - cam->position.getValue()).length() * this->seekDistance / 100.0f;
    if (this->seekToPointMode) {
      const SbVec3f v = -axisOf(this->seekFromOrientation, 2);
      const SbVec3f target = this->seekPoint - cam->position.getValue();
      // A camera already at the point has no direction to turn to and keeps its orientation.
      this->seekToOrientation =
          target.length() > 0.0f ? this->seekFromOrientation * SbRotation(v, target) : this->seekFromOrientation;
      // The camera is borrowed to level the end orientation; the blend below overwrites it before
      // this call ends.
      if (walkKind) {
        cam->orientation = this->seekToOrientation;
        levelCamera();
        this->seekToOrientation = cam->orientation.getValue();
      }
    } else {
      this->seekToOrientation = this->seekFromOrientation;
    }
    // Backs off from the point by d against the view direction, leaving the point at the focal
    // distance.
    this->seekToPosition = this->seekPoint + axisOf(this->seekToOrientation, 2) * d;
    if (!walkKind) toFocal = (this->seekToPosition - this->seekPoint).length();
    this->seekStarting = FALSE;
  }
  const float s = eased(t);
  cam->orientation = SbRotation::slerp(this->seekFromOrientation, this->seekToOrientation, s);
  cam->position = this->seekFromPosition + (this->seekToPosition - this->seekFromPosition) * s;
  if (!walkKind) cam->focalDistance = fromFocal + (toFocal - fromFocal) * s;
  if (t >= 1.0f) {
    seekAnimating = 0;
    switchMode(IDLE_MODE);
    if (shiftDown && altDown) switchMode(SEEK_MODE);
    if (walkKind) this->interactiveCountDec();
  }
  doCameraAnimation();
}

// The member bodies live in this source file, so both viewer kinds must be instantiated here for
// other files to link.
template class BrowserViewer<SoXtFullViewer>;
template class BrowserViewer<SoXtConstrainedViewer>;
