/*
 * Turns a locater drag into a stretch along the local X axis. The constructor hands startCB,
 * motionCB and finishCB to wireOneMotion, and they lead to dragStart, drag and dragFinish;
 * dragStart has to run before drag, because it sets the line that drag projects onto. Matrix and
 * field are tied in both directions: valueChangedCB copies the scale out of the motion matrix into
 * scaleFactor, and fieldSensorCB has the fields taken back into the matrix.
 */
#include "SoScale1Dragger.h"

#include <cmath>
#include <cstring>

#include "SbLine.h"
#include "SbRotation.h"
#include "SoFieldSensor.h"
#include "SoSeparator.h"
#include "SoSwitch.h"
#include "oneMotion.h"
#include "scaleRatio.h"

SO_KIT_SOURCE(SoScale1Dragger);

// The default geometry: a line along X with a small cube at each end.
const char SoScale1Dragger::geomBuffer[] =
    "#Tessarin V2.0 ascii\n"
    "Separator {\n"
    " DEF SCALE_1_DRAGGER_SCALING_OBJECT Group {\n"
    "  Scale { scaleFactor 1.1 1.1 1.1 } NormalBinding { value DEFAULT }\n"
    "  Coordinate3 { point [ -1 0 0, 1 0 0 ] } LineSet { }\n"
    "  Translation { translation 1.05 0 0 } Complexity { value 0.01 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    "  Translation { translation -2.1 0 0 } Complexity { value 0.01 } Cube { width 0.1 height 0.1 depth 0.1 }\n"
    " }\n"
    " DEF scale1Scaler Separator { renderCaching ON\n"
    "  Material { diffuseColor 0.5 0.5 0.5 emissiveColor 0.5 0.5 0.5 } DrawStyle { lineWidth 2 }\n"
    "  LightModel { model PHONG } Texture2 { } USE SCALE_1_DRAGGER_SCALING_OBJECT }\n"
    " DEF scale1ScalerActive Separator { renderCaching ON\n"
    "  Material { diffuseColor 0.5 0.5 0 emissiveColor 0.5 0.5 0 } LightModel { model PHONG } Texture2 { }\n"
    "  DrawStyle { style LINES lineWidth 1 } Complexity { value 0.01 } Cube { width 2.2 height 2.2 depth 2.2 }\n"
    "  DrawStyle { } USE SCALE_1_DRAGGER_SCALING_OBJECT }\n"
    " DEF SCALE_1_DRAGGER_FEEDBACK_GEOM Group { NormalBinding { value DEFAULT }\n"
    "  Coordinate3 { point [ 0 -1.25 0, 0 1.25 0 ] } LineSet { }\n"
    "  Coordinate3 { point [ 0 0 -1.25, 0 0 1.25 ] } LineSet { } }\n"
    " DEF scale1Feedback Separator { renderCaching ON PickStyle { style UNPICKABLE }\n"
    "  Material { diffuseColor 0.25 0.05 0.36 emissiveColor 0.25 0.05 0.36 } DrawStyle { lineWidth 2 }\n"
    "  LightModel { model PHONG } Texture2 { } USE SCALE_1_DRAGGER_FEEDBACK_GEOM }\n"
    " DEF scale1FeedbackActive Separator { renderCaching ON PickStyle { style UNPICKABLE }\n"
    "  Material { diffuseColor 0.36 0.05 0.44 emissiveColor 0.36 0.05 0.44 } DrawStyle { lineWidth 2 }\n"
    "  LightModel { model PHONG } Texture2 { } USE SCALE_1_DRAGGER_FEEDBACK_GEOM }\n"
    "}\n";

void SoScale1Dragger::initClass() { SO_KIT_INIT_CLASS(SoScale1Dragger, SoDragger, "Scale1Dragger"); }

