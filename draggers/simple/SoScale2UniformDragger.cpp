/*
 * Turns a locater drag along a ray from the Z axis into one factor shared by X and Y. dragStart
 * finds measureCenter, the reference point on the axis, and sets the projector's line from it
 * through the grabbed point. drag projects onto that line and compares the two offsets from
 * measureCenter, so both members must have been set by dragStart for the current drag. A changed
 * matrix reaches scaleFactor through valueChangedCB, and a changed field reaches the matrix
 * through fieldSensorCB.
 */
#include "SoScale2UniformDragger.h"

#include <cmath>
#include <cstring>

#include "SbLine.h"
#include "SbRotation.h"
#include "SoFieldSensor.h"
#include "SoSeparator.h"
#include "SoSwitch.h"
#include "oneMotion.h"
#include "scaleRatio.h"

SO_KIT_SOURCE(SoScale2UniformDragger);

// The default geometry: a square frame in XY with a small L-shaped knob
// at each corner.
const char SoScale2UniformDragger::geomBuffer[] =
    "#Tessarin V2.0 ascii\n"
    "Separator {\n"
    " DEF SCALE_2_UNIFORM_DRAGGER_KNOB Separator { renderCaching ON Complexity { value 0.01 } Translation { "
    "translation 0.025 0.025 0 } Cube { width 0.05 height 0.05 depth 0.05 }\n"
    "  Translation { translation 0 -0.05 0 } Cube { width 0.05 height 0.05 depth 0.05 }\n"
    "  Translation { translation -0.05 0 0 } Cube { width 0.05 height 0.05 depth 0.05 } }\n"
    " DEF SCALE_2_UNIFORM_DRAGGER_SCALING_FRAME Separator { renderCaching ON Scale { scaleFactor 1.1 1.1 1.1 }\n"
    "  NormalBinding { value DEFAULT } Coordinate3 { point [ -1 1 0, 1 1 0 ] } LineSet { }\n"
    "  Coordinate3 { point [ -1 -1 0, 1 -1 0 ] } LineSet { } Coordinate3 { point [ -1 -1 0, -1 1 0 ] } LineSet { }\n"
    "  Coordinate3 { point [ 1 -1 0, 1 1 0 ] } LineSet { } }\n"
    " DEF SCALE_2_UNIFORM_DRAGGER_SCALING_KNOBS Separator { renderCaching ON\n"
    "  Separator { Translation { translation 1.1 -1.1 0 } USE SCALE_2_UNIFORM_DRAGGER_KNOB }\n"
    "  Separator { Translation { translation -1.1 -1.1 0 } RotationXYZ { axis Z angle -1.57079 } USE "
    "SCALE_2_UNIFORM_DRAGGER_KNOB }\n"
    "  Separator { Translation { translation -1.1 1.1 0 } RotationXYZ { axis Z angle 3.14159 } USE "
    "SCALE_2_UNIFORM_DRAGGER_KNOB }\n"
    "  Separator { Translation { translation 1.1 1.1 0 } RotationXYZ { axis Z angle 1.57079 } USE "
    "SCALE_2_UNIFORM_DRAGGER_KNOB }\n"
    " }\n"
    " DEF scale2UniformScaler Separator { renderCaching ON Material { diffuseColor 0.5 0.5 0.5 emissiveColor 0.5 0.5 "
    "0.5 }\n"
    "  DrawStyle { lineWidth 2 } LightModel { model PHONG } Texture2 { }\n"
    "  USE SCALE_2_UNIFORM_DRAGGER_SCALING_FRAME USE SCALE_2_UNIFORM_DRAGGER_SCALING_KNOBS }\n"
    " DEF scale2UniformScalerActive Separator { renderCaching ON Material { diffuseColor 0.5 0.5 0 emissiveColor 0.5 "
    "0.5 0 }\n"
    "  LightModel { model PHONG } DrawStyle { lineWidth 2 } Texture2 { }\n"
    "  USE SCALE_2_UNIFORM_DRAGGER_SCALING_FRAME USE SCALE_2_UNIFORM_DRAGGER_SCALING_KNOBS\n"
    "  DrawStyle { style LINES lineWidth 1 } Complexity { value 0.01 } Cube { width 2.2 height 2.2 depth 2.2 } }\n"
    " DEF SCALE_2_UNIFORM_DRAGGER_FEEDBACK Group { NormalBinding { value DEFAULT }\n"
    "  Coordinate3 { point [ -1.25 0 0, 1.25 0 0 ] } LineSet { }\n"
    "  Coordinate3 { point [ 0 -1.25 0, 0 1.25 0 ] } LineSet { }\n"
    "  Coordinate3 { point [ 0 0 -1.25, 0 0 1.25 ] } LineSet { } }\n"
    " DEF scale2UniformFeedback Separator { renderCaching ON PickStyle { style UNPICKABLE }\n"
    "  Material { diffuseColor 0.25 0.05 0.36 emissiveColor 0.25 0.05 0.36 } DrawStyle { lineWidth 2 }\n"
    "  LightModel { model PHONG } Texture2 { } USE SCALE_2_UNIFORM_DRAGGER_FEEDBACK }\n"
    " DEF scale2UniformFeedbackActive Separator { renderCaching ON PickStyle { style UNPICKABLE }\n"
    "  Material { diffuseColor 0.36 0.05 0.44 emissiveColor 0.36 0.05 0.44 } DrawStyle { lineWidth 2 }\n"
    "  LightModel { model PHONG } Texture2 { } USE SCALE_2_UNIFORM_DRAGGER_FEEDBACK }\n"
    "}\n";

