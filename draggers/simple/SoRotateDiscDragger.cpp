/*
 * Turns the dragger about its local Z axis as the locater moves in a plane parallel to XY through
 * the picked point. The start of a drag places that plane, and each motion measures the angle
 * between the start and present directions from the axis and applies it to the matrix held at the
 * start. The rotation field and the motion matrix update each other through the value-changed
 * callback and the field sensor, so either may be changed from outside a drag.
 */
#include "SoRotateDiscDragger.h"

#include <cmath>
#include <cstring>

#include "SbLine.h"
#include "SbPlane.h"
#include "SoFieldSensor.h"
#include "SoSeparator.h"
#include "SoSwitch.h"
#include "oneMotion.h"
#include "rotateGeometry.h"

SO_KIT_SOURCE(SoRotateDiscDragger);

#define AXIS "NormalBinding { value DEFAULT } Coordinate3 { point [ 0 0 -1.25, 0 0 1.25 ] } LineSet { }"

// The default geometry: a flat cylinder cage in the XY plane with an invisible box and cylinder
// that ease picking.
const char SoRotateDiscDragger::geomBuffer[] =
    "#Tessarin V2.0 ascii\n"
    "Separator {\n"
    GLIMMORA_CIRCLE_GROUP("ROTATE_DISC_DRAGGER_Y_CIRCLE")
    " DEF ROTATE_DISC_DRAGGER_Y_CYLINDER Group {\n" GLIMMORA_CAGE_CORE("ROTATE_DISC_DRAGGER_Y_CIRCLE") " }\n"
    " DEF rotateDiscRotator Separator { renderCaching ON " GLIMMORA_GREY "\n"
    "  LightModel { model PHONG } Texture2 { }\n"
    "  Separator { DrawStyle { style INVISIBLE } Complexity { value 0.01 } Cube { width 2.2 height 2.2 depth 2.2 } }\n"
    "  RotationXYZ { axis X angle 1.57079 } Scale { scaleFactor 1.73 0.1 1.73 } USE ROTATE_DISC_DRAGGER_Y_CYLINDER\n"
    "  DrawStyle { style INVISIBLE } Complexity { value 0.3 } Cylinder { } }\n"
    " DEF rotateDiscRotatorActive Separator { renderCaching ON " GLIMMORA_YELLOW "\n"
    "  LightModel { model PHONG } Texture2 { }\n"
    "  Separator { DrawStyle { style LINES lineWidth 1 } Complexity { value 0.01 } Cube { width 2.2 height 2.2 depth 2.2 } }\n"
    "  RotationXYZ { axis X angle 1.57079 } Scale { scaleFactor 1.73 0.1 1.73 } USE ROTATE_DISC_DRAGGER_Y_CYLINDER\n"
    "  DrawStyle { style INVISIBLE } Complexity { value 0.3 } Cylinder { } }\n"
    GLIMMORA_FEEDBACK("rotateDiscFeedback", GLIMMORA_VIOLET, AXIS)
    GLIMMORA_FEEDBACK("rotateDiscFeedbackActive", GLIMMORA_BRIGHT_VIOLET, AXIS)
    "}\n";

#undef AXIS

void SoRotateDiscDragger::initClass() { SO_KIT_INIT_CLASS(SoRotateDiscDragger, SoDragger, "RotateDiscDragger"); }