SoScale1Dragger::SoScale1Dragger() {
  SO_KIT_CONSTRUCTOR(SoScale1Dragger);
  GLIMMORA_ONE_MOTION_CATALOG(scalerSwitch, scaler, scalerActive);
  // Reading sits under firstInstance, so later draggers of this class skip it. strlen leaves out
  // the closing null byte, so the length covers just the text.
  if (firstInstance) readDefaultParts("scale1Dragger.tsr", geomBuffer, static_cast<int>(std::strlen(geomBuffer)));
  SO_KIT_ADD_FIELD(scaleFactor, (1.0f, 1.0f, 1.0f));
  SO_KIT_INIT_INSTANCE();

  // "scale1" begins the names scale1Scaler, scale1Feedback and their Active twins in geomBuffer,
  // so a rename there has to be matched here.
  setOneMotionLooks(this, "scaler", "scale1");

  showOneMotionActive(scalerSwitch, feedbackSwitch, FALSE);

  lineProjector = new SbLineProjector;

  // Has to precede setUpConnections, which passes fieldSensor on.
  fieldSensor = wireOneMotion(this, &startCB, &motionCB, &finishCB, &valueChangedCB, &fieldSensorCB);

  setUpConnections(TRUE, TRUE);
}

SoScale1Dragger::~SoScale1Dragger() {
  delete lineProjector;
  // Deleted in the body, while scaleFactor still exists; C++ destroys the members only after the
  // body ends.
  delete fieldSensor;
}

SbBool SoScale1Dragger::setUpConnections(SbBool onOff, SbBool doItAlways) {
  return setUpFieldConnections(onOff, doItAlways, fieldSensor, &scaleFactor);
}

void SoScale1Dragger::dragStart() {
  showOneMotionActive(scalerSwitch, feedbackSwitch, TRUE);
  SbVec3f p = getLocalStartingPoint();
  // The second point is p moved by 1 in X, so the line is parallel to X and runs through the
  // grabbed point, wherever that lies.
  lineProjector->setLine(SbLine(p, p + SbVec3f(1, 0, 0)));
}

void SoScale1Dragger::drag() {
  SbVec3f q;
  // Without a projected point the matrix stays as the last successful move left it.
  if (!projectLocater(lineProjector, q)) return;
  SbVec3f p = getLocalStartingPoint();
  // On a line parallel to X this is (0, p.y, p.z), so the subtractions below leave plain X
  // distances from the local origin. A grab at (1.05, 0.02, 0) moved to x = 2.1 gives s = 1.05 and
  // n = 2.1.
  SbVec3f c = lineProjector->getLine().getClosestPoint(SbVec3f(0, 0, 0));
  float s = (p - c)[0], n = (q - c)[0];
  const float f = draggerScaleRatio(s, n);
  // Building on the matrix from the start of the drag makes each move replace the one before:
  // factors of 2 and then 3 leave 3, not 6.
  setMotionMatrix(appendScale(getStartMotionMatrix(), SbVec3f(f, 1, 1), SbVec3f(0, 0, 0)));
}

void SoScale1Dragger::dragFinish() { showOneMotionActive(scalerSwitch, feedbackSwitch, FALSE); }

void SoScale1Dragger::startCB(void *, SoDragger *d) { static_cast<SoScale1Dragger *>(d)->dragStart(); }
void SoScale1Dragger::motionCB(void *, SoDragger *d) { static_cast<SoScale1Dragger *>(d)->drag(); }
void SoScale1Dragger::finishCB(void *, SoDragger *d) { static_cast<SoScale1Dragger *>(d)->dragFinish(); }

void SoScale1Dragger::valueChangedCB(void *, SoDragger *d) {
  SoScale1Dragger *m = static_cast<SoScale1Dragger *>(d);
  SbVec3f t, s;
  SbRotation r;
  // The split fills all three parts, but only s is used.
  m->splitMotionMatrix(t, r, s);
  setFieldQuietly(m->fieldSensor, m->scaleFactor, s);
}

void SoScale1Dragger::fieldSensorCB(void *data, SoSensor *) {
  static_cast<SoScale1Dragger *>(data)->takeFieldsIntoMotionMatrix();
}
