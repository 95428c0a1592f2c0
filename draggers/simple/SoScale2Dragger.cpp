/*
 * Turns a locater drag in a plane parallel to local XY into separate X and Y scale factors.
 * dragStart lays the plane through the grabbed point, and drag then compares the start point with
 * the current one, axis by axis, and writes the result to the motion matrix. From there
 * valueChangedCB carries the scale into scaleFactor, while fieldSensorCB goes the other way when
 * the field is set from outside. The projector's plane is the state shared between dragStart and
 * drag, so drag relies on dragStart having run.
 */
#include "SoScale2Dragger.h"

#include <cmath>
#include <cstring>

#include "SbLine.h"
#include "SbPlane.h"
#include "SbRotation.h"
#include "SoFieldSensor.h"
#include "SoSeparator.h"
#include "SoSwitch.h"
#include "oneMotion.h"
#include "scaleRatio.h"

SO_KIT_SOURCE(SoScale2Dragger);

// The default geometry: a small L-shaped knob at each corner of the
// square +-1.1 in XY.
const char SoScale2Dragger::geomBuffer[] =
    "#Tessarin V2.0 ascii\n"
    "Separator {\n"
    " DEF SCALE_2_DRAGGER_KNOB Group { Complexity { value 0.01 } Translation { translation 0.025 0.025 0 } Cube { "
    "width 0.05 height 0.05 depth 0.05 }\n"
    "  Translation { translation 0 -0.05 0 } Cube { width 0.05 height 0.05 depth 0.05 }\n"
    "  Translation { translation -0.05 0 0 } Cube { width 0.05 height 0.05 depth 0.05 } }\n"
    " DEF SCALE_2_DRAGGER_SCALING_KNOBS Separator { renderCaching ON\n"
    "  Separator { Translation { translation 1.1 -1.1 0 } USE SCALE_2_DRAGGER_KNOB }\n"
    "  Separator { Translation { translation -1.1 -1.1 0 } RotationXYZ { axis Z angle -1.57079 } USE "
    "SCALE_2_DRAGGER_KNOB }\n"
    "  Separator { Translation { translation -1.1 1.1 0 } RotationXYZ { axis Z angle 3.14159 } USE "
    "SCALE_2_DRAGGER_KNOB }\n"
    "  Separator { Translation { translation 1.1 1.1 0 } RotationXYZ { axis Z angle 1.57079 } USE SCALE_2_DRAGGER_KNOB "
    "}\n"
    " }\n"
    " DEF scale2Scaler Separator { renderCaching ON Material { diffuseColor 0.5 0.5 0.5 emissiveColor 0.5 0.5 0.5 }\n"
    "  DrawStyle { lineWidth 2 } LightModel { model PHONG } Texture2 { } USE SCALE_2_DRAGGER_SCALING_KNOBS }\n"
    " DEF scale2ScalerActive Separator { renderCaching ON Material { diffuseColor 0.5 0.5 0 emissiveColor 0.5 0.5 0 }\n"
    "  LightModel { model PHONG } Texture2 { } USE SCALE_2_DRAGGER_SCALING_KNOBS\n"
    "  DrawStyle { style LINES lineWidth 1 } Complexity { value 0.01 } Cube { width 2.2 height 2.2 depth 2.2 } }\n"
    " DEF SCALE_2_DRAGGER_FEEDBACK Group { NormalBinding { value DEFAULT }\n"
    "  Coordinate3 { point [ -1.25 0 0, 1.25 0 0 ] } LineSet { }\n"
    "  Coordinate3 { point [ 0 -1.25 0, 0 1.25 0 ] } LineSet { }\n"
    "  Coordinate3 { point [ 0 0 -1.25, 0 0 1.25 ] } LineSet { } }\n"
    " DEF scale2Feedback Separator { renderCaching ON PickStyle { style UNPICKABLE }\n"
    "  Material { diffuseColor 0.25 0.05 0.36 emissiveColor 0.25 0.05 0.36 } DrawStyle { lineWidth 2 }\n"
    "  LightModel { model PHONG } Texture2 { } USE SCALE_2_DRAGGER_FEEDBACK }\n"
    " DEF scale2FeedbackActive Separator { renderCaching ON PickStyle { style UNPICKABLE }\n"
    "  Material { diffuseColor 0.36 0.05 0.44 emissiveColor 0.36 0.05 0.44 } DrawStyle { lineWidth 2 }\n"
    "  LightModel { model PHONG } Texture2 { } USE SCALE_2_DRAGGER_FEEDBACK }\n"
    "}\n";

void SoScale2Dragger::initClass() { SO_KIT_INIT_CLASS(SoScale2Dragger, SoDragger, "Scale2Dragger"); }

