/*
 * Turns a locater drag along a ray from the local origin into one factor for X, Y and Z. The
 * callbacks given to wireOneMotion bring each drag through dragStart, which fixes the ray, then
 * drag, which measures along it and sets the motion matrix, and finally dragFinish, which restores
 * the idle look. The scaleFactor field follows the matrix through valueChangedCB, and the matrix
 * follows the field through fieldSensorCB. The ray lives in lineProjector between calls, so drag
 * depends on the dragStart before it.
 */
#include "SoScaleUniformDragger.h"

#include <cmath>
#include <cstring>

#include "SbLine.h"
#include "SbRotation.h"
#include "SoFieldSensor.h"
#include "SoSeparator.h"
#include "SoSwitch.h"
#include "oneMotion.h"
#include "scaleRatio.h"

SO_KIT_SOURCE(SoScaleUniformDragger);

// The default geometry: a small cube at each corner of the box +-1.1.
const char SoScaleUniformDragger::geomBuffer[] =
    "#Tessarin V2.0 ascii\n"
    "Separator {\n"
    " DEF SCALE_UNIFORM_DRAGGER_SCALING_OBJECT Group { Complexity { value 0.01 }\n"
    "  Translation { translation -1.1 1.1 1.1 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    "  Translation { translation 2.2 0 0 } Cube { width 0.1 height 0.1 depth 0.1 } Translation { translation 0 -2.2 0 "
    "} Cube { width 0.1 height 0.1 depth 0.1 }\n"
    "  Translation { translation -2.2 0 0 } Cube { width 0.1 height 0.1 depth 0.1 } Translation { translation 0 2.2 "
    "-2.2 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    "  Translation { translation 2.2 0 0 } Cube { width 0.1 height 0.1 depth 0.1 } Translation { translation 0 -2.2 0 "
    "} Cube { width 0.1 height 0.1 depth 0.1 }\n"
    "  Translation { translation -2.2 0 0 } Cube { width 0.1 height 0.1 depth 0.1 } }\n"
    " DEF scaleUniformScaler Separator { renderCaching ON\n"
    "  Material { diffuseColor 0.5 0.5 0.5 emissiveColor 0.5 0.5 0.5 } DrawStyle { lineWidth 2 }\n"
    "  LightModel { model PHONG } Texture2 { } USE SCALE_UNIFORM_DRAGGER_SCALING_OBJECT }\n"
    " DEF scaleUniformScalerActive Separator { renderCaching ON\n"
    "  Material { diffuseColor 0.5 0.5 0 emissiveColor 0.5 0.5 0 } LightModel { model PHONG } Texture2 { }\n"
    "  Complexity { value 0.01 } DrawStyle { style LINES lineWidth 1 } Cube { width 2.2 height 2.2 depth 2.2 }\n"
    "  DrawStyle { } USE SCALE_UNIFORM_DRAGGER_SCALING_OBJECT }\n"
    " DEF SCALE_UNIFORM_DRAGGER_FEEDBACK Group { NormalBinding { value DEFAULT }\n"
    "  Coordinate3 { point [ -1.25 0 0, 1.25 0 0 ] } LineSet { }\n"
    "  Coordinate3 { point [ 0 -1.25 0, 0 1.25 0 ] } LineSet { }\n"
    "  Coordinate3 { point [ 0 0 -1.25, 0 0 1.25 ] } LineSet { } }\n"
    " DEF scaleUniformFeedback Separator { renderCaching ON PickStyle { style UNPICKABLE }\n"
    "  Material { diffuseColor 0.25 0.05 0.36 emissiveColor 0.25 0.05 0.36 } DrawStyle { lineWidth 2 }\n"
    "  LightModel { model PHONG } Texture2 { } USE SCALE_UNIFORM_DRAGGER_FEEDBACK }\n"
    " DEF scaleUniformFeedbackActive Separator { renderCaching ON PickStyle { style UNPICKABLE }\n"
    "  Material { diffuseColor 0.36 0.05 0.44 emissiveColor 0.36 0.05 0.44 } DrawStyle { lineWidth 2 }\n"
    "  LightModel { model PHONG } Texture2 { } USE SCALE_UNIFORM_DRAGGER_FEEDBACK }\n"
    "}\n";

void SoScaleUniformDragger::initClass() { SO_KIT_INIT_CLASS(SoScaleUniformDragger, SoDragger, "ScaleUniformDragger"); }

SoScaleUniformDragger::SoScaleUniformDragger() {
  SO_KIT_CONSTRUCTOR(SoScaleUniformDragger);
  GLIMMORA_ONE_MOTION_CATALOG(scalerSwitch, scaler, scalerActive);
  // Only the first instance reads the parts; the text's length is taken without its closing null
  // byte.
  if (firstInstance) readDefaultParts("scaleUniformDragger.tsr", geomBuffer, static_cast<int>(std::strlen(geomBuffer)));
  // A factor of 1 on each axis is the neutral scale, so a new dragger doesn't resize anything.
  SO_KIT_ADD_FIELD(scaleFactor, (1.0f, 1.0f, 1.0f));
  SO_KIT_INIT_INSTANCE();

  // Ties the kit's parts to the names in geomBuffer that begin with "scaleUniform", such as
  // scaleUniformScalerActive.
  setOneMotionLooks(this, "scaler", "scaleUniform");

  showOneMotionActive(scalerSwitch, feedbackSwitch, FALSE);

  lineProjector = new SbLineProjector;

  // The sensor has to exist before setUpConnections below hands it on.
  fieldSensor = wireOneMotion(this, &startCB, &motionCB, &finishCB, &valueChangedCB, &fieldSensorCB);

  setUpConnections(TRUE, TRUE);
}

SoScaleUniformDragger::~SoScaleUniformDragger() {
  delete lineProjector;
  // Deleted while the field is still alive, since members are destroyed after this body.
  delete fieldSensor;
}

SbBool SoScaleUniformDragger::setUpConnections(SbBool onOff, SbBool doItAlways) {
  return setUpFieldConnections(onOff, doItAlways, fieldSensor, &scaleFactor);
}

void SoScaleUniformDragger::dragStart() {
  showOneMotionActive(scalerSwitch, feedbackSwitch, TRUE);
  SbVec3f p = getLocalStartingPoint();
  // The origin is the centre of scaling, so the ray from it through the grabbed point is the path
  // that point takes as the dragger grows or shrinks.
  lineProjector->setLine(SbLine(SbVec3f(0, 0, 0), p));
}

void SoScaleUniformDragger::drag() {
  SbVec3f q;
  // When the projection fails, the move is ignored and the scale reached so far remains.
  if (!projectLocater(lineProjector, q)) return;
  // The points need no reference subtracted, because the ray starts at the origin and they are
  // already offsets from it. A corner grabbed at (1.1, 1.1, 1.1) and moved to (2.2, 2.2, 2.2) is
  // then twice as far out.
  const float f = draggerUniformScaleRatio(getLocalStartingPoint(), q);
  // The same f on all three axes keeps the proportions. The base is the matrix from the start of
  // the drag, as f compares with the start point and already contains the earlier moves.
  setMotionMatrix(appendScale(getStartMotionMatrix(), SbVec3f(f, f, f), SbVec3f(0, 0, 0)));
}

// Leaves the matrix alone, so the scale of the last move stands after the drag.
void SoScaleUniformDragger::dragFinish() { showOneMotionActive(scalerSwitch, feedbackSwitch, FALSE); }

void SoScaleUniformDragger::startCB(void *, SoDragger *d) { static_cast<SoScaleUniformDragger *>(d)->dragStart(); }
void SoScaleUniformDragger::motionCB(void *, SoDragger *d) { static_cast<SoScaleUniformDragger *>(d)->drag(); }
void SoScaleUniformDragger::finishCB(void *, SoDragger *d) { static_cast<SoScaleUniformDragger *>(d)->dragFinish(); }

// Runs on matrix changes from drag() as well as from elsewhere, which is how the field keeps up
// during a drag.
void SoScaleUniformDragger::valueChangedCB(void *, SoDragger *d) {
  SoScaleUniformDragger *m = static_cast<SoScaleUniformDragger *>(d);
  SbVec3f t, s;
  SbRotation r;
  m->splitMotionMatrix(t, r, s);
  // Passing the sensor with the field lets the write be kept from coming back through
  // fieldSensorCB.
  setFieldQuietly(m->fieldSensor, m->scaleFactor, s);
}

void SoScaleUniformDragger::fieldSensorCB(void *data, SoSensor *) {
  static_cast<SoScaleUniformDragger *>(data)->takeFieldsIntoMotionMatrix();
}