SoRotateDiscDragger::SoRotateDiscDragger() {
  SO_KIT_CONSTRUCTOR(SoRotateDiscDragger);
  // The macro lists the resting geometry before the active one in both switches, which is what
  // makes child 0 the resting and child 1 the active look in showOneMotionActive.
  GLIMMORA_ONE_MOTION_CATALOG(rotatorSwitch, rotator, rotatorActive);
  if (firstInstance) readDefaultParts("rotateDiscDragger.tsr", geomBuffer, static_cast<int>(std::strlen(geomBuffer)));
  SO_KIT_ADD_FIELD(rotation, (0.0f, 0.0f, 0.0f, 1.0f));
  SO_KIT_INIT_INSTANCE();

  setOneMotionLooks(this, "rotator", "rotateDisc");

  showOneMotionActive(rotatorSwitch, feedbackSwitch, FALSE);

  // FALSE keeps the plane as dragStart sets it instead of turning it towards the eye.
  planeProjector = new SbPlaneProjector(FALSE);

  fieldSensor = wireOneMotion(this, &startCB, &motionCB, &doneCB, &valueChangedCB, &fieldSensorCB);

  // Comes last because it hands on fieldSensor, which wireOneMotion has just created.
  setUpConnections(TRUE, TRUE);
}

SoRotateDiscDragger::~SoRotateDiscDragger() {
  delete planeProjector;
  delete fieldSensor;
}

SbBool SoRotateDiscDragger::setUpConnections(SbBool onOff, SbBool doItAlways) {
  return setUpFieldConnections(onOff, doItAlways, fieldSensor, &rotation);
}

void SoRotateDiscDragger::dragFinish() { showOneMotionActive(rotatorSwitch, feedbackSwitch, FALSE); }

void SoRotateDiscDragger::startCB(void *, SoDragger *d) { static_cast<SoRotateDiscDragger *>(d)->dragStart(); }
void SoRotateDiscDragger::motionCB(void *, SoDragger *d) { static_cast<SoRotateDiscDragger *>(d)->drag(); }
void SoRotateDiscDragger::doneCB(void *, SoDragger *d) { static_cast<SoRotateDiscDragger *>(d)->dragFinish(); }

void SoRotateDiscDragger::valueChangedCB(void *, SoDragger *d) {
  SoRotateDiscDragger *m = static_cast<SoRotateDiscDragger *>(d);
  SbVec3f t, s;
  SbRotation r;
  // Only r is used; the field holds no translation or scale.
  m->splitMotionMatrix(t, r, s);
  setFieldQuietly(m->fieldSensor, m->rotation, r);
}

void SoRotateDiscDragger::fieldSensorCB(void *data, SoSensor *) {
  static_cast<SoRotateDiscDragger *>(data)->takeFieldsIntoMotionMatrix();
}

void SoRotateDiscDragger::dragStart() {
  showOneMotionActive(rotatorSwitch, feedbackSwitch, TRUE);
  const SbVec3f p = getLocalStartingPoint();
  // The closest point on the Z axis has the picked point's height, so the plane goes through the
  // pick: (3, 4, 2) gives (0, 0, 2) and the plane z = 2. A plane at z = 0 would shift the
  // projected point sideways under a slanted view.
  const SbVec3f c = SbLine(SbVec3f(0, 0, 0), SbVec3f(0, 0, 1)).getClosestPoint(p);
  planeProjector->setPlane(SbPlane(SbVec3f(0, 0, 1), c));
}

void SoRotateDiscDragger::drag() {
  SbVec3f q;
  // When the locater misses the plane, the matrix keeps its last value.
  if (!projectLocater(planeProjector, q)) return;
  const SbVec3f p = getLocalStartingPoint();
  // Dropping z keeps the turn about Z: a start of (1, 0, 2) and a present point of (0, 1, 2)
  // become (1, 0, 0) and (0, 1, 0), a quarter turn about +Z. With z left in, the axis between them
  // would be tilted. The distance from the axis does not affect the angle.
  const SbVec3f from(p[0], p[1], 0), to(q[0], q[1], 0);
  // A point on the axis has no direction to turn from or to.
  if (from.length() == 0.0f || to.length() == 0.0f) return;
  // Built on the start matrix, so each motion replaces the previous turn of this drag instead of
  // adding to it.
  setMotionMatrix(appendRotation(getStartMotionMatrix(), SbRotation(from, to), SbVec3f(0, 0, 0)));
}