SoScale2Dragger::SoScale2Dragger() {
  SO_KIT_CONSTRUCTOR(SoScale2Dragger);
  GLIMMORA_ONE_MOTION_CATALOG(scalerSwitch, scaler, scalerActive);
  // The built-in text goes in beside the file name, with its length counted without the closing
  // null byte.
  if (firstInstance) readDefaultParts("scale2Dragger.tsr", geomBuffer, static_cast<int>(std::strlen(geomBuffer)));
  SO_KIT_ADD_FIELD(scaleFactor, (1.0f, 1.0f, 1.0f));
  SO_KIT_INIT_INSTANCE();

  // The prefix has to match the DEF names in geomBuffer, such as scale2Scaler and
  // scale2FeedbackActive.
  setOneMotionLooks(this, "scaler", "scale2");

  // Comes after SO_KIT_INIT_INSTANCE because it works on the switch parts of this instance.
  showOneMotionActive(scalerSwitch, feedbackSwitch, FALSE);

  // FALSE keeps the projector from turning its plane toward the viewer, so the plane stays as
  // dragStart sets it.
  planeProjector = new SbPlaneProjector(FALSE);

  // The returned sensor belongs to this object and is deleted in the destructor.
  fieldSensor = wireOneMotion(this, &startCB, &motionCB, &finishCB, &valueChangedCB, &fieldSensorCB);

  setUpConnections(TRUE, TRUE);
}

SoScale2Dragger::~SoScale2Dragger() {
  delete planeProjector;
  delete fieldSensor;
}

SbBool SoScale2Dragger::setUpConnections(SbBool onOff, SbBool doItAlways) {
  return setUpFieldConnections(onOff, doItAlways, fieldSensor, &scaleFactor);
}

void SoScale2Dragger::dragStart() {
  showOneMotionActive(scalerSwitch, feedbackSwitch, TRUE);
  // The normal is Z, so all points of the plane share the start point's z and a drag can't produce
  // a Z component.
  planeProjector->setPlane(SbPlane(SbVec3f(0, 0, 1), getLocalStartingPoint()));
}

void SoScale2Dragger::drag() {
  SbVec3f q;
  // A failed projection leaves q without a usable point, so this move is dropped and the earlier
  // scale stays.
  if (!projectLocater(planeProjector, q)) return;
  const SbVec3f p = getLocalStartingPoint();
  // Measured from where the plane meets the Z axis.
  const SbPlane &plane = planeProjector->getPlane();
  SbVec3f c;
  // The line runs from the origin along the plane's normal, which is Z, so c comes out as (0, 0,
  // p.z).
  if (!plane.intersect(SbLine(SbVec3f(0, 0, 0), plane.getNormal()), c)) return;
  // With z cancelled by c, these are the offsets from the Z axis at the start and now. A grab at
  // (1.1, 1.1, 0) moved to (2.2, 0.55, 0) compares 1.1 with 2.2 in X and 1.1 with 0.55 in Y, so
  // one axis can grow while the other shrinks.
  const SbVec3f s = p - c, n = q - c;
  const SbVec3f scale(draggerScaleRatio(s[0], n[0]), draggerScaleRatio(s[1], n[1]), 1.0f);
  // The start matrix is the base for the whole drag, so successive moves don't multiply up. The
  // zero vector makes the local origin the fixed point, in line with the distances measured above.
  setMotionMatrix(appendScale(getStartMotionMatrix(), scale, SbVec3f(0, 0, 0)));
}

void SoScale2Dragger::dragFinish() { showOneMotionActive(scalerSwitch, feedbackSwitch, FALSE); }

void SoScale2Dragger::startCB(void *, SoDragger *d) { static_cast<SoScale2Dragger *>(d)->dragStart(); }
void SoScale2Dragger::motionCB(void *, SoDragger *d) { static_cast<SoScale2Dragger *>(d)->drag(); }
void SoScale2Dragger::finishCB(void *, SoDragger *d) { static_cast<SoScale2Dragger *>(d)->dragFinish(); }

void SoScale2Dragger::valueChangedCB(void *, SoDragger *d) {
  SoScale2Dragger *m = static_cast<SoScale2Dragger *>(d);
  SbVec3f t, s;
  SbRotation r;
  m->splitMotionMatrix(t, r, s);
  // The sensor is passed along with the field because fieldSensorCB would otherwise answer this
  // write by setting the matrix again.
  setFieldQuietly(m->fieldSensor, m->scaleFactor, s);
}

void SoScale2Dragger::fieldSensorCB(void *data, SoSensor *) {
  static_cast<SoScale2Dragger *>(data)->takeFieldsIntoMotionMatrix();
}