void SoScale2UniformDragger::initClass() {
  SO_KIT_INIT_CLASS(SoScale2UniformDragger, SoDragger, "Scale2UniformDragger");
}

SoScale2UniformDragger::SoScale2UniformDragger() {
  SO_KIT_CONSTRUCTOR(SoScale2UniformDragger);
  GLIMMORA_ONE_MOTION_CATALOG(scalerSwitch, scaler, scalerActive);
  // Later instances skip the reading, since the default parts are needed once for the class.
  if (firstInstance)
    readDefaultParts("scale2UniformDragger.tsr", geomBuffer, static_cast<int>(std::strlen(geomBuffer)));
  SO_KIT_ADD_FIELD(scaleFactor, (1.0f, 1.0f, 1.0f));
  SO_KIT_INIT_INSTANCE();

  // Part names in geomBuffer such as scale2UniformScaler start with this prefix; the two have to
  // change together.
  setOneMotionLooks(this, "scaler", "scale2Uniform");

  showOneMotionActive(scalerSwitch, feedbackSwitch, FALSE);

  // Gives the point a defined value until the first dragStart replaces it.
  measureCenter.setValue(0, 0, 0);
  lineProjector = new SbLineProjector;

  // The static functions can be passed as plain pointers; they find their object through the
  // dragger or data argument.
  fieldSensor = wireOneMotion(this, &startCB, &motionCB, &finishCB, &valueChangedCB, &fieldSensorCB);

  // Left until last, because it uses the sensor made just above.
  setUpConnections(TRUE, TRUE);
}

SoScale2UniformDragger::~SoScale2UniformDragger() {
  delete lineProjector;
  // The sensor is released before scaleFactor, which as a member lives until the destructor's body
  // has ended.
  delete fieldSensor;
}

SbBool SoScale2UniformDragger::setUpConnections(SbBool onOff, SbBool doItAlways) {
  return setUpFieldConnections(onOff, doItAlways, fieldSensor, &scaleFactor);
}

void SoScale2UniformDragger::dragStart() {
  showOneMotionActive(scalerSwitch, feedbackSwitch, TRUE);
  const SbVec3f p = getLocalStartingPoint();
  // The nearest point of the Z axis has the same z as p, so a grab at (1.1, 1.1, 0.3) gives (0, 0,
  // 0.3).
  measureCenter = SbLine(SbVec3f(0, 0, 0), SbVec3f(0, 0, 1)).getClosestPoint(p);
  // Through the axis and the grabbed point, the line lies flat in z and points straight outward,
  // so moving along it changes the distance from the axis and not the direction.
  lineProjector->setLine(SbLine(measureCenter, p));
}

void SoScale2UniformDragger::drag() {
  SbVec3f q;
  // No point on the line means no change: the matrix keeps the last good scale.
  if (!projectLocater(lineProjector, q)) return;
  // Both offsets lie along the same line. For a grab at (1.1, 1.1, 0.3) and a current point of
  // (2.2, 2.2, 0.3) they are (1.1, 1.1, 0) and (2.2, 2.2, 0), the second twice as long as the
  // first.
  const float f = draggerUniformScaleRatio(getLocalStartingPoint() - measureCenter, q - measureCenter);
  // Z keeps the factor 1. The factor is applied to the matrix from the start of the drag because
  // it is measured from the start point; applying it to the current matrix would count earlier
  // moves again.
  setMotionMatrix(appendScale(getStartMotionMatrix(), SbVec3f(f, f, 1), SbVec3f(0, 0, 0)));
}

// Only the looks change back; the matrix keeps what the last drag() set.
void SoScale2UniformDragger::dragFinish() { showOneMotionActive(scalerSwitch, feedbackSwitch, FALSE); }

void SoScale2UniformDragger::startCB(void *, SoDragger *d) { static_cast<SoScale2UniformDragger *>(d)->dragStart(); }
void SoScale2UniformDragger::motionCB(void *, SoDragger *d) { static_cast<SoScale2UniformDragger *>(d)->drag(); }
void SoScale2UniformDragger::finishCB(void *, SoDragger *d) { static_cast<SoScale2UniformDragger *>(d)->dragFinish(); }

void SoScale2UniformDragger::valueChangedCB(void *, SoDragger *d) {
  SoScale2UniformDragger *m = static_cast<SoScale2UniformDragger *>(d);
  SbVec3f t, s;
  SbRotation r;
  // Translation and rotation are split off just to reach the scale, and are then dropped.
  m->splitMotionMatrix(t, r, s);
  setFieldQuietly(m->fieldSensor, m->scaleFactor, s);
}

void SoScale2UniformDragger::fieldSensorCB(void *data, SoSensor *) {
  // Here the object comes from data and not from a dragger argument, so the sensor's data has to
  // be this dragger.
  static_cast<SoScale2UniformDragger *>(data)->takeFieldsIntoMotionMatrix();
}
